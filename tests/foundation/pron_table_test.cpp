/*
 * Checks a table that maps text prefixes to replacements: the longest-key lookup, repeated keys,
 * escapes in replacements and loading from a file. The lookup and escape checks run rows of data
 * through one body each. The loading check writes its own file into the scratch folder and queries
 * the table read from it. Each test that uses a table gets its own, so no entries pass from one
 * test to another.
 */
#include "foundation/pron_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/scratch_folder.h"

namespace {

struct PrefixCase {
    const char16_t* text;
    const char16_t* replacement;  // null: no match
    int key_length;
};

class PronTablePrefix : public ::testing::TestWithParam<PrefixCase> {};

// Keys go in out of order, so the result must not depend on insertion order. For "abd" both "a"
// and "ab" match; the longer wins, giving "2" with end two units into the text. "B" finds nothing,
// because case counts.
TEST_P(PronTablePrefix, FindsTheLongestKeyAtTheStart) {
    PronTable table;
    table.Add(u"ab", u"2");
    table.Add(u"a", u"1");
    table.Add(u"abc", u"3");
    table.Add(u"b", u"B");
    table.Add(u"ba", u"BA");
    const char16_t* text = GetParam().text;
    const char16_t* end = nullptr;
    const char16_t* value = table.FindPrefixValue(text, &end);
    if (!GetParam().replacement) {
        EXPECT_EQ(value, nullptr);
        EXPECT_EQ(table.FindPrefix(text), -1);
        return;
    }
    // A string_view built from a null pointer is undefined, so the test has to stop here on null.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::u16string_view(value), GetParam().replacement);
    EXPECT_EQ(end - text, GetParam().key_length);
}

INSTANTIATE_TEST_SUITE_P(Cases, PronTablePrefix,
                         ::testing::Values(PrefixCase{u"abd", u"2", 2}, PrefixCase{u"abc", u"3", 3},
                                           PrefixCase{u"abcz", u"3", 3}, PrefixCase{u"a", u"1", 1},
                                           PrefixCase{u"az", u"1", 1}, PrefixCase{u"bb", u"B", 1},
                                           PrefixCase{u"c", nullptr, 0}, PrefixCase{u"", nullptr, 0},
                                           PrefixCase{u"B", nullptr, 0}));

TEST(PronTable, RepeatedKeysAreKeptAndFlagged) {
    PronTable table;
    EXPECT_EQ(table.Add(u"k", u"old"), 0);
    // The -2 reports the repeat but does not refuse it: the count still rises to 2.
    EXPECT_EQ(table.Add(u"k", u"new"), -2);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Item(0)->replacement.view(), u"new");  // the newer first
    EXPECT_GE(table.FindPrefix(u"kx"), 0);
}

struct DecodeCase {
    const char16_t* written;
    const char16_t* decoded;
};

class PronReplacement : public ::testing::TestWithParam<DecodeCase> {};

// Digits straight after a backslash are decimal, those after \x hexadecimal. So \601 is 0x259, and
// reading stops at the b, which a hexadecimal reading would have taken. An escape with no digits,
// or with a value too large for a character, stays as written.
TEST_P(PronReplacement, Decodes) {
    EXPECT_EQ(DecodePronReplacement(GetParam().written).view(), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, PronReplacement,
                         ::testing::Values(DecodeCase{u"\\x259", u"\u0259"}, DecodeCase{u"\\\\", u"\\"},
                                           DecodeCase{u"a\\601b", u"a\u0259b"}, DecodeCase{u"\\n", u"\\n"},
                                           DecodeCase{u"\\x", u"\\x"}, DecodeCase{u"end\\", u"end\\"},
                                           DecodeCase{u"\\x1F600", u"\U0001F600"},
                                           DecodeCase{u"\\xFFFFFFFFF", u"\\xFFFFFFFFF"},
                                           DecodeCase{u"\U0001F600", u"\U0001F600"}));

TEST(LoadPronTable, ReadsTabSeparatedLinesAndSkipsMalformedOnes) {
    std::string long_value(40, 'L');  // longer than any fixed buffer
    PutBytes("pron.txt", "\xef\xbb\xbf"
                         "ae\t\\xe6\r\n"
                         "\r\n"
                         "no tab here\r\n"
                         "\tempty key\r\n"
                         "empty value\t\r\n"
                         "sh\t\t\t\\x283\n"
                         "long\t" + long_value + "\n"
                         "ae\tsecond\n");
    std::unique_ptr<PronTable> table(LoadPronTable(ScratchFolder::File("pron.txt")));
    ASSERT_NE(table, nullptr);
    // The four entries are both "ae" lines, "sh" and "long". The run of tabs after "sh" counts as
    // one separator.
    EXPECT_EQ(table->Count(), 4);
    EXPECT_EQ(std::u16string_view(table->FindPrefixValue(u"shoe", nullptr)), u"\u0283");
    EXPECT_EQ(std::u16string_view(table->FindPrefixValue(u"long", nullptr)), std::u16string(40, u'L'));
    EXPECT_EQ(LoadPronTable(ScratchFolder::File("no-such-table")), nullptr);
}

}  // namespace
