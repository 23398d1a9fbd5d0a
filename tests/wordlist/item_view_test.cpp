/*
 * Checks the column model of the word list: default widths, visibility, drawing order, left edges,
 * and the way these go to and from a settings key. Tests start from a view with names and defaults
 * set, change it or load stored strings into it, and then read widths and order back. Widths are
 * kept in pixels but stored in eighths of a unit, so the unit given to the defaults also decides
 * what a stored number means.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message_texts.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/wordlist_test_env.h"

namespace {

// Collects the order up to the -1 that marks its end.
std::vector<int> Order(const TSquItemView& v) {
    std::vector<int> order;
    for (int i = 0; v.GetOrder(i) != -1; ++i) order.push_back(v.GetOrder(i));
    return order;
}

TSquItemView DefaultView(int unit = 10, int average = 7) {
    TSquItemView v;
    v.SetNames();
    v.SetDefaults(unit, average);
    return v;
}

TEST(ItemView, DefaultsFromTheTableAndTheTwoFormulas) {
    TSquItemView v = DefaultView(10, 7);
    // Unit 10 turns the table's 60 into 60 * 10 / 8 = 75 and 70 into 87, the half pixel dropped.
    // Column 0 is the larger of 4 * 10 and 5 * 7; column 1 is 4 * 10 + 6.
    const int widths[6] = {40, 46, 75, 87, 50, 400};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(v.Width(n), widths[n]) << n;
    EXPECT_EQ(DefaultView(4, 9).Width(0), 45) << "five average characters beat four units";
    EXPECT_EQ(DefaultView(4, 9).Width(1), 9 * 4 + 6);
    EXPECT_FALSE(v.IsVisible(0));
    for (int n = 1; n < 6; ++n) EXPECT_TRUE(v.IsVisible(n)) << n;
    for (int n = 0; n < 7; ++n) EXPECT_EQ(v.items[n].name.view(), GetResText(0x1000000D + n)) << n;
    EXPECT_EQ(v.items[2].name.view(), u"見出語");
    EXPECT_EQ(v.GetLinkColor(3), 0x8000u);
}

TEST(ItemView, OrderAndLeftEdgesFollowTheVisibleColumns) {
    struct Case {
        int hide;
        std::vector<int> order;
    };
    // Entry 9 comes and goes with column 3. Hiding column 2 changes nothing, since the headword
    // can't be hidden.
    for (const Case& c : {Case{-1, {1, 2, 9, 3, 4}}, Case{3, {1, 2, 4}}, Case{1, {2, 9, 3, 4}}, Case{4, {1, 2, 9, 3}},
                          Case{2, {1, 2, 9, 3, 4}}}) {
        TSquItemView v = DefaultView();
        if (c.hide >= 0) v.SetVisible(c.hide, false);
        EXPECT_EQ(Order(v), c.order) << c.hide;
        EXPECT_EQ(v.GetOrder(-1), -1);
    }
    TSquItemView v = DefaultView();
    v.SetWidth(1, 10), v.SetWidth(2, 20), v.SetWidth(3, 30), v.SetWidth(4, 40);
    EXPECT_EQ(v.Left(1), 0);
    EXPECT_EQ(v.Left(2), 10);
    EXPECT_EQ(v.Left(3), 30);
    EXPECT_EQ(v.Left(4), 60);
    EXPECT_EQ(v.Left(5), 100) << "the translation starts right of every column";
    EXPECT_EQ(v.Left(0), 100);
    // With the 30 pixels of column 3 gone, column 4 starts at 10 + 20 and the total falls from 100
    // to 70.
    v.SetVisible(3, false);
    EXPECT_EQ(v.Left(4), 30);
    EXPECT_EQ(v.Left(5), 70);
}

TEST(ItemView, SettingsRoundTripInEighthsOfTheUnit) {
    auto key = FreshKey(u"Columns");
    TSquItemView v = DefaultView(12, 7);
    v.SetWidth(2, 90);
    v.SetVisible(4, false);
    v.SetLineInter(3);
    v.items[5].name = u"訳";
    v.Write(key.get());
    // With unit 12, column 2 is stored as 90 * 8 / 12 = 60 and column 1, 54 pixels wide, as 36.
    EXPECT_EQ(key->ReadString(u"TitleWidth", u"").ToUtf8(), "32,36,60,70,40,320");
    EXPECT_EQ(key->ReadString(u"TitleView", u"").ToUtf8(), "0,1,1,1,0,1");

    TSquItemView back = DefaultView(12, 7);
    // Moved off its value first, so the 90 below can only come from the key.
    back.SetWidth(2, 1);
    back.Read(key.get());
    EXPECT_EQ(back.Width(2), 90);
    EXPECT_EQ(back.Width(0), 48);
    EXPECT_FALSE(back.IsVisible(4));
    EXPECT_EQ(back.lineInter, 3);
    EXPECT_EQ(back.items[5].name.view(), u"訳");
    EXPECT_EQ(Order(back), (std::vector<int>{1, 2, 9, 3}));
}

TEST(ItemView, TheHeadwordStaysAndMissingNamesTakeTheirTexts) {
    auto key = FreshKey(u"Stored");
    key->WriteString(u"TitleView", u"1,0,0,0,0,1");
    // Names are separated by colons: the second is empty and those from the fourth on are absent,
    // and both kinds fall back to the resource texts.
    key->WriteString(u"ItemName", u"A::C");
    TSquItemView v = DefaultView();
    v.Read(key.get());
    EXPECT_TRUE(v.IsVisible(2)) << "TitleView 0 for the headword still shows it";
    EXPECT_TRUE(v.IsVisible(0));
    EXPECT_FALSE(v.IsVisible(1));
    EXPECT_EQ(Order(v), (std::vector<int>{2}));
    EXPECT_EQ(v.items[0].name.view(), u"A");
    EXPECT_EQ(v.items[1].name.view(), GetResText(0x1000000E));
    EXPECT_EQ(v.items[2].name.view(), u"C");
    for (int n = 3; n < 7; ++n) EXPECT_EQ(v.items[n].name.view(), GetResText(0x1000000D + n)) << n;
}

TEST(ItemView, WidthsAndSpacingFromBadSettingsStayDrawable) {
    struct Case {
        const char16_t* widths;
        int line_inter;
        int width0, width2, line;
    };
    // Negative widths and spacing become 0 and huge ones stop at kMaxItemPixels. Ordinary values
    // scale by unit 10: 8 gives 10 and 80 gives 100.
    for (const Case& c : {Case{u"-50,0,2147483647,8,8,8", -5, 0, kMaxItemPixels, 0},
                          Case{u"8,8,-2147483648,8,8,8", 3000, 10, 0, 3000},
                          Case{u"80,8,8,8,8,8", 2147483647, 100, 10, kMaxItemPixels}}) {
        auto key = FreshKey(u"Bad");
        key->WriteString(u"TitleWidth", c.widths);
        key->WriteInteger(u"LineInter", c.line_inter);
        TSquItemView v = DefaultView();
        v.Read(key.get());
        EXPECT_EQ(v.Width(0), c.width0) << __tnstrW(c.widths).ToUtf8();
        EXPECT_EQ(v.Width(2), c.width2) << __tnstrW(c.widths).ToUtf8();
        EXPECT_EQ(v.lineInter, c.line) << c.line_inter;
        // The left edge is a sum of widths, so the limit on a single width also keeps this sum
        // from wrapping to a negative number.
        EXPECT_GE(v.Left(5), 0);
    }
}

}  // namespace
