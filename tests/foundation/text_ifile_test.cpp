/*
 * Checks that a text file gives the same lines whatever its encoding, line ends or length. The
 * helpers encode a UTF-16 text to bytes, put them into a scratch file and read it back through
 * TIFile until ReadLine answers -1. Two tables drive the encoding and line-end cases. The later
 * tests cover positions in the file, the switch to raw bytes, a failing open or read, and a
 * converter attached before Open.
 */
#include "foundation/text_ifile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/codepage.h"
#include "foundation/file_io.h"
#include "foundation/scratch_folder.h"

namespace {

// Splits each unit into two bytes in the order asked for: U+65E5 gives 65 E5 big-endian and E5 65
// little-endian. The braces build a string from two characters, so zero bytes are kept; the first
// letter of u"alpha" becomes 61 00 in little-endian order.
std::string Utf16Bytes(std::u16string_view text, bool big_endian) {
    std::string out;
    for (char16_t u : text) {
        char lo = static_cast<char>(u & 0xFF);
        char hi = static_cast<char>(u >> 8);
        out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// ReadLine answers the length of the line, so 0 is an empty line that counts and only a negative
// answer stops the loop. The extra call checks that the end is stable: asking again must not
// deliver anything more.
std::vector<std::u16string> ReadAll(TIFile& f) {
    std::vector<std::u16string> lines;
    std::u16string line;
    while (f.ReadLine(line) >= 0) lines.push_back(line);
    EXPECT_EQ(f.ReadLine(line), -1);  // and again at the end
    return lines;
}

std::vector<std::u16string> ReadFile(const std::string& leaf, const std::string& bytes, unsigned default_code = 0) {
    PutBytes(leaf, bytes);
    TIFile f;
    EXPECT_EQ(f.Open(ScratchFolder::File(leaf), default_code), 0);
    return ReadAll(f);
}

// The same lines in every encoding the reader knows.
const std::u16string kText = u"alpha\r\n\u65e5\u672c\u8a9e\u306e\u884c\r\n\r\nlast \uff71";
const std::vector<std::u16string> kLines = {u"alpha", u"\u65e5\u672c\u8a9e\u306e\u884c", u"", u"last \uff71"};

// default_code is what the caller hands to Open; code is what Code() must report after it. The two
// can differ, as with 1200, which is reported as 0.
struct EncodingCase {
    const char* name;
    std::string bytes;
    unsigned default_code;
    unsigned code;
    bool converting;
};

// UTF-8 bytes of a text that may hold NUL units.
std::string Utf8(std::u16string_view text) {
    std::string out;
    // The text is converted stretch by stretch between the NULs, and each NUL is put back by hand.
    // The bound is <= so that a NUL at the very end is followed by one last, empty stretch; at
    // then becomes size() + 1 and the loop ends. An empty text passes once and yields nothing.
    for (size_t at = 0; at <= text.size();) {
        size_t nul = text.find(u'\0', at);
        if (nul == std::u16string_view::npos) nul = text.size();
        out += U16ToUtf8(text.substr(at, nul - at));
        if (nul < text.size()) out += '\0';
        at = nul + 1;
    }
    return out;
}

std::vector<EncodingCase> EncodingCases() {
    // CP932 bytes of kText, written out so that the test does not rely on the
    // converter it checks.
    const std::string cp932 = "alpha\r\n\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8d\x73\r\n\r\nlast \xb1";
    // The rows cover three ways to an encoding: a mark in the file, a default code from the
    // caller, and the content alone. The same CP932 bytes report code 1 when nothing is named and
    // 932 when the caller names it; neither counts as converting.
    return {
        {"Utf16LeBom", "\xff\xfe" + Utf16Bytes(kText, false), 0, 0, true},
        {"Utf16BeBom", "\xfe\xff" + Utf16Bytes(kText, true), 0, 1201, true},
        {"Utf8Bom", "\xef\xbb\xbf" + Utf8(kText), 0, 65001, true},
        {"Utf8Plain", Utf8(kText), 0, 65001, true},
        {"Utf16BeByDefault", Utf16Bytes(kText, true), 1201, 1201, true},
        {"Utf16LeByDefault", Utf16Bytes(kText, false), 1200, 0, true},
        {"Cp932", cp932, 0, 1, false},
        {"Cp932Named", cp932, 932, 932, false},
    };
}

class TIFileEncodings : public ::testing::TestWithParam<EncodingCase> {};

// Besides the lines, this checks that reaching the end of the file does not set ReadFailed, which
// is reserved for real read errors.
TEST_P(TIFileEncodings, ReadTheSameLines) {
    const EncodingCase& c = GetParam();
    std::string leaf = std::string("enc_") + c.name;
    PutBytes(leaf, c.bytes);
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File(leaf), c.default_code), 0);
    EXPECT_EQ(f.Code(), c.code);
    EXPECT_EQ(f.Converting(), c.converting);
    EXPECT_EQ(ReadAll(f), kLines);
    EXPECT_FALSE(f.ReadFailed());
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, TIFileEncodings, ::testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

// A line counts if it has text or a complete end. A final CR with nothing before it gives no line:
// in "\r\r" the first CR ends an empty line and the second adds none. The row with a NUL passes
// its length, 6, because a string built from the bare pointer would stop at the NUL.
std::vector<LineCase> LineCases() {
    return {
        {"MixedEnds", u"a\r\nb\rc\n", {u"a", u"b", u"c"}},
        {"LastLineWithoutEnd", u"a\nb", {u"a", u"b"}},
        {"FinalCrEndsTheLine", u"a\r", {u"a"}},
        {"EmptyLineEndedByFinalCrIsNoLine", u"a\n\r", {u"a"}},
        {"EmptyLineEndedByCrLf", u"a\r\n\r\n", {u"a", u""}},
        {"LoneCrsAreEnds", u"\r\r", {u""}},
        {"CtrlZAndNulAreSkipped", std::u16string(u"x\x1Ay\n\0z", 6), {u"xy", u"z"}},
        {"FinalCtrlZIsNoLine", u"a\r\n\x1A", {u"a"}},
        {"Empty", u"", {}},
    };
}

class TIFileLineEnds : public ::testing::TestWithParam<LineCase> {};

// The same text is read four times: as marked UTF-8, as marked UTF-16, without a mark, and without
// a mark but with 932 as the default. The line rules must not depend on which of these paths the
// reader takes. The suffixes give every variant its own file.
TEST_P(TIFileLineEnds, AsUtf8Utf16AndAnsi) {
    const LineCase& c = GetParam();
    std::string leaf = std::string("lines_") + c.name;
    EXPECT_EQ(ReadFile(leaf + "_8", "\xef\xbb\xbf" + Utf8(c.text)), c.lines) << "UTF-8";
    EXPECT_EQ(ReadFile(leaf + "_16", "\xff\xfe" + Utf16Bytes(c.text, false)), c.lines) << "UTF-16";
    EXPECT_EQ(ReadFile(leaf + "_a", Utf8(c.text)), c.lines) << "plain ASCII";
    EXPECT_EQ(ReadFile(leaf + "_932", Utf8(c.text), 932), c.lines) << "ANSI bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, TIFileLineEnds, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TIFile, LongLinesAreReadWhole) {
    std::u16string wide;
    for (int i = 0; i < 600; ++i) wide += static_cast<char16_t>(u'a' + i % 26);
    // Units 300 and 301 form U+1F600, which is four bytes in UTF-8, so the line is 602 bytes there
    // and 1200 bytes in UTF-16. A reader that joins pieces of a line must not break the pair.
    wide[300] = 0xD83D;  // a pair in the middle
    wide[301] = 0xDE00;
    EXPECT_EQ(ReadFile("long8", Utf8(wide) + "\nx"), (std::vector<std::u16string>{wide, u"x"}));
    EXPECT_EQ(ReadFile("long16", "\xff\xfe" + Utf16Bytes(wide, false)), std::vector<std::u16string>{wide});

    // CP932: double-byte characters across every 255-byte boundary.
    std::string sjis = "a";
    // The single leading byte shifts the double-byte characters to odd offsets, so a cut at an
    // even offset, such as 510, falls inside one of them.
    std::u16string expect = u"a";
    for (int i = 0; i < 600; ++i) {
        sjis += "\x82\xa0";  // HIRAGANA LETTER A
        expect += u'\u3042';
    }
    EXPECT_EQ(ReadFile("long932", sjis + "\r\n"), std::vector<std::u16string>{expect});
    PutBytes("raw932", sjis);
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File("raw932"), 0), 0);
    std::string raw;
    // The answer is the number of bytes, 1 + 600 * 2 = 1201, and has nothing to do with the code
    // page of the same number. The file has no line end, so the raw line runs to the end of the
    // file.
    EXPECT_EQ(f.ReadRawLine(raw), 1201);
    EXPECT_EQ(raw, sjis);
}

TEST(TIFile, NonUtf8HighBytesAfterLongAsciiStayAnsi) {
    // The decision looks past the ASCII head of the file.
    std::string bytes(100000, 'a');
    // The first byte above 0x7F comes at offset 100001. 0x93 cannot start a UTF-8 sequence, so the
    // file is read as ANSI. With UTF-8 bytes in the same place the code is 65001, and with nothing
    // but ASCII it is 20127.
    bytes += "\n\x93\xfa\n";
    std::vector<std::u16string> lines = ReadFile("late932", bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"\u65e5");
    bytes = std::string(100000, 'a') + "\n" + Utf8(u"\u65e5") + "\n";
    PutBytes("late8", bytes);
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File("late8")), 0);
    EXPECT_EQ(f.Code(), 65001u);
    PutBytes("ascii", std::string(100000, 'a') + "\n");
    TIFile g;
    ASSERT_EQ(g.Open(ScratchFolder::File("ascii")), 0);
    EXPECT_EQ(g.Code(), 20127u);
}

TEST(TIFile, RewindSkipsTheMarkAgainAndTellFollowsTheLines) {
    PutBytes("rewind", "\xef\xbb\xbfone\r\ntwo\n");
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File("rewind")), 0);
    __tnstrW line;
    EXPECT_EQ(f.ReadLine(line), 3);
    // Tell counts bytes of the file, mark included: 3 for the mark, 3 for "one" and 2 for CR LF.
    // The line end is already consumed, although ReadLine's answer of 3 leaves it out.
    EXPECT_EQ(f.Tell(), 8);
    EXPECT_EQ(f.ReadLine(line), 3);
    EXPECT_EQ(line.view(), u"two");
    // The answer is the last byte of the mark EF BB BF, not a position. Reading goes on behind the
    // mark, so the next line is "one" without a stray first character.
    EXPECT_EQ(f.Rewind(), 0xBF);
    EXPECT_EQ(f.ReadLine(line), 3);
    EXPECT_EQ(line.view(), u"one");
    // A skipped line answers 0 whatever its length; -1 means there was none left.
    EXPECT_EQ(f.SkipLine(), 0);
    EXPECT_EQ(f.SkipLine(), -1);
    // Seek takes an absolute byte offset that includes the mark, so 4 lands behind the "o" of
    // "one". It also works after the end has been reached.
    EXPECT_EQ(f.Seek(4), 4);
    EXPECT_EQ(f.ReadLine(line), 2);
    EXPECT_EQ(line.view(), u"ne");
}

TEST(TIFile, ReadByteSwitchesAConvertingFileToBytes) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "a" and
    // "b" are hex digits.
    PutBytes("bytes", "\xef\xbb\xbf" "ab\xc3\xa9");
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File("bytes")), 0);
    EXPECT_EQ(f.GetChar(), 'a');
    // ReadByte goes on exactly where GetChar stopped and turns conversion off for the file. The
    // final character therefore arrives as its two UTF-8 bytes, C3 and A9, instead of one unit.
    EXPECT_EQ(f.ReadByte(), 'b');
    EXPECT_FALSE(f.Converting());
    EXPECT_EQ(f.ReadByte(), 0xC3);
    EXPECT_EQ(f.ReadByte(), 0xA9);
    EXPECT_EQ(f.ReadByte(), -1);
}

TEST(TIFile, OpenFailureSetsTheErrorFlagAndKeepsTheName) {
    TIFile f;
    __tnstrW missing = ScratchFolder::File("no-such-file");
    EXPECT_EQ(f.Open(missing), -1);
    EXPECT_TRUE(f.Error());
    EXPECT_EQ(f.FileName(), missing.view());
    std::u16string line;
    EXPECT_EQ(f.ReadLine(line), -1);
    // After a failed Open nothing is open, so reading and closing both answer -1 without needing a
    // check of Error() first.
    EXPECT_EQ(f.Close(), -1);
}

TEST(TIFile, AFailedReadIsToldApartFromTheEnd) {
    std::string bytes;
    for (int i = 0; i < 30000; ++i) bytes += "line " + std::to_string(i) + "\n";
    PutBytes("readfail", bytes);
    // Declared before the scope and the file, and so destroyed after both: the scope is given its
    // address, and the file must be closed before the object goes away.
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    TIFile f;
    ASSERT_EQ(f.Open(ScratchFolder::File("readfail")), 0);
    // Armed after Open, so that opening the file succeeds and the failure comes while lines are
    // being read.
    faults.Arm(FileOp::Read, 2, EIO, /*sticky=*/true);
    std::u16string line;
    int lines = 0;
    while (f.ReadLine(line) >= 0) ++lines;
    // ReadLine answers -1 for a failure as well as for the end. Some lines must arrive, but not
    // all 30000, and only ReadFailed tells the caller that the text is incomplete.
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 30000);
    EXPECT_TRUE(f.ReadFailed());
}

// Reads Latin-1 through the converter interface.
class Latin1Converter : public CharCodeConverter {
public:
    // Takes one byte from the stream to see whether there is any text, and counts its calls. The
    // byte must not be lost to the reader: the test below still expects its first line to begin
    // with "c".
    int Detect(const char16_t*, TCharCodeStreamFD& stream) override {
        char c;
        ++detects;
        return stream.Read(&c, 1) == 1 ? 28591 : 0;
    }
    // count goes in as the number of bytes offered and comes back as the number taken, limited by
    // the room in units. Latin-1 values equal the code points, so widening is the whole
    // conversion: 0xE9 becomes U+00E9.
    int Convert(int source, int target, const uint8_t* bytes, int* count, char16_t* units, int capacity) override {
        EXPECT_EQ(source, 28591);
        EXPECT_EQ(target, 1200);
        int n = *count < capacity ? *count : capacity;
        for (int i = 0; i < n; ++i) units[i] = bytes[i];
        *count = n;
        return n;
    }
    int FixedCode() override { return fixed; }
    // Zero leaves the decision to Detect; another value is taken as the code and Detect is not
    // called.
    int fixed = 0;
    int detects = 0;
};

TEST(TIFile, AnAttachedConverterDecodesWhatHasNoMark) {
    std::string bytes = "caf\xe9\n";
    for (int i = 0; i < 3000; ++i) bytes += "na\xefve\r\n";
    PutBytes("latin1", bytes);
    Latin1Converter converter;
    TIFile f;
    // The converter has to be attached before Open, since Open is where the code is decided. It
    // belongs to the test and is declared before the files that use it.
    f.SetConverter(&converter);
    ASSERT_EQ(f.Open(ScratchFolder::File("latin1")), 0);
    EXPECT_EQ(converter.detects, 1);
    EXPECT_EQ(f.Code(), 28591u);
    std::vector<std::u16string> lines = ReadAll(f);
    ASSERT_EQ(lines.size(), 3001u);
    EXPECT_EQ(lines[0], u"caf\u00e9");
    EXPECT_EQ(lines[3000], u"na\u00efve");

    converter.fixed = 20127;  // plain ASCII: read as bytes, no detection
    TIFile g;
    g.SetConverter(&converter);
    ASSERT_EQ(g.Open(ScratchFolder::File("latin1")), 0);
    EXPECT_EQ(g.Code(), 20127u);
    // Still 1 from the first file, which shows that the fixed code bypassed Detect.
    EXPECT_EQ(converter.detects, 1);
}

}  // namespace
