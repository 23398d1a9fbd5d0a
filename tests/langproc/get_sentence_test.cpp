#include "langproc/get_sentence.h"

#include <gtest/gtest.h>

#include "lp_test_util.h"

namespace {

using lptest::Str;
using lptest::TestProc;
using lptest::U16;
using lptest::U8;

struct SentenceCase {
    const char* buffer;   // lines separated by LF
    int position;         // from the buffer start
    bool ok;
    const char* sentence;
    int sentence_pos;
};

class CollectSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(CollectSentence, AcrossLines) {
    const SentenceCase& c = GetParam();
    TestProc proc;
    __tnstrW out(u"untouched");
    std::u16string buffer = U16(c.buffer);
    TGetSentenceBuffer collector(&proc, &out, buffer.c_str(), c.position);
    ASSERT_EQ(collector.GetSentence(), c.ok) << c.buffer;
    if (!c.ok) {
        EXPECT_EQ(Str(out), u"untouched");
        return;
    }
    EXPECT_EQ(U8(out.view()), c.sentence);
    EXPECT_EQ(collector.position, c.sentence_pos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectSentence,
    ::testing::Values(
        // Current line "It was late and", position on "late".
        SentenceCase{"He came home.\nIt was late and\ndark.", 14 + 7, true, "It was late and dark.", 7},
        // Position on the third character of "late": back to its start.
        SentenceCase{"He came home.\nIt was late and\ndark.", 14 + 9, true, "It was late and dark.", 7},
        // A blank line before the current one starts a paragraph.
        SentenceCase{"Title words\n\n  the story goes on. More", 13 + 6, true, "the story goes on.", 4},
        // A sentence that started on an earlier line.
        SentenceCase{"We left\nat noon. Then", 8 + 1, true, "We left at noon.", 8},
        // A one-character word just before a separator takes the position.
        SentenceCase{"Stop. Give me a break.", 15, true, "Give me a break.", 8},
        // Within one line: the sentence around the position only.
        SentenceCase{"First one. Second one! Third", 12, true, "Second one!", 0},
        SentenceCase{"abc", 3, false, "", 0},                    // position at the line end
        SentenceCase{"abc\n", 4, false, "", 0},                  // beyond the last LF, empty last line
        SentenceCase{"End. ...", 6, false, "", 0}));             // punctuation that no word follows

TEST(SentenceBuffer, DeliversLines) {
    TestProc proc;
    __tnstrW out;
    const char16_t* text = u"one\n\nthree";
    TGetSentenceBuffer b(&proc, &out, text, 7);
    std::u16string line;
    EXPECT_EQ(b.GetLine(-1, line), 2);
    EXPECT_EQ(line, u"three");
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.GetLine(1, line), 1);
    EXPECT_EQ(line, u"");
    EXPECT_EQ(b.GetLine(0, line), 0);
    EXPECT_EQ(line, u"one");
    EXPECT_EQ(b.GetLine(3, line), -1);
    TGetSentenceBuffer on_lf(&proc, &out, text, 3);  // the LF belongs to its line
    EXPECT_EQ(on_lf.GetLine(-1, line), 0);
    EXPECT_EQ(on_lf.position, 3);
}

}  // namespace
