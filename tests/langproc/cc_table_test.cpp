#include "langproc/cc_table.h"

#include <gtest/gtest.h>

#include "lp_test_util.h"

using lptest::ScratchDir;

namespace {

struct LineCase {
    const char* text;  // file contents
    uint16_t source;
    uint16_t target;
};

class TableLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TableLines, MapsSourceToTarget) {
    ScratchDir dir;
    TCCTable table(dir.FileW("t.ctt").c_str());
    dir.Write("t.ctt", GetParam().text);
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.Map(GetParam().source), GetParam().target) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TableLines,
    ::testing::Values(LineCase{"0x41 0x61\n", 0x41, 0x61},          // hexadecimal
                      LineCase{"0041 0061\n", 0x41, 0x61},          // digits read in base 16
                      LineCase{"  \t0x41, 0x61 trailing text\n", 0x41, 0x61},
                      LineCase{"0x2D 0\n", 0x2D, 0},                // a drop
                      LineCase{"0xC0 0xE0\n", 0xC0, 0xE0},
                      LineCase{"C0 E0\n", 0xC0, 0xC0},             // a letter without 0x reads as 0
                      LineCase{"0x41 0x12345\n", 0x41, 0x2345},     // the target keeps 16 bits
                      LineCase{"0x41 0x61\r\n0x42 0x62\r0x43 0x63", 0x43, 0x63},
                      LineCase{"0x41 # 0x61\n", 0x41, 0x41},        // a comment ends the scan
                      LineCase{"0x41\n", 0x41, 0x41},               // one number: no mapping
                      LineCase{"0x5A 0x7A\n", 0x41, 0x41}));        // unlisted codes are identity

TEST(CharacterTable, SourceBeyondTheMapIsIgnored) {
    ScratchDir dir;
    dir.Write("t.ctt", "0x10041 0x62\n0x1FFFF 0x63\n0xFFFFFFFFFF 0x64\n0x41 0x61\n");
    TCCTable table(dir.FileW("t.ctt").c_str());
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetMappingCount(), 1);
    EXPECT_EQ(table.Map(0x41), 0x61);
    EXPECT_EQ(table.Map(0xFFFF), 0xFFFF);
}

TEST(CharacterTable, DirectivesAndCounters) {
    ScratchDir dir;
    dir.Write("t.ctt",
              "# Name: Russian letters  \n"
              "; UndefAnsi: 0x3F\n"
              "# Name:    \n"  // nothing after the word: the name stays
              "; UndefUnicode: 0xFFFD\n");
    TCCTable table(dir.FileW("t.ctt").c_str());
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(lptest::U8(lptest::Str(table.GetName())), "Russian letters  ");
    EXPECT_EQ(table.GetUndefAnsi(), 0x3F);
    EXPECT_EQ(table.GetUndefUnicode(), 0xFFFD);
    EXPECT_EQ(table.GetMappingCount(), 0);
    EXPECT_EQ(table.GetLineCount(), 4);
    for (uint32_t c : {0u, 0x41u, 0x8140u, 0xFFFFu}) EXPECT_EQ(table.Map(static_cast<char16_t>(c)), c);

    // "Name:" is looked for first, wherever it stands in the text.
    dir.Write("o.ctt", "; UndefAnsi: 0x20 Name: order\n");
    TCCTable order(dir.FileW("o.ctt").c_str());
    ASSERT_TRUE(order.Load());
    EXPECT_EQ(lptest::U8(lptest::Str(order.GetName())), "order");
    EXPECT_EQ(order.GetUndefAnsi(), 0);
}

TEST(CharacterTable, LeadFlagsFollowDoubleByteSources) {
    ScratchDir dir;
    dir.Write("t.ctt", "0x8140 0x3000\n0x41 0x61\n");
    TCCTable table(dir.FileW("t.ctt").c_str());
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.IsLeadByte(0x81));
    EXPECT_FALSE(table.IsLeadByte(0x00));
    EXPECT_EQ(table.GetMappingCount(), 2);
}

TEST(CharacterTable, ProbeReadsOnlyTheHeader) {
    ScratchDir dir;
    dir.Write("a.ctt", "# Name: first\n; comment\n0x41 0x61\n# Name: later\n");
    TCCTable a(dir.FileW("a.ctt").c_str());
    ASSERT_TRUE(a.Load(true));
    EXPECT_EQ(lptest::U8(lptest::Str(a.GetName())), "first");
    EXPECT_EQ(a.Map(0x41), 0x41);  // the mapping line stopped the probe

    std::string late;
    for (int i = 0; i < 99; ++i) late += "; filler\n";
    dir.Write("b.ctt", late + "# Name: too late\n");
    TCCTable b(dir.FileW("b.ctt").c_str());
    ASSERT_TRUE(b.Load(true));
    EXPECT_TRUE(b.GetName().IsEmpty());
    ASSERT_TRUE(b.Load(false));
    EXPECT_EQ(lptest::U8(lptest::Str(b.GetName())), "too late");
}

TEST(CharacterTable, MissingFileKeepsTheTable) {
    ScratchDir dir;
    dir.Write("t.ctt", "# Name: kept\n0x41 0x61\n");
    TCCTable table(dir.FileW("t.ctt").c_str());
    ASSERT_TRUE(table.Load());
    std::filesystem::remove(dir.File("t.ctt"));
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.Map(0x41), 0x61);
    EXPECT_EQ(table.GetMappingCount(), 1);
    EXPECT_EQ(lptest::U8(lptest::Str(table.GetName())), "kept");
}

}  // namespace
