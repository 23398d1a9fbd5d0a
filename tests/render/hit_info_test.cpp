// The position record's selection rules and the link area test.
#include "render/hit_info.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "render/hyper_link.h"

namespace {

// The answer fields are dirtied between the two calls, so the values expected below can only come
// from the second call. That call passes no point, and x and y stay at the 40 and 50 of the first
// one. item, selFrom and oldTo are set before either call and have to survive both.
TEST(InitHitInfo, ResetsTheAnswerAndKeepsThePointWithoutOne) {
    Draw4PosInfo info;
    info.item = 3;
    info.selFrom = 4;
    info.oldTo = 6;
    InitHitInfo(&info, 2, 40, 50);
    info.pos = 9;
    info.where = kWhereBelow;
    info.lineEnd = 9;
    info.lineStartItem = 1;
    InitHitInfo(&info, -1);
    EXPECT_EQ(info.hitItem, -1);
    EXPECT_EQ(info.x, 40);
    EXPECT_EQ(info.y, 50);
    EXPECT_EQ(info.pos, -1);
    EXPECT_EQ(info.where, kWhereInside);
    EXPECT_EQ(info.lineStart, -1);
    EXPECT_EQ(info.lineEnd, -1);
    EXPECT_EQ(info.lineStartItem, -1);
    EXPECT_EQ(info.lineEndItem, -1);
    EXPECT_EQ(info.item, 3);
    EXPECT_EQ(info.selFrom, 4);
    EXPECT_EQ(info.oldTo, 6);
}

// The hit-test answer of a record: hitItem, pos, lineStart, its item,
// lineEnd, its item.
using Answer = std::array<int, 6>;

// The filler -9 occurs in no row where a rule applies, so a row expecting it four times proves
// that the call wrote none of the selection fields.
Draw4PosInfo Record(const Answer& a) {
    Draw4PosInfo r;
    r.hitItem = a[0];
    r.pos = a[1];
    r.lineStart = a[2];
    r.lineStartItem = a[3];
    r.lineEnd = a[4];
    r.lineEndItem = a[5];
    r.selFrom = r.selTo = r.oldFrom = r.oldTo = -9;   // untouched unless set
    return r;
}

struct SelectionCase {
    const char* name;
    bool update;      // UpdateSelection (start 3, old end 5), else ResolveOutsideHit
    Answer anchor;
    Answer current;
    bool result;
    int hit_item, pos;
    std::array<int, 4> selection;   // selFrom, selTo, oldFrom, oldTo
};

class SelectionRules : public ::testing::TestWithParam<SelectionCase> {};

// cur is input and output: it goes in with the answer for the current point and comes back with
// the end the rules chose. The selection is compared even when the call returns false, because
// UpdateSelection then still fills it with the empty range 3 to 3, while ResolveOutsideHit leaves
// it alone.
TEST_P(SelectionRules, GiveTheNewEnd) {
    const SelectionCase& c = GetParam();
    Draw4PosInfo anchor = Record(c.anchor);
    Draw4PosInfo cur = Record(c.current);
    bool result = c.update ? UpdateSelection(&cur, anchor, 3, 5) : ResolveOutsideHit(&cur, anchor);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(cur.hitItem, c.hit_item);
    EXPECT_EQ(cur.pos, c.pos);
    EXPECT_EQ((std::array<int, 4>{cur.selFrom, cur.selTo, cur.oldFrom, cur.oldTo}), c.selection);
}

// The value InitHitInfo resets the answer fields to, so in a row it stands for a field the hit
// test did not set.
constexpr int kNone = -1;

// In right_of_the_anchor_line_to_the_next_line the anchor has only a line end, 8 in item 5, and
// the current point only a line start, 9 in item 5. The end becomes item 5, position 9, the
// selection runs from 8 to 9, and the old range collapses to 8, 8. With the same line start 2 on
// both sides nothing was crossed, so the answer is false.
INSTANTIATE_TEST_SUITE_P(
    HitInfo, SelectionRules,
    ::testing::Values(
        // Update: the point hit a character.
        SelectionCase{"update_on_a_character", true, {5, 2, kNone, kNone, kNone, kNone}, {5, 7, kNone, kNone, kNone, kNone},
                      true, 5, 7, {3, 7, 3, 5}},
        // The point lies beside a line of the anchor's item.
        SelectionCase{"update_left_of_the_anchors_item", true, {5, 2, kNone, kNone, kNone, kNone},
                      {kNone, kNone, 10, 5, kNone, kNone}, true, 5, 10, {3, 10, 3, 5}},
        SelectionCase{"update_right_of_the_anchors_item", true, {5, 2, kNone, kNone, kNone, kNone},
                      {kNone, kNone, 10, 6, 12, 5}, true, 5, 12, {3, 12, 3, 5}},
        SelectionCase{"update_beside_another_item_keeps_the_old_end", true, {5, 2, kNone, kNone, kNone, kNone},
                      {7, kNone, 10, 6, 12, 6}, true, kNone, 5, {3, 5, 3, 5}},
        SelectionCase{"update_outside_without_a_rule_is_empty", true, {kNone, kNone, kNone, kNone, kNone, kNone},
                      {kNone, kNone, 10, 6, kNone, kNone}, false, kNone, kNone, {3, 3, 3, 5}},
        SelectionCase{"update_outside_by_a_rule", true, {kNone, kNone, kNone, kNone, 8, 5},
                      {kNone, kNone, 9, 5, kNone, kNone}, true, 5, 9, {3, 9, 3, 5}},
        // ResolveOutsideHit on its own, rule by rule.
        SelectionCase{"anchor_on_a_character", false, {5, 2, kNone, kNone, kNone, kNone},
                      {kNone, kNone, 9, 5, kNone, kNone}, false, kNone, kNone, {-9, -9, -9, -9}},
        SelectionCase{"right_of_the_anchor_line_to_the_next_line", false, {kNone, kNone, kNone, kNone, 8, 5},
                      {kNone, kNone, 9, 5, kNone, kNone}, true, 5, 9, {8, 9, 8, 8}},
        SelectionCase{"right_of_the_anchor_line_on_its_item", false, {kNone, kNone, kNone, kNone, 8, 5},
                      {5, 4, kNone, kNone, kNone, kNone}, true, 5, 4, {8, 4, 8, 8}},
        SelectionCase{"left_of_the_anchor_line_to_a_line_end", false, {kNone, kNone, 2, 5, kNone, kNone},
                      {kNone, kNone, kNone, kNone, 6, 5}, true, 5, 6, {2, 6, 2, 2}},
        SelectionCase{"left_of_another_line_of_the_item", false, {kNone, kNone, 2, 5, kNone, kNone},
                      {kNone, kNone, 7, 5, kNone, kNone}, true, 5, 7, {2, 7, 2, 2}},
        SelectionCase{"right_of_another_line_of_the_item", false, {kNone, kNone, kNone, kNone, 9, 6},
                      {kNone, kNone, kNone, kNone, 15, 6}, true, 6, 15, {9, 15, 9, 9}},
        SelectionCase{"left_of_the_same_line", false, {kNone, kNone, 2, 5, kNone, kNone},
                      {kNone, kNone, 2, 5, kNone, kNone}, false, kNone, kNone, {-9, -9, -9, -9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTestRect, PlainAndMultiLineAreas) {
    THyperLink two;
    two.rect[0] = 0;
    two.rect[1] = 0;
    two.rect[2] = 100;
    two.rect[3] = 40;
    two.lineHeight = 20;
    two.firstLeft = 50;
    two.lastRight = 30;
    struct Point {
        int x, y;
        bool in;
    };
    // The first line covers x 50 to 100 and the last one x 0 to 30. Left and top edges belong to
    // the area, right and bottom edges do not: (50, 0) is in, (100, 10) and (29, 40) are out.
    for (Point p : {Point{60, 10, true}, Point{10, 30, true}, Point{10, 10, false}, Point{60, 30, false},
                    Point{50, 0, true}, Point{100, 10, false}, Point{29, 39, true}, Point{29, 40, false}})
        EXPECT_EQ(HitTestRect(two, p.x, p.y), p.in) << p.x << "," << p.y;

    THyperLink three;
    CopyLinkArea(&three, two);
    // With three lines of 20 the last one now runs from 40 to 60, so (90, 50) lies right of its
    // end at 30 and misses.
    three.rect[3] = 60;   // a middle line from 20 to 40 is covered edge to edge
    EXPECT_TRUE(HitTestRect(three, 90, 30));
    EXPECT_FALSE(HitTestRect(three, 90, 50));

    THyperLink plain;
    CopyLinkArea(&plain, two);
    // A line height of 0 turns the area into a plain rectangle: (10, 10), left of firstLeft and a
    // miss in the two-line link, now hits.
    plain.lineHeight = 0;
    EXPECT_TRUE(HitTestRect(plain, 10, 10));
    EXPECT_TRUE(HitTestRect(plain, 99, 39));
    EXPECT_FALSE(HitTestRect(plain, -1, 10));
}

}  // namespace
