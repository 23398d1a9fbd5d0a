/*
 * Feeds byte strings and temporary files to TNkf, loaded from the built library, and compares the
 * UTF-16 lines it hands back. A conversion reports through a callback: Collect finds the caller's
 * Collected in nkf.context, appends the line and may ask for a stop. Convert does this for
 * buffers, while the ConvertFile tests set the context by hand; either way it must be set before
 * each conversion, since the previous Collected has gone out of scope. Encode writes the inputs in
 * other codes with iconv, so the expected lines can stay the same for all of them.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/code_converter.h"
#include "foundation/file_io.h"

namespace {

using Lines = std::vector<std::u16string>;

// The static keeps the string alive for the whole run, so the pointer from c_str() stays valid for
// each TNkf built from it.
const __tnstrW& BuiltNkf() {
    static const __tnstrW name(QARN_BIN_DIR "/nkfu.dll", true);
    return name;
}

struct Collected {
    Lines lines;
    int stop_after = 0;  // answer 1 for this line (1-based); 0 never
};

int Collect(const char16_t* line, int length, TNkf* nkf) {
    auto* c = static_cast<Collected*>(nkf->context);
    c->lines.emplace_back(line, static_cast<size_t>(length));
    // Counted after the append, so the line that stops the conversion is itself kept.
    if (c->stop_after != 0 && static_cast<int>(c->lines.size()) == c->stop_after) {
        nkf->found = true;
        return 1;
    }
    return 0;
}

// A conversion stopped by the callback must answer true as well: the stop_after cases pass through
// this same check.
Lines Convert(TNkf& nkf, const std::string& bytes, int stop_after = 0) {
    Collected c;
    c.stop_after = stop_after;
    nkf.context = &c;
    EXPECT_TRUE(nkf.ConvertBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &Collect));
    return c.lines;
}

// The bytes of a UTF-8 text in another code, made with iconv.
std::string Encode(const std::string& utf8, const char* charset) {
    iconv_t cd = iconv_open(charset, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    // iconv does not grow its output, so the room is set aside first: "辞書\n" is 7 bytes of UTF-8
    // and gets 44, of which CP932 uses 5.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* op = out.data();
    size_t out_left = out.size();
    EXPECT_NE(iconv(cd, &in, &in_left, &op, &out_left), static_cast<size_t>(-1)) << charset;
    // The call without input writes what a code with shift states still owes. ISO-2022-JP-2 needs
    // it to return to ASCII when a text ends in Japanese.
    iconv(cd, nullptr, nullptr, &op, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

class NkfTest : public ::testing::Test {
protected:
    TNkf nkf_{BuiltNkf().c_str()};
};

struct LineCase {
    const char* name;
    std::string input;
    Lines lines;
};

class LineSplitting : public NkfTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineSplitting, EachLineEndEndsOneLine) {
    ASSERT_TRUE(nkf_.IsLoaded());
    EXPECT_EQ(Convert(nkf_, GetParam().input), GetParam().lines);
}

// CR LF is one line end, while a lone CR or LF is one each, so "\r\r\n" gives two empty lines. A
// line end at the very end of the input opens no further line. In the Western case 0xE9 before a
// space is valid in neither UTF-8 nor Shift_JIS.
INSTANTIATE_TEST_SUITE_P(
    Tables, LineSplitting,
    ::testing::Values(LineCase{"CrLfAndLf", "ab\r\ncd\n", {u"ab", u"cd"}},
                      LineCase{"LoneCr", "ab\rcd\n", {u"ab", u"cd"}},
                      LineCase{"EmptyLineBetween", "ab\n\ncd\n", {u"ab", u"", u"cd"}},
                      LineCase{"TwoCrsEndTwoLines", "x\r\ry", {u"x", u"", u"y"}},
                      LineCase{"CrCrLf", "\r\r\n", {u"", u""}},
                      // The last line has no line end and is kept.
                      LineCase{"LastLineWithoutEnd", "ab\ncd", {u"ab", u"cd"}},
                      LineCase{"TrailingCr", "ab\r", {u"ab"}},
                      LineCase{"NoInput", "", {}},
                      LineCase{"Western", "caf\xe9 au lait\n", {u"caf\u00e9 au lait"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NkfTest, NonZeroAnswerStopsFurtherLines) {
    // Collect only ever sets the flag, so it is cleared before the check.
    nkf_.found = false;
    EXPECT_EQ(Convert(nkf_, "one\ntwo\nthree", 1), (Lines{u"one"}));
    EXPECT_TRUE(nkf_.found);
    EXPECT_EQ(Convert(nkf_, "one\ntwo\nthree", 3), (Lines{u"one", u"two", u"three"}));
    EXPECT_EQ(Convert(nkf_, "one\ntwo\n"), (Lines{u"one", u"two"}));  // the object is reusable
}

// Mixes CR LF, a bare LF, an empty line and a last line without an end, so line splitting is
// tested in each code too.
const char kJapanese[] =
    "日本語の辞書を引く\r\n"
    "カタカナとひらがな、漢字。\r\n"
    "\r\n"
    "ｶﾞｲﾄﾞ and ASCII 123\n"
    "最後の行には改行がない";
const Lines kJapaneseLines = {u"日本語の辞書を引く", u"カタカナとひらがな、漢字。", u"",
                              u"ｶﾞｲﾄﾞ and ASCII 123", u"最後の行には改行がない"};

class JapaneseCodes : public NkfTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(JapaneseCodes, DecodeToTheSameLines) {
    std::string bytes = Encode(kJapanese, GetParam());
    // iconv writes no mark for UTF-8. The one added here must not turn up in the first line.
    if (std::string(GetParam()) == "UTF-8") bytes = "\xEF\xBB\xBF" + bytes;
    EXPECT_EQ(Convert(nkf_, bytes), kJapaneseLines);
}

INSTANTIATE_TEST_SUITE_P(Codes, JapaneseCodes,
                         ::testing::Values("SHIFT_JIS", "CP932", "EUC-JP", "ISO-2022-JP-2", "UTF-8",
                                           "UTF-16", "UTF-16BE", "UTF-16LE"),
                         [](const auto& info) {
                             std::string n = info.param;
                             // gtest takes only letters, digits and underscores in these names:
                             // "ISO-2022-JP-2" becomes "ISO_2022_JP_2".
                             for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// A whole file of odd length cannot be UTF-16, though a window cut from a
// longer input could end in half a unit.
TEST_F(NkfTest, ShortShiftJisFileOfOddLengthIsNotReadAsUtf16) {
    // Two double-byte characters and the LF make 5 bytes, four make 9: both odd.
    EXPECT_EQ(Convert(nkf_, Encode("辞書\n", "CP932")), (Lines{u"辞書"}));
    EXPECT_EQ(Convert(nkf_, Encode("ファイル\n", "CP932")), (Lines{u"ファイル"}));
}

TEST_F(NkfTest, PlainUtf8WithoutMarkDecodes) {
    EXPECT_EQ(Convert(nkf_, kJapanese), kJapaneseLines);
}

// More than the detection window and many read blocks: characters cut by
// block boundaries come out whole.
TEST_F(NkfTest, LongShiftJisFileDecodesWhole) {
    std::string utf8;
    // The growing number changes the line length, so block boundaries fall at varying places in a
    // line. In CP932 the text comes to 348890 bytes.
    for (int i = 0; i < 20000; ++i) utf8 += "漢字かなカナ" + std::to_string(i) + "\n";
    std::string sjis = Encode(utf8, "CP932");
    ASSERT_GT(sjis.size(), 300u * 1024);
    char path[] = "/tmp/qarn_nkf_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, sjis.data(), sjis.size()), static_cast<ssize_t>(sjis.size()));
    close(fd);

    Collected c;
    nkf_.context = &c;
    EXPECT_TRUE(nkf_.ConvertFile(__tnstrW(path, true).c_str(), &Collect));
    ASSERT_EQ(c.lines.size(), 20000u);
    EXPECT_EQ(c.lines[0], u"漢字かなカナ0");
    EXPECT_EQ(c.lines[12345], u"漢字かなカナ12345");
    EXPECT_EQ(c.lines[19999], u"漢字かなカナ19999");

    // A read that fails part-way is reported.
    FaultInjectingFileIo faulty;
    {
        ScopedFileIo scope(&faulty);
        faulty.Arm(FileOp::Read, 3, EIO);
        // Lines may be handed out before the read fails, so they get a Collected of their own and
        // only the answer is checked.
        Collected partial;
        nkf_.context = &partial;
        EXPECT_FALSE(nkf_.ConvertFile(__tnstrW(path, true).c_str(), &Collect));
    }
    unlink(path);
}

TEST_F(NkfTest, FileThatCannotBeOpened) {
    Collected c;
    nkf_.context = &c;
    EXPECT_FALSE(nkf_.ConvertFile(u"/nonexistent/qarn/file.txt", &Collect));
    EXPECT_TRUE(c.lines.empty());
}

TEST(NkfLibrary, MissingOrForeignLibraryLeavesConversionUnavailable) {
    const __tnstrW foreign(QARN_BIN_DIR "/bregonig.dll", true);  // loads, but lacks the entry points
    // A full path that does not exist, a bare name that is not found, and a library without the
    // needed functions must all end the same way: calls stay possible, answer false and deliver no
    // line.
    for (const char16_t* name : {u"/nonexistent/folder/nkfu.dll", u"nkfu-missing.dll", foreign.c_str()}) {
        TNkf nkf(name);
        EXPECT_FALSE(nkf.IsLoaded());
        Collected c;
        nkf.context = &c;
        EXPECT_FALSE(nkf.ConvertBuffer(reinterpret_cast<const uint8_t*>("a\n"), 2, &Collect));
        EXPECT_FALSE(nkf.ConvertFile(u"/etc/hostname", &Collect));
        EXPECT_TRUE(c.lines.empty());
    }
}

TEST(NkfLibrary, DefaultNameIsTheBareLibraryName) {
    EXPECT_EQ(std::u16string(NkfLibraryName().c_str()), u"nkfu.dll");
}

}  // namespace
