// The text output over the fixed-width metrics (8 pixels a unit, lines 16
// high plus 2 of spacing): rectangle results, hit tests, tails, fills,
// swapped colours and continued pieces, measured in numbers and in pixels.
#include "render/draw4.h"

#include <gtest/gtest.h>

#include <string>

#include "render/line_layout.h"
#include "render_test_util.h"

namespace {

constexpr QRgb kBlack = 0xFF000000;

TEST(Draw4Text, RectangleResultsOfOneAndTwoLines) {
    FakeSurface s;
    struct Case {
        std::u16string text;
        int right, height, bottom;
    };
    for (const Case& c : {Case{u"abc", 34, 18, 23}, Case{u"abc\ndef", 210, 36, 41}, Case{u"", 10, 0, 5}}) {
        DrawRect rect{10, 5, 210, 500};
        EXPECT_EQ(Draw4Text(&s.base, c.text.c_str(), &rect, 200, kDrawTextMeasure), c.height);
        EXPECT_EQ(rect.right, c.right) << U16ToUtf8(c.text);
        EXPECT_EQ(rect.bottom, c.bottom) << U16ToUtf8(c.text);
    }
    EXPECT_EQ(Draw4LastRight(), 10);
    DrawRect narrow{10, 5, 10, 500};
    EXPECT_EQ(Draw4Text(&s.base, u"abc", &narrow, 0, kDrawTextMeasure), 0);
    EXPECT_EQ(Draw4Text(&s.base, nullptr, &narrow, 0, kDrawTextDraw), 0);
}

struct HitCase {
    const char* name;
    int x, y;
    unsigned flags;
    int pos, where, line_start, line_end;
};

class HitTests : public ::testing::TestWithParam<HitCase> {};

// "abcd\n" on the first line (y 20..38), "ef\tg" on the second (38..56);
// the rectangle starts at x 10. The tab runs from 16 to 32 (relative).
TEST_P(HitTests, FindTheCharacterOrTheLineBeside) {
    const HitCase& c = GetParam();
    FakeSurface s;
    const std::u16string text = u"abcd\nef\tg";
    Draw4PosInfo pos;
    pos.item = 5;
    InitHitInfo(&pos, -1, c.x, c.y);
    DrawRect rect{10, 20, 210, 500};
    Draw4Text(&s.base, text.c_str(), &rect, 200, kDrawTextMeasure | c.flags, &pos);
    EXPECT_EQ(pos.pos, c.pos);
    EXPECT_EQ(pos.hitItem, c.pos >= 0 ? 5 : -1);
    EXPECT_EQ(pos.where, c.where);
    EXPECT_EQ(pos.lineStart, c.line_start);
    EXPECT_EQ(pos.lineEnd, c.line_end);
    EXPECT_EQ(pos.lineStartItem, c.line_start >= 0 ? 5 : -1);
    EXPECT_EQ(pos.lineEndItem, c.line_end >= 0 ? 5 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Draw4Text, HitTests,
    ::testing::Values(
        HitCase{"above", 30, 5, 0, -1, kWhereAbove, 0, -1},
        HitCase{"below_the_text", 30, 70, 0, -1, kWhereBelow, -1, 9},
        HitCase{"right_of_a_line_end", 60, 25, 0, -1, kWhereRightOfLine, -1, 5},
        HitCase{"right_of_the_last_line", 90, 40, 0, -1, kWhereRightOfLine, -1, 9},
        HitCase{"left_of_the_second_line", 4, 40, 0, -1, kWhereLeft, 5, -1},
        HitCase{"left_half_of_b", 19, 25, 0, 1, kWhereInside, -1, -1},
        HitCase{"right_half_of_b", 23, 25, 0, 2, kWhereInside, -1, -1},
        HitCase{"right_half_of_b_exact", 23, 25, kDrawTextExactHit, 1, kWhereInside, -1, -1},
        HitCase{"left_half_of_the_tab", 30, 40, 0, 7, kWhereInside, -1, -1},
        HitCase{"right_half_of_the_tab", 37, 40, 0, 8, kWhereInside, -1, -1},
        HitCase{"right_half_of_the_tab_exact", 37, 40, kDrawTextExactHit, 7, kWhereInside, -1, -1},
        HitCase{"after_the_tab", 43, 40, 0, 8, kWhereInside, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Draw4Text, TabsAndControlCharactersInPixels) {
    // Swapped colours fill each cell black: "a", the dot of U+0001, nothing
    // over the tab, then "b" at the stop 4 spaces from the left.
    PaintSurface s(100, 40);
    s.dc.textColor = 0x000000;
    DrawRect rect{0, 0, 100, 40};
    Draw4Text(&s.base, u"a\x01\tb", &rect, 100, kDrawTextDraw | kDrawTextReverse);
    for (int x : {0, 7, 8, 15, 32, 39}) EXPECT_EQ(s.image.pixel(x, 1), kBlack) << x;
    for (int x : {16, 24, 31, 40, 60}) EXPECT_EQ(s.image.pixel(x, 1), 0xFFFFFFFFu) << x;
    // The cells sit on the line's bottom, 2 pixels above it: rows 0..15.
    EXPECT_EQ(s.image.pixel(0, 15), kBlack);
    EXPECT_EQ(s.image.pixel(0, 16), 0xFFFFFFFFu);
}

TEST(Draw4Text, FillRightTakesTheBackgroundUpToTheWidth) {
    PaintSurface s(200, 60);
    s.dc.textColor = 0x0000FF;   // red text on a green background
    s.dc.bgColor = 0x00FF00;
    DrawRect rect{0, 0, 40, 60};
    Draw4Text(&s.base, u"ab\nabcd ef", &rect, 120, kDrawTextDraw | kDrawTextFillRight);
    const QRgb green = 0xFF00FF00;
    // Line 1 ends at 16, line 2 at 40 (after the blank), line 3 at 16.
    for (auto [x, y] : {std::pair{16, 1}, {119, 17}, {40, 19}, {119, 35}, {16, 37}, {119, 53}})
        EXPECT_EQ(s.image.pixel(x, y), green) << x << "," << y;
    for (auto [x, y] : {std::pair{120, 1}, {150, 20}, {120, 53}}) EXPECT_EQ(s.image.pixel(x, y), 0xFFFFFFFFu);
    // Without the flag nothing right of the text changes.
    PaintSurface plain(200, 60);
    plain.dc.bgColor = 0x00FF00;
    DrawRect r2{0, 0, 40, 60};
    Draw4Text(&plain.base, u"ab", &r2, 120, kDrawTextDraw);
    EXPECT_EQ(plain.image.pixel(16, 1), 0xFFFFFFFFu);
    EXPECT_EQ(plain.image.pixel(15, 1), green);
}

TEST(Draw4Text, ReverseSwapsTheColours) {
    PaintSurface s(100, 40);
    s.dc.textColor = 0x000000;
    s.dc.bgColor = 0xFFFFFF;
    DrawRect rect{0, 0, 100, 40};
    Draw4Text(&s.base, u"ab", &rect, 100, kDrawTextDraw);
    EXPECT_EQ(s.image.pixel(0, 0), 0xFFFFFFFFu);
    QRect ink = InkBox(s.image);
    EXPECT_GE(ink.right(), 8);   // ink of "b", inside the two cells
    EXPECT_LE(ink.right(), 15);
    Draw4Text(&s.base, u"ab", &rect, 100, kDrawTextDraw | kDrawTextReverse);
    EXPECT_EQ(s.image.pixel(0, 0), kBlack);
    EXPECT_EQ(s.image.pixel(15, 15), kBlack);
    EXPECT_EQ(s.image.pixel(16, 0), 0xFFFFFFFFu);
    // The context's colours are back as they were.
    EXPECT_EQ(s.dc.textColor, 0x000000u);
    EXPECT_EQ(s.dc.bgColor, 0xFFFFFFu);
}

TEST(Draw4TextContinued, AWrappedPieceLeavesTheTopAtItsLastLine) {
    FakeSurface s;
    SetDraw4FirstIndent(8);
    DrawRect rect{0, 10, 40, 500};
    // " aaaa" follows an earlier piece ending at 8; "bbbb cc" wraps twice.
    Draw4TextContinued(&s.base, u"aaa bbbb cc", &rect, 40, kDrawTextMeasure);
    EXPECT_EQ(rect.top, 46);
    EXPECT_EQ(Draw4LastTop(), 46);
    EXPECT_EQ(GetDraw4Params().firstIndent, 16);
    EXPECT_EQ(Draw4LastRight(), 16);
    // The next piece goes on after "cc" on that line.
    TDispLinesInfo probe;
    TFontAttrMap cache;
    LayoutText(&s.base, &probe, u"dd", rect, GetDraw4Params(), &cache, nullptr);
    ASSERT_EQ(probe.lines.size(), 1u);
    EXPECT_EQ(probe.lines[0].left, 16);
    EXPECT_EQ(probe.lines[0].top, 46);
    DrawRect next = rect;
    Draw4TextContinued(&s.base, u"dd", &next, 40, kDrawTextMeasure);
    EXPECT_EQ(next.top, 46);   // one line: the top stays
    EXPECT_EQ(Draw4LastRight(), 32);
    // Draw4Text starts from the left again.
    Draw4Text(&s.base, u"x", &next, 40, kDrawTextMeasure);
    EXPECT_EQ(GetDraw4Params().firstIndent, 0);
}

}  // namespace
