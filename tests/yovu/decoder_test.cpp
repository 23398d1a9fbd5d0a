// The text decoder on entries of exact bytes: character conversion under
// the half-width style, control codes and their tags, line limits, the
// indent rule, references, gaiji substitution and the run buffer's limit.
#include <gtest/gtest.h>

#include <fstream>

#include "reader_fixture.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// Tests here write a book whose one entry holds chosen bytes, open it through OpenBook and compare
// what Text returns. The table-driven cases share one body and differ in bytes, line limit and
// expected text; inputs that need a loop, a font, a gaiji table or a reader option have tests of
// their own. Text reflects the reader's state at the call, so a test can change the reader between
// two calls and compare the answers. book.ok is asserted before the reader is used.
struct TextCase {
    const char* name;
    // A case with a zero byte builds this string with an explicit length, because conversion from
    // a plain literal stops at the first zero: "\x1F\x4D\x00\x00" without its 4 would be two bytes
    // long.
    std::string bytes;
    std::string text;
    // Handed to Text as it is. With kLineLimitFirst the line end itself is left out ("一"), while a
    // limit of 2 keeps both line ends ("一\r二\r").
    int lineLimit = 0;
};

// Switches the half-width style on before the JIS bytes and off after them, so 25 74 comes out as
// ｳﾞ, two characters from one code.
std::string Half(const std::string& jis) { return "\x1F\x04" + jis + "\x1F\x05"; }

// The decoder turns this code into a single '\r'.
const std::string kNl = "\x1F\x0A";

class DecodedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodedText, MatchesTheExpectedText) {
    OpenBook book(OneEntry(GetParam().bytes));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.Text(0, GetParam().lineLimit), GetParam().text);
}

// The last argument names each test after its case, so a case name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, DecodedText,
    ::testing::Values(
        TextCase{"HalfWidthVu", Half("\x25\x74"), "ｳﾞ"},
        TextCase{"HalfWidthSmallA", Half("\x24\x21"), "ｧ"},
        TextCase{"HalfWidthKeepsWaSmall", Half("\x25\x6E"), "ヮ"},
        TextCase{"HalfWidthAsciiAndSigns", Half("\x23\x41\x21\x49\x21\x6F\x21\x41\x21\x3C\x21\x56"), "A\"\\~ｰ｢"},
        TextCase{"FullWidthWithoutTheStyle", "\x23\x41\x24\x22", "Ａあ"},
        TextCase{"CodeOutsideJisWritesHex", "\x24\x22\x7F\x21", "あ[7F21]"},
        TextCase{"FirstLineOnly", Jis("一") + kNl + Jis("二"), "一", kLineLimitFirst},
        TextCase{"TwoLines", Jis("一") + kNl + Jis("二") + kNl + Jis("三"), "一\r二\r", 2},
        TextCase{"ReferenceOfACharacter", "\x1F\x42" + Jis("見") + "\x1F\x63" + BcdPosition(4096), "<見>"},
        TextCase{"ReferenceOfAValue", std::string("\x1F\x42\x00\x05", 4) + Jis("見") + "\x1F\x63" + BcdPosition(4096),
                 "<Ref:X=5,見>"},
        TextCase{"Count0Of1F4D", std::string("\x1F\x4D\x00\x00", 4), "<1F4D:(0)|"},
        TextCase{"ValuesOf1F4D", std::string("\x1F\x4D\x00\x02\x00\x1A\x01\x00", 8), "<1F4D:(2) 1a,100|"},
        TextCase{"SecondKeywordEndsTheEntry",
                 std::string("\x1F\x41\x01\x00", 4) + Jis("甲") + "\x1F\x61" + std::string("\x1F\x41\x01\x00", 4) + Jis("乙"),
                 "甲"},
        TextCase{"IndentOneAfterThreeEnds",
                 std::string("\x1F\x09\x00\x03", 4) + Jis("甲") + std::string("\x1F\x09\x00\x01", 4) + Jis("乙"), "甲"},
        TextCase{"IndentOneAfterThreeGoesOnBefore213D",
                 std::string("\x1F\x09\x00\x03", 4) + Jis("甲") + std::string("\x1F\x09\x00\x01", 4) + "\x21\x3D" +
                     Jis("乙"),
                 "甲―乙"},
        TextCase{"SoundTag", std::string("\x1F\x48\x00\x01\x00\x02", 6) + BcdPosition(2048 + 10), "<Sound 2,1|2058><"},
        TextCase{"BadBcdDigitsGiveNoPosition", std::string("\x1F\x48\x00\x01\x00\x02\xAB\xCD\x00\x00\x00\x00", 12),
                 "<Sound 2,1|-1><"},
        TextCase{"UnknownCodesAreSkippedWithoutArguments", Jis("前") + "\x1F\x99" + Jis("後"), "前後"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(LineLimit, ZeroStopsAfterThe513thLineEnd) {
    std::string bytes;
    // 600 lines are more than the limit lets through, so the count below shows where decoding
    // stopped and not where the entry ended.
    for (int i = 0; i < 600; ++i) bytes += Jis("行") + kNl;
    OpenBook book(OneEntry(bytes));
    ASSERT_TRUE(book.ok);
    std::string text = book.Text(0, 0);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 513);
}

TEST(RunBuffer, ALineLongerThanTheBufferIsDecodedWhole) {
    // 300,000 characters without a line end: 600,000 bytes of Shift-JIS run.
    std::string line;
    for (int i = 0; i < 300000; ++i) line += "\x24\x22";
    OpenBook book(OneEntry(line + kNl + Jis("次")));
    ASSERT_TRUE(book.ok);
    // Counted in UTF-16, where あ is one unit; in UTF-8 it would be three bytes. The 2 added below
    // are the line end and 次.
    std::u16string text = U16(book.Text(0));
    ASSERT_EQ(text.size(), 300000u + 2);
    EXPECT_EQ(text.substr(0, 3), u"あああ");
    EXPECT_EQ(text.substr(300000), u"\r次");
}

TEST(Gaiji, TextModeGivesTheSubstitutionOrNothing) {
    WBook b = OneEntry(Jis("甲") + "\xA1\x21" + Jis("乙") + "\xA1\x22" + Jis("丙"));
    WFont wide;
    wide.glyphs.assign(2, std::vector<uint8_t>(32, 0x55));
    b.wide = wide;
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.Text(0), "甲乙丙");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenDocument reads it. A122 gets no line in the table, so it still decodes to
    // nothing afterwards.
    std::ofstream(book.dir.Path() + "book.tbl") << "A121=(1)\n";
    ASSERT_TRUE(book.reader->OpenDocument(book.catalog, 0, U16(book.dir.Path() + "book.tbl")));
    EXPECT_EQ(book.Text(0), "甲(1)乙丙");
}

TEST(Gaiji, WithoutAFontTheCodeIsWrittenInHex) {
    OpenBook book(OneEntry(Jis("甲") + "\xA1\x21"));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.Text(0), "甲[A121]");
}

TEST(References, AreLowerCasedOnlyWithTheLinkCaseOption) {
    OpenBook book(OneEntry("\x1F\x42\x23\x41\x23\x42\x1F\x63" + BcdPosition(4096) + "\x23\x43"));
    ASSERT_TRUE(book.ok);
    book.reader->options = 1;
    // Taken before linkCase is set, as the reference for the second call on the same reader.
    std::string plain = book.Text(0);
    book.reader->linkCase = true;
    // Full-width letters are two bytes of Shift-JIS and keep their case;
    // half-width ones fold.
    EXPECT_EQ(book.Text(0), plain);
    // The half-width style encloses the whole entry. The C after the reference's end shows that
    // folding stops there: "<AB>C" becomes "<ab>C".
    OpenBook half(OneEntry("\x1F\x04\x1F\x42\x23\x41\x23\x42\x1F\x63" + BcdPosition(4096) + "\x23\x43\x1F\x05"));
    ASSERT_TRUE(half.ok);
    EXPECT_EQ(half.Text(0), "<AB>C");
    half.reader->linkCase = true;
    EXPECT_EQ(half.Text(0), "<ab>C");
}

TEST(Latin, EightBitTextDecodesAsCp1252) {
    WBook b;
    b.title = "Latin Dictionary";
    // Byte 80 tells the two latin code pages apart: it is € in CP1252 and a control character in
    // ISO 8859-1. 10 21 is a gaiji code, written in hex because the book has no font.
    b.entries.push_back({{"CAFE"}, "CAFE", std::string("caf\xE9 \x80") + kNl + "\x10\x21" + "x"});
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    EXPECT_TRUE(book.reader->Latin());
    EXPECT_EQ(book.Text(0), "café €\r[1021]x");
}

}  // namespace
