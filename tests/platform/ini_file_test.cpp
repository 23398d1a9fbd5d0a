/*
 * Checks IniStore against real files: what it reads from bytes laid down by hand, and which bytes
 * a write leaves behind. Get and Put go through one process-wide store, so the fixture gives each
 * test its own folder and path. Where a test calls Forget between a write and a read, the check is
 * about the file and not about what the store holds in memory. The last two tests cover a failed
 * rename and several processes writing at once.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/temp_home.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
// Low byte first: U+8F9E becomes 9E 8F, and `mark` puts FF FE in front.
std::vector<uint8_t> Utf16LE(const std::u16string& s, bool mark) {
    std::vector<uint8_t> out;
    if (mark) out = {0xFF, 0xFE};
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshFolder(std::string("ini_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        file_ = dir_ + "/test.ini";
        IniStore::Instance().Forget("");
    }
    // An absent entry reads as <missing>, which keeps it apart from an entry whose value is empty.
    std::u16string Get(const std::u16string& section, const std::u16string& key) {
        std::u16string v;
        return IniStore::Instance().GetString(file_, section, key, &v) ? v : u"<missing>";
    }
    bool Put(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
        return IniStore::Instance().WriteString(file_, section, key, &value);
    }
    std::string dir_;
    std::string file_;
};

struct EncodingCase {
    const char* name;
    std::vector<uint8_t> bytes;
    IniEncoding encoding;
};

class IniEncodings : public IniFileTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(IniEncodings, ReadsTheValueAndKeepsTheEncodingOnRewrite) {
    WriteFileBytes(file_, GetParam().bytes);
    EXPECT_EQ(IniStore::Instance().EncodingOf(file_), GetParam().encoding);
    // The lookups differ in case from the files, and `IniMode = 1` and `IniMode="1"` must both
    // read as 1, without the spaces or the quotes.
    EXPECT_EQ(Get(u"setup", u"INIMODE"), u"1");
    EXPECT_EQ(Get(u"Setup", u"Name"), u"\u8F9E\u66F8");
    ASSERT_TRUE(Put(u"Setup", u"Added", u"x"));
    IniStore::Instance().Forget(file_);
    EXPECT_EQ(IniStore::Instance().EncodingOf(file_), GetParam().encoding);
    EXPECT_EQ(Get(u"Setup", u"Name"), u"\u8F9E\u66F8");
    EXPECT_EQ(Get(u"Setup", u"Added"), u"x");
}

// "辞書" in each form; CP932 is 8E AB 8F 91.
INSTANTIATE_TEST_SUITE_P(Files, IniEncodings, ::testing::Values(
    EncodingCase{"Utf16LE", Utf16LE(u"[Setup]\r\nIniMode = 1\r\nName=\u8F9E\u66F8\r\n", true), IniEncoding::kUtf16LE},
    EncodingCase{"Utf8Bom", Bytes("\xEF\xBB\xBF[Setup]\nIniMode=1\nName=\xE8\xBE\x9E\xE6\x9B\xB8\n"), IniEncoding::kUtf8Bom},
    EncodingCase{"Utf8", Bytes("[Setup]\r\nIniMode=1\r\nName=\xE8\xBE\x9E\xE6\x9B\xB8\r\n"), IniEncoding::kUtf8},
    EncodingCase{"Cp932", Bytes("[Setup]\r\nIniMode=\"1\"\r\nName=\x8E\xAB\x8F\x91\r\n"), IniEncoding::kAnsi}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, AnsiFileTakesUtf8WhenTheCodePageCannotHoldTheText) {
    WriteFileBytes(file_, Bytes("[S]\r\nName=\x8E\xAB\x8F\x91\r\n"));
    // CP932 has no form for U+1F600, so the whole file must change to UTF-8, and Name has to be
    // converted with it: the bytes 8E AB 8F 91 are not valid UTF-8.
    ASSERT_TRUE(Put(u"S", u"Emoji", u"\U0001F600"));
    IniStore::Instance().Forget(file_);
    EXPECT_EQ(IniStore::Instance().EncodingOf(file_), IniEncoding::kUtf8);
    EXPECT_EQ(Get(u"S", u"Name"), u"\u8F9E\u66F8");
    EXPECT_EQ(Get(u"S", u"Emoji"), u"\U0001F600");
}

TEST_F(IniFileTest, RewriteKeepsCommentsOrderAndMarkAndUsesModeOwnerOnly) {
    WriteFileBytes(file_, Utf16LE(u"; head\r\n[B]\r\n; note\r\nx=1\r\n\r\n[A]\r\ny=2\r\n", true));
    // Section b is the existing [B]: the new entry goes straight after x=1, before the blank line
    // ahead of [A]. C is new and goes to the end.
    ASSERT_TRUE(Put(u"b", u"Z", u"3"));
    ASSERT_TRUE(Put(u"C", u"w", u"4"));
    EXPECT_EQ(ReadFileBytes(file_), Utf16LE(u"; head\r\n[B]\r\n; note\r\nx=1\r\nZ=3\r\n\r\n[A]\r\ny=2\r\n[C]\r\nw=4\r\n", true));
    std::vector<std::u16string> names;
    ASSERT_TRUE(IniStore::Instance().SectionNames(file_, &names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"A", u"C"}));
    struct stat st;
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniFileTest, ValuesWithEdgeSpacesOrQuotesReadBackUnchanged) {
    // Edge spaces and quotes must survive the trimming done on reading, and a=b;c must split at
    // its first equals sign with no comment cut off.
    for (const std::u16string& v : {std::u16string(u" lead"), std::u16string(u"trail "), std::u16string(u"\"q\""),
                                    std::u16string(u"'s'"), std::u16string(u""), std::u16string(u"a=b;c")}) {
        ASSERT_TRUE(Put(u"S", u"v", v));
        IniStore::Instance().Forget(file_);
        EXPECT_EQ(Get(u"S", u"v"), v);
    }
}

TEST_F(IniFileTest, RefusesWhatALineCannotHold) {
    // Written as they are, these would read back as something else: a line break ends the entry,
    // `=` ends the key early, `]` closes the section name, and a leading semicolon makes a
    // comment.
    EXPECT_FALSE(Put(u"S", u"k", u"two\nlines"));
    EXPECT_FALSE(Put(u"S", u"a=b", u"1"));
    EXPECT_FALSE(Put(u"S]", u"k", u"1"));
    EXPECT_FALSE(Put(u"S", u"", u"1"));
    EXPECT_FALSE(Put(u"S", u";k", u"1"));
    EXPECT_EQ(Get(u"S", u"k"), u"<missing>");
}

TEST_F(IniFileTest, FirstOfRepeatedNamesWinsAndDeletesWork) {
    WriteFileBytes(file_, Bytes("[S]\nk=1\nK=2\n[s]\nk=3\n[T]\nx=1\n"));
    EXPECT_EQ(Get(u"S", u"k"), u"1");
    std::vector<std::u16string> names;
    IniStore::Instance().SectionNames(file_, &names);
    EXPECT_EQ(names.size(), 2u);
    // A null value deletes the entry. Just the first k goes, so K=2 behind it comes into view.
    ASSERT_TRUE(IniStore::Instance().WriteString(file_, u"S", u"k", nullptr));
    EXPECT_EQ(Get(u"S", u"k"), u"2");
    ASSERT_TRUE(IniStore::Instance().DeleteSection(file_, u"s"));
    EXPECT_FALSE(IniStore::Instance().SectionHasValues(file_, u"S"));
    EXPECT_EQ(Get(u"T", u"x"), u"1");
}

TEST_F(IniFileTest, NewFileWithoutMarkIsUtf8) {
    ASSERT_TRUE(Put(u"S", u"k", u"\u00E9"));
    EXPECT_EQ(ReadFileBytes(file_), Bytes("[S]\r\nk=\xC3\xA9\r\n"));
}

TEST_F(IniFileTest, FailedRenameKeepsTheFileAndTheReadsFollowIt) {
    ASSERT_TRUE(Put(u"S", u"k", u"1"));
    std::vector<uint8_t> before = ReadFileBytes(file_);
    FaultInjectingFileIo faulty;
    {
        ScopedFileIo scope(&faulty);
        // The first rename fails as on a full disk. No Forget follows, so the last Get also shows
        // that the refused 2 did not stay in memory.
        faulty.Arm(FileOp::Rename, 1, ENOSPC);
        EXPECT_FALSE(Put(u"S", u"k", u"2"));
    }
    EXPECT_EQ(ReadFileBytes(file_), before);
    EXPECT_EQ(Get(u"S", u"k"), u"1");
}

TEST_F(IniFileTest, TwoProcessesWritingDistinctEntriesLoseNothing) {
    constexpr int kEach = 30;
    ASSERT_TRUE(Put(u"S", u"start", u"1"));
    // Each child returns its failures as an exit code, since a gtest check inside it would not
    // reach the parent. Three children with 30 keys each add 90 entries to `start`, 91 in all; a
    // writer that put back an old view of the file would drop some.
    EXPECT_TRUE(RunInChildren(3, [&](int c) {
        int bad = 0;
        for (int i = 0; i < kEach; ++i) {
            std::string k = "c" + std::to_string(c) + "_" + std::to_string(i);
            std::u16string key(k.begin(), k.end());
            std::u16string value = u"v";
            bad += !IniStore::Instance().WriteString(file_, u"S", key, &value);
        }
        return bad ? 1 : 0;
    }));
    std::vector<std::u16string> keys;
    ASSERT_TRUE(IniStore::Instance().KeyNames(file_, u"S", &keys));
    EXPECT_EQ(keys.size(), 1u + 3 * kEach);
}

}  // namespace
