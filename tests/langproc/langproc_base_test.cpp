/*
 * Runs a processor's text scanners over fixed texts: the word range around a position, a span of
 * words, the end of a sentence, and small checks for single words and abbreviations. The larger
 * sets of cases are tables whose rows hold the arguments of a call next to the expected answer.
 * Positions count UTF-16 units from 0. Word ends are exclusive, while a sentence end is the index
 * of the mark itself.
 */
#include "langproc/langproc_base.h"

#include <gtest/gtest.h>

#include "lp_test_util.h"

namespace {

using lptest::TestProc;
using lptest::U8;

// The last three fields are compared only when `ok` is true; the rows that expect a failure leave
// them 0.
struct RangeCase {
    const char16_t* text;
    int pos;
    bool extend;
    int count;
    bool allow_non_word;
    bool ok;
    int start, end, context;
};

class WordRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(WordRange, Matches) {
    const RangeCase& c = GetParam();
    TestProc proc;
    // -9 is not an expected value in any row, so an output that a successful call leaves unset
    // fails its check.
    int start = -9, end = -9, context = -9;
    bool ok = proc.GetWordRange(c.text, c.pos, &start, &end, &context, c.extend, c.count, c.allow_non_word);
    ASSERT_EQ(ok, c.ok) << U8(c.text) << " @" << c.pos;
    if (!ok) return;
    EXPECT_EQ(start, c.start) << U8(c.text);
    EXPECT_EQ(end, c.end) << U8(c.text);
    EXPECT_EQ(context, c.context) << U8(c.text);
}

// The fifth row starts at 9, inside "three": the start moves back to 8 and the second word ends at
// 18. In "He came. Then" three words are asked for, but the range stops at 8, just after the
// period.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordRange,
    ::testing::Values(
        RangeCase{u"Hello, world", 7, true, 1, false, true, 7, 12, 0},
        RangeCase{u"Hello, world", 5, true, 1, true, true, 7, 12, 0},   // on the comma: the word after
        RangeCase{u"Hello, world", 5, true, 1, false, false, 0, 0, 0},  // not on a word
        RangeCase{u"Hello, world", 1, false, 1, false, true, 0, 5, 0},
        RangeCase{u"one two three four", 9, true, 2, false, true, 8, 18, 0},  // two words: to the text end
        RangeCase{u"one two three four", 4, true, 2, false, true, 4, 13, 0},
        RangeCase{u"He came. Then", 4, true, 3, false, true, 3, 8, 0},   // a sentence end is taken in
        RangeCase{u"a b c d", 6, false, 1, false, true, 6, 7, 2},        // context two words back
        RangeCase{u"\x01", 0, false, 1, true, false, 0, 0, 0},           // lone control character
        RangeCase{u"ab\r\ncd", 2, false, 1, true, false, 0, 0, 0},       // line end
        RangeCase{u"...", 1, false, 1, true, false, 0, 0, 0},            // no word at all
        RangeCase{u"ab", 2, false, 1, true, false, 0, 0, 0}));           // at the NUL

TEST(WordSpan, StopsBeforeAnyPeriodAndCountsWords) {
    TestProc proc;
    int start = -1, end = -1;
    // The period at 5 ends the span inside the abbreviation, although three words are asked for.
    EXPECT_TRUE(proc.GetWordSpan(u"see U.S. now", 4, &start, &end, true, 3));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(proc.GetWordSpan(u"one two three", 0, &start, &end, true, 2));
    EXPECT_EQ(end, 7);
    // Position 5 lies inside "two", so the start goes back to 4.
    EXPECT_TRUE(proc.GetWordSpan(u"one two three", 5, &start, &end, false, 1));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);
    // Position 3 is the space between the words, which belongs to no span.
    EXPECT_FALSE(proc.GetWordSpan(u"one two", 3, &start, &end, false, 1));
}

// `limit` is exclusive, and `last` asks for the last sentence end before it instead of the first.
// An `expected` of -1 stands for none.
struct SentenceCase {
    const char16_t* text;
    int limit;
    bool last;
    int expected;
};

class SentenceEnd : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(SentenceEnd, Matches) {
    TestProc proc;
    const SentenceCase& c = GetParam();
    EXPECT_EQ(proc.FindSentenceEnd(c.text, c.limit, c.last), c.expected) << U8(c.text);
}

// A period followed by a space counts here only before a capital, and not after an abbreviation
// such as "St.": "End. Next" gives 3, "End. next" gives -1. With `last` set, "One. Two. Three"
// gives 8, its second period.
INSTANTIATE_TEST_SUITE_P(
    Cases, SentenceEnd,
    ::testing::Values(SentenceCase{u"He lives in the U.S. now.", 100, false, 24},  // abbreviation skipped
                      SentenceCase{u"I met the u.k. Team.", 100, false, 19},       // letter case ignored
                      SentenceCase{u"St. Paul is here.", 100, false, 16},
                      SentenceCase{u"3.5", 100, false, -1},
                      SentenceCase{u"e.g.-like", 100, false, -1},
                      SentenceCase{u"a.b", 100, false, -1},
                      SentenceCase{u"End. next", 100, false, -1},
                      SentenceCase{u"End. zebra", 100, false, -1},
                      SentenceCase{u"End. Next", 100, false, 3},
                      SentenceCase{u"End.\"", 100, false, 3},      // a closing quote follows
                      SentenceCase{u"Why? Yes!", 100, false, 3},
                      SentenceCase{u"One. Two. Three", 100, false, 3},
                      SentenceCase{u"One. Two. Three", 100, true, 8},
                      SentenceCase{u"One. Two. Three", 3, false, -1},   // the limit excludes index 3
                      SentenceCase{u".", 100, false, 0}));

TEST(BaseProcessor, SingleWordsAbbreviationsAndStopWords) {
    EXPECT_TRUE(IsSingleWord(u"  word. "));
    EXPECT_TRUE(IsSingleWord(u"don't"));
    EXPECT_FALSE(IsSingleWord(u"two words"));
    EXPECT_FALSE(IsSingleWord(u"..."));
    EXPECT_FALSE(IsSingleWord(u""));

    const char16_t* text = u"in the U.S.";
    // The first argument points at the period, the second at the start of the text, where the look
    // back has to end. Index 10 is the period after S and completes "U.S."; index 8 is the one
    // after U, where the abbreviation is still incomplete.
    EXPECT_TRUE(EndsWithAbbreviation(text + 10, text));
    EXPECT_FALSE(EndsWithAbbreviation(text + 8, text));
    const char16_t* short_text = u"S.";
    EXPECT_FALSE(EndsWithAbbreviation(short_text + 1, short_text));  // too little text before

    TestProc proc;
    EXPECT_EQ(std::u16string(proc.GetStopWords()), u"a;an;at;be;for;in;of;off;on;the;to;with");
}

}  // namespace
