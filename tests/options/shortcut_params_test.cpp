#include "options/shortcut_params.h"

#include <gtest/gtest.h>

#include "options/font_size.h"

namespace {

struct ParamsCase {
    const char16_t* stored;
    const char16_t* saved;  // after a parse and a format
};
class ShortcutParams : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(ShortcutParams, SurviveAParseAndAFormat) {
    TShortcutTable table;
    table.Parse(GetParam().stored);
    EXPECT_EQ(std::u16string(table.Format().view()), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShortcutParams, ::testing::Values(
    ParamsCase{u"0=112 2|7=65 6 English", u"0=112 2|7=65 6 English"},
    ParamsCase{u"7=65 6 ", u"7=65 6 "},
    ParamsCase{u"7=65 6", u"7=65 6 "},
    // Numbers outside 0..17 are dropped; entry 6 has no list item but stays.
    ParamsCase{u"18=65 2|-1=66 2|6=67 4|17=68 1", u"6=67 4|17=68 1"},
    // Sorted by number; a group name may hold blanks.
    ParamsCase{u"9=70 2 My Words|3=113 0", u"3=113 0|9=70 2 My Words"},
    // Malformed items read as 0: a missing key or modifier is 0, and an
    // entry that ends up 0 is not written.
    ParamsCase{u"2=|4=x 1|5 3|junk", u"4=0 1"},
    ParamsCase{u"", u""}));

TEST(ShortcutParamsTable, GroupNamesBelongToEntriesSevenToTen) {
    TShortcutTable table;
    table.Parse(u"3=65 2 ignored|10=66 4 Last");
    EXPECT_EQ(table.keys[3], (2 << 8) | 65);
    EXPECT_EQ(table.keys[10], (4 << 8) | 66);
    EXPECT_EQ(std::u16string(table.GroupName(10).view()), u"Last");
    EXPECT_EQ(std::u16string(table.Format().view()), u"3=65 2|10=66 4 Last");
}

struct HeightCase {
    const char16_t* size;
    int dpi;
    int height;
};
class FontHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(FontHeight, RoundsHalfPixelsUp) {
    EXPECT_EQ(SizeTextToHeight(GetParam().size, GetParam().dpi), GetParam().height) << GetParam().dpi;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontHeight, ::testing::Values(
    HeightCase{u"10.5", 96, -14}, HeightCase{u"11", 96, -15}, HeightCase{u"9", 96, -12},
    HeightCase{u"12", 96, -16}, HeightCase{u"10.57", 96, -14}, HeightCase{u"abc", 96, 0},
    HeightCase{u"10.5", 120, -18}, HeightCase{u"11", 120, -18}, HeightCase{u"9", 120, -15},
    HeightCase{u"8", 120, -13}));

}  // namespace
