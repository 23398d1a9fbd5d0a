/*
 * Checks the text dictionary formats from both ends: tables of input bytes with the entries they
 * must give, entries with the exact bytes they must produce, and a read-write-read trip that ties
 * the two together. The table-driven tests go through ReadFile and WriteFile by format number,
 * while the fault, append and refusal tests drive the format classes directly to see return values
 * and error codes. Tests that touch files each have their own TempFolder, so names such as "in"
 * and "out" can repeat. The last test covers the native format while no engine is installed.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "conversion/feng_file.h"
#include "conversion/qarn2.h"
#include "conversion/table_formats.h"
#include "conversion/text_dictionary.h"
#include "conversion/user_file.h"
#include "conversion_test_util.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

class TextFormatRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatRoundTrip, WritingWhatWasReadGivesTheSameEntries) {
    const FormatCase& c = GetParam();
    TempFolder folder;
    WriteBytes(folder.File(c.file), c.bytes);
    // Starts at -1 so that the 0 expected below has to come from the reader.
    int error = -1;
    std::vector<TestEntry> first = ReadFile(c.format, folder.File16(c.file), &error);
    // Two failed reads would both be empty and compare equal, so the first one must have given
    // something.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(error, 0);
    // The prefix goes in front so that the copy keeps the sample's file extension.
    std::string copy = std::string("copy-") + c.file;
    ASSERT_TRUE(WriteFile(c.format, folder.File16(copy), first));
    EXPECT_EQ(ReadFile(c.format, folder.File16(copy)), first);
}

INSTANTIATE_TEST_SUITE_P(Formats, TextFormatRoundTrip, ::testing::ValuesIn(kTextSamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    int format;
    std::string bytes;
    std::vector<TestEntry> expected;
};

// Missing parts differ by format: a bare headword gives an empty translation in the "///" and
// two-line layouts but "?" in CSV, TSV and FENG. The "///" reader keeps " / ex" in the translation
// instead of splitting off an example. In CsvLevelAndMarks the columns 12,1,1 give 12 + 0x20 +
// 0x40 = 0x6C.
const ParseCase kParses[] = {
    {"OneLineJoinedLines", kFormatExtText, "w /// one \\ two / ex\n\nbare\n",
     {{u"w", u"one\r\ntwo / ex", u"", u"", 0}, {u"bare", u"", u"", u"", 0}}},
    {"TwoLineLastHeadword", kFormatKelm12, "\n\nw\nt\nlast", {{u"w", u"t", u"", u"", 0}, {u"last", u"", u"", u"", 0}}},
    {"CsvQuotedOverLines", kFormatCsv, "\"w\",\"a\n\nb\",\"c\"\n", {{u"w", u"a\nb", u"c", u"", 0}}},
    {"CsvHeadwordOnly", kFormatCsv, "word\n", {{u"word", u"?", u"", u"", 0}}},
    {"CsvLevelAndMarks", kFormatCsv, "  \"w\",t,,12,1,1,\"p\"\n", {{u"w", u"t", u"", u"p", 0x6C}}},
    {"CsvOpenQuoteAtEnd", kFormatCsv, "\"w\",\"never closed\n", {{u"w", u"never closed", u"", u"", 0}}},
    {"TsvHeadwordOnly", kFormatTsv, "word\n", {{u"word", u"?", u"", u"", 0}}},
    // Escapes inside fields, a lone backslash at the end, and a shorter
    // line after a longer one (no field of the first may carry over).
    {"TsvEscapesAndShorterLines", kFormatTsv, "w\\t1\tt\\\\x\\ny\tex\\\ntwo\tfields\n",
     {{u"w\t1", u"t\\x\r\ny", u"ex\\", u"", 0}, {u"two", u"fields", u"", u"", 0}}},
    {"FengEntry", kFormatFeng,
     "preamble\n■ＡＢＣ、ｄｅｆ : text here\n* ex one\nignored\n* ex two\n■ＸＹ\n",
     {{u"ABC,def", u"text here", u"ex one / ex two", u"", 0}, {u"XY", u"?", u"", u"", 0}}},
    {"FengSeparatorsAtEnd", kFormatFeng, "■ａ、 : t\n", {{u"a", u"t", u"", u"", 0}}},
    {"XmlUnknownElementsSkipped", kFormatXml,
     "<qarn-dictionary><meta><entry><word>no</word></entry></meta><entry><word>w</word><x>y</x></entry></qarn-dictionary>",
     {{u"w", u"", u"", u"", 0}}},
};

class TextFormatParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextFormatParse, ReadsTheEntries) {
    const ParseCase& c = GetParam();
    TempFolder folder;
    WriteBytes(folder.File("in"), c.bytes);
    int error = -1;
    EXPECT_EQ(ReadFile(c.format, folder.File16("in"), &error), c.expected);
    EXPECT_EQ(error, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, TextFormatParse, ::testing::ValuesIn(kParses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFormatWrite, LayoutsOfOneEntry) {
    TempFolder folder;
    std::vector<TestEntry> one = {{u"w\"x", u"a\r\nb", u"ex", u"p", 0x23}};
    struct {
        int format;
        const char* expected;
    } cases[] = {
        {kFormatKelm12, "w\"x\na \\ b / ex\n"},
        {kFormatExtText, "w\"x /// a \\ b / ex\n"},
        {kFormatCsv, "\"w\"\"x\",\"a\nb\",\"ex\",3,1,0,\"p\"\n"},
        {kFormatTsv, "w\"x\ta\\nb\tex\t3\t1\t0\tp\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(c.format, folder.File16("out"), one));
        EXPECT_EQ(ReadBytes(folder.File("out")), c.expected) << c.format;
    }
    // Without a translation or example the separator is left out too, and level 3 does not appear
    // in this layout.
    ASSERT_TRUE(WriteFile(kFormatExtText2, folder.File16("out"), {{u"bare", u"", u"", u"", 3}}));
    EXPECT_EQ(ReadBytes(folder.File("out")), "bare\n");
}

TEST(TextFormatWrite, ReadOnlyAndWriteOnlyFormatsRefuse) {
    TempFolder folder;
    WriteBytes(folder.File("in"), "■a : b\n");
    FENGFile feng;
    EXPECT_EQ(feng.Open(folder.File16("out").c_str(), kDicModeCreate), -1);
    Japa japa;
    // Open has just failed, so there is no file to write to; Write answers -1 and the error code
    // stays 0.
    EXPECT_EQ(feng.Write(u"w", japa), -1);
    EXPECT_EQ(feng.GetErrorCode(), 0);
    UserFile user;
    EXPECT_EQ(user.Open(folder.File16("in").c_str(), kDicModeRead), -1);
    EXPECT_EQ(user.GetErrorCode(), kDicErrUnsupported);
}

TEST(TextFormatWrite, AFailedWriteOfTheFileIsError5) {
    TempFolder folder;
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    ExtQarnText text;
    ASSERT_EQ(text.Open(folder.File16("out").c_str(), kDicModeCreate), 0);
    // Armed after Open, so that creating the file succeeds and the fault meets entry data.
    faults.Arm(FileOp::Write, 1, ENOSPC, true);
    Japa japa;
    japa.translation = u"t";
    int rc = 0;
    // A buffered writer can accept many entries before it touches the file, so one Write would
    // prove little; 5000 lines of 29 bytes make 145000 bytes. If no Write reports the fault, Close
    // has to.
    for (int i = 0; i < 5000 && rc == 0; ++i) rc = text.Write(u"a long enough headword", japa);
    if (rc == 0) rc = text.Close();
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(text.GetErrorCode(), kDicErrReadWrite);
}

TEST(TextFormatRead, AFailedReadIsError5NotTheEnd) {
    TempFolder folder;
    std::string many;
    // 20000 lines of 8 bytes make 160000 bytes, so the fault falls while entries are still to
    // come. A reader that took it for the end of the file would return a short list with error 0.
    for (int i = 0; i < 20000; ++i) many += "w /// t\n";
    WriteBytes(folder.File("in"), many);
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    ExtQarnText text;
    ASSERT_EQ(text.Open(folder.File16("in").c_str(), kDicModeRead), 0);
    faults.Arm(FileOp::Read, 2, EIO, true);
    int error = -1;
    std::vector<TestEntry> got = ReadAll(text, &error);
    EXPECT_LT(got.size(), 20000u);
    EXPECT_EQ(error, kDicErrReadWrite);
}

TEST(TextFormatWrite, AppendGoesOnAfterAFinalCtrlZ) {
    TempFolder folder;
    // The 0x1A is an old end-of-text mark. Text appended behind it would be cut off for readers
    // that stop there, so the new entry must take its place; the CR LF before it stays as it was.
    WriteBytes(folder.File("out"), "a /// b\r\n\x1A");
    ExtQarnText text;
    ASSERT_EQ(text.Open(folder.File16("out").c_str(), kDicModeAppend), 0);
    Japa japa;
    japa.translation = u"d";
    ASSERT_EQ(text.Write(u"c", japa), 0);
    ASSERT_EQ(text.Close(), 0);
    EXPECT_EQ(ReadBytes(folder.File("out")), "a /// b\r\nc /// d\n");
}

TEST(UserTemplate, ReplacesThePlaceholders) {
    Japa japa;
    japa.translation = u"t";
    japa.example = u"e";
    japa.pronunciation = u"p";
    // 0x27 holds level 7 and mark 0x20; %level% must give only the 7. "%%" yields one percent
    // sign, and an unknown name such as %other% stays as written.
    japa.attribute = 0x27;
    EXPECT_EQ(UserFile::Expand(u"<%word%|%trans%|%example%|%pron%|%level%|%%|%other%>", u"w", japa),
              u"<w|t|e|p|7|%|%other%>");
}

TEST(NativeFormat, WithoutAnEngineNothingOpensAndNothingIsCreated) {
    TempFolder folder;
    WriteBytes(folder.File("exists.dic"), "not really");
    Qarn2 dic;
    EXPECT_EQ(dic.Open(folder.File16("missing.dic").c_str(), kDicModeRead), -1);
    EXPECT_EQ(dic.GetErrorCode(), kDicErrNotFound);
    EXPECT_EQ(dic.Open(folder.File16("exists.dic").c_str(), kDicModeRead), -1);
    EXPECT_EQ(dic.GetErrorCode(), kDicErrUnsupported);
    EXPECT_EQ(dic.Open(folder.File16("new.dic").c_str(), kDicModeAppend), -1);
    EXPECT_EQ(dic.Open(folder.File16("new.dic").c_str(), kDicModeCreate), -1);
    // An empty result does not tell a missing file from an empty one; the FileExists check at the
    // end settles that.
    EXPECT_EQ(ReadBytes(folder.File("new.dic")), "");
    EXPECT_NE(CreateNativeDic(folder.File16("new.dic").c_str(), 0x10000), 0);
    EXPECT_FALSE(FileExists(folder.File16("new.dic").c_str()));
}

}  // namespace
