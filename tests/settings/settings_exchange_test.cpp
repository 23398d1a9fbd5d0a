/*
 * Tests the export of the settings tree to INI files and the import back, both through functions
 * that only return a result code and through those that also ask and report in message boxes. The
 * fixture points the process-wide AppProfile at a private RegistryStore, which the tests mostly
 * fill and inspect directly. In a typed file a prefix on the value name carries the type: # for
 * integers, % for bytes, $ for string lists and none for text, while ! deletes the value on
 * import. Message boxes are replaced by a hook that answers and records.
 */
#include "settings/settings_exchange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "platform/ini_file.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"
#include "settings_test_util.h"

namespace {

// Must match the root that AppProfile opens, since Set and Get go to the store beneath this path
// without using the profile.
constexpr char16_t kRoot[] = u"Software\\Velmora\\QARN2";

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = FreshFolder("ex_" + name);
        SetProgramPath(Utf8ToU16(dir_ + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(store_.get());
        ASSERT_TRUE(AppProfile().Open(nullptr, true));
    }
    // AppProfile outlives the fixture, so it has to let go of store_ before that member is
    // destroyed. The hook is removed because its lambda refers to local variables of the finished
    // test.
    void TearDown() override {
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
        SetMessageBoxHook({});
    }
    // Moves the profile onto a fresh, empty settings tree.
    void FreshTree(const std::string& name) {
        // The profile must be closed first: assigning store_ destroys the old store, on which the
        // open profile still works.
        AppProfile().Close();
        store_ = std::make_unique<RegistryStore>(dir_ + "/" + name);
        AppProfile().SetRegistryStore(store_.get());
        ASSERT_TRUE(AppProfile().Open(nullptr, true));
    }
    // The key is created first, so callers may name a nested path directly. A failed ASSERT here
    // leaves only this helper; the calling test runs on.
    void Set(const std::u16string& key, const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
        std::u16string path = std::u16string(kRoot) + u"\\" + key;
        ASSERT_EQ(store_->CreateKey(path), kRegOk);
        ASSERT_EQ(store_->SetValue(path, name, type, data.data(), data.size()), kRegOk);
    }
    // Returns false if the value is missing. Callers pass null for the type or data they do not
    // need.
    bool Get(const std::u16string& key, const std::u16string& name, uint32_t* type, std::vector<uint8_t>* data) {
        return store_->QueryValue(std::u16string(kRoot) + u"\\" + key, name, type, data) == kRegOk;
    }
    std::string File(const char* name) { return dir_ + "/" + name; }

    std::string dir_;
    std::unique_ptr<RegistryStore> store_;
};

// Gives the little-endian bytes of a 32-bit value. For example, -42 is 0xFFFFFFD6 and gives D6 FF
// FF FF.
std::vector<uint8_t> Dword(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
}

// Each item brings its own terminator and one more zero character closes the list, so {u"one"}
// takes 8 + 2 bytes.
std::vector<uint8_t> Multi(std::initializer_list<std::u16string> items) {
    std::vector<uint8_t> out;
    for (const std::u16string& i : items) {
        std::vector<uint8_t> b = RegStringBytes(i.c_str());
        out.insert(out.end(), b.begin(), b.end());
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

TEST_F(ExchangeTest, TypedExportAndImportKeepEveryValueAndType) {
    const std::u16string long_text(20000, u'L');  // 40002 bytes, far above one 16384-byte buffer
    struct Value { std::u16string key, name; uint32_t type; std::vector<uint8_t> data; };
    // The samples hold what a plain INI line could lose: line breaks, backslashes, separators,
    // outer blanks, a negative number and a non-ASCII character.
    const std::vector<Value> values = {
        {u"Common", u"Text", kRegSz, RegStringBytes(u"a\\b\r\nc=d;e \u8F9E")},
        {u"Common", u"Long", kRegSz, RegStringBytes(long_text.c_str())},
        {u"Common", u"Count", kRegDword, Dword(-42)},
        {u"Common", u"Bytes", kRegBinary, {0x00, 0x0A, 0xFF}},
        {u"Common", u"List", kRegMultiSz, Multi({u"one", u"t\\wo", u"3"})},
        {u"Group\\English", u"Name", kRegSz, RegStringBytes(u" spaced ")},
        {u"Group\\English\\Deep", u"Level", kRegDword, Dword(3)},
    };
    for (const Value& v : values) Set(v.key, v.name, v.type, v.data);
    const uint8_t q[8] = {1, 2, 3, 4, 5, 6, 7, 0x80};
    // Kept out of the table because its type does not survive: it is exported with the % prefix of
    // binary data, so only its eight bytes are checked after the import.
    Set(u"Common", u"Big", kRegQword, std::vector<uint8_t>(q, q + 8));

    ASSERT_EQ(ExportSettingsToIniFile(Utf8ToU16(File("dump.ini")).c_str()), kTransferOk);
    std::vector<uint8_t> raw = ReadFileBytes(File("dump.ini"));
    std::string text(raw.begin(), raw.end());
    EXPECT_NE(raw.size() >= 2 ? raw[0] : 0, 0xFF);  // no mark
    // These are fragments, not whole lines: Text stops before its non-ASCII character and $List
    // before its last item. Backslashes are doubled, and the zero after each list item is written
    // as \0.
    for (const char* line : {"[Common]", "#Count=-42", "%Bytes=000AFF", "$List=one\\0t\\\\wo\\0", "Text=a\\\\b\\r\\nc=d;e ",
                             "[Group/English]", "[Group/English/Deep]", "#Level=3", "%Big=0102030405060780"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find("Long=" + std::string(20000, 'L') + "\r\n"), std::string::npos);

    // With an empty tree in place, whatever is found after the import must come from the file.
    FreshTree("registry2");
    ASSERT_EQ(ImportSettingsFromIniFile(Utf8ToU16(File("dump.ini")).c_str()), kTransferOk);
    for (const Value& v : values) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(Get(v.key, v.name, &type, &data)) << U16ToUtf8(v.name);
        EXPECT_EQ(type, v.type) << U16ToUtf8(v.name);
        EXPECT_EQ(data, v.data) << U16ToUtf8(v.name);
    }
    std::unique_ptr<TRegKey> common(AppProfile().CreateKey(u"Common"));
    // The bytes are little-endian, so the last one, 0x80, becomes the highest and makes the number
    // negative.
    EXPECT_EQ(common->ReadInt64(u"Big", 0), static_cast<int64_t>(0x8007060504030201ull));
}

TEST_F(ExchangeTest, ExportToASettingsFileNameIsUntypedUnicode) {
    Set(u"Common", u"Count", kRegDword, Dword(7));
    Set(u"Common", u"Path", kRegSz, RegStringBytes(u"C\\x"));
    // The file name alone selects this form: the same function wrote typed lines without a mark to
    // dump.ini. Backslashes in text are doubled here as well.
    ASSERT_EQ(ExportSettingsToIniFile(Utf8ToU16(File("qarn2.INI")).c_str()), kTransferOk);
    std::vector<uint8_t> raw = ReadFileBytes(File("qarn2.INI"));
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw[0], 0xFF);
    EXPECT_EQ(raw[1], 0xFE);
    EXPECT_EQ(ReadUtf16File(File("qarn2.INI")), u"[Common]\r\nCount=7\r\nPath=C\\\\x\r\n");
}

TEST_F(ExchangeTest, ExportRefusesIniStorageAndUncreatableFiles) {
    EXPECT_EQ(ExportSettingsToIniFile(Utf8ToU16(dir_ + "/missing/dir/x.ini").c_str()), kTransferNoFile);
    AppProfile().SetIniMode(1, nullptr);
    EXPECT_EQ(ExportSettingsToIniFile(Utf8ToU16(File("x.ini")).c_str()), kTransferIniStorage);
}

TEST_F(ExchangeTest, ImportAppliesPrefixesAndIgnoresOrphanSubSections) {
    Set(u"Common", u"Old", kRegSz, RegStringBytes(u"x"));
    // Lost/Child is skipped because no [Lost] section precedes it. "x1F" is read as hexadecimal,
    // giving 31, and the bad pair "z1" adds no byte to Bin. In Esc, \x41 becomes A, the unknown \q
    // becomes q, and both \xZ and the backslash at the end vanish, which leaves "Aq!".
    WriteFileBytes(File("in.ini"),
                   "[Lost/Child]\r\nv=1\r\n"
                   "; comment\r\n"
                   "[Common]\r\n!Old=ignored\r\n#Hex=x1F\r\n%Bin=0aFFz1\r\nEsc=\\x41\\q\\xZ!\\\r\nnoequals\r\n"
                   "[Common\\Sub]\r\n#n=5\r\n");
    ASSERT_EQ(ImportSettingsFromIniFile(Utf8ToU16(File("in.ini")).c_str()), kTransferOk);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // The ! prefix removes the value that was there, whatever follows the equals sign.
    EXPECT_FALSE(Get(u"Common", u"Old", nullptr, nullptr));
    ASSERT_TRUE(Get(u"Common", u"Hex", &type, &data));
    EXPECT_EQ(data, Dword(31));
    ASSERT_TRUE(Get(u"Common", u"Bin", &type, &data));
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(data, (std::vector<uint8_t>{0x0A, 0xFF}));
    ASSERT_TRUE(Get(u"Common", u"Esc", &type, &data));
    EXPECT_EQ(RegBytesString(data), u"Aq!");
    // A backslash separates section levels on import just as the slash written by the export does.
    ASSERT_TRUE(Get(u"Common\\Sub", u"n", &type, &data));
    EXPECT_EQ(data, Dword(5));
    EXPECT_FALSE(Get(u"Lost\\Child", u"v", nullptr, nullptr));
}

// A text-resource file whose every line names its own id, so that the
// message shown can be told apart.
void OpenNumberedTexts(const std::string& path) {
    std::string text;
    // The bounds are inclusive, which makes 0x321 lines, the count passed to TextResOpen. The line
    // at index n must belong to id 0x10000000 + n, or the texts would name the wrong ids.
    for (uint32_t id = 0x10000000; id <= 0x10000320; ++id) {
        char line[32];
        std::snprintf(line, sizeof line, "k=T%08X\r\n", id);
        text += line;
    }
    WriteFileBytes(path, text);
    TextResClose();
    ASSERT_TRUE(TextResOpen(Utf8ToU16(path).c_str(), 0x10000000, 0x321));
}

TEST_F(ExchangeTest, FailedImportIsToldAsAFailure) {
    OpenNumberedTexts(File("texts.txr"));
    std::vector<std::u16string> shown;
    // Says Yes to each question so that the import goes ahead, and records the texts in the order
    // shown.
    SetMessageBoxHook([&](void*, const char16_t* text, const char16_t*, unsigned flags) {
        shown.emplace_back(text ? text : u"");
        return (flags & kMbButtonMask) == kMbYesNo ? kIdYes : kIdOk;
    });
    EXPECT_EQ(ImportSettingsFromIni(nullptr, Utf8ToU16(File("absent.ini")).c_str()), kTransferNoFile);

    WriteFileBytes(File("in.ini"), "[Common]\r\n#A=1\r\n");
    FaultInjectingFileIo faulty;
    SettingsTransferResult r;
    {
        // The fault applies only inside this block, so the later import of the same file runs on
        // normal file access.
        ScopedFileIo scope(&faulty);
        // The rename fails with ENOSPC, the error for a full disk, and the import has to report
        // that instead of success.
        faulty.Arm(FileOp::Rename, 1, ENOSPC, true);
        shown.clear();
        r = ImportSettingsFromIni(nullptr, Utf8ToU16(File("in.ini")).c_str());
    }
    EXPECT_EQ(r, kTransferFailed);
    ASSERT_EQ(shown.size(), 2u);  // the question, then the outcome
    EXPECT_EQ(shown[1], u"T100000BD");

    // Cleared because the hook appends, and the checks rely on the question being at index 0 and
    // the outcome at index 1.
    shown.clear();
    EXPECT_EQ(ImportSettingsFromIni(nullptr, Utf8ToU16(File("in.ini")).c_str()), kTransferOk);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], u"T1000028C");
    TextResClose();
}

TEST_F(ExchangeTest, ExportAsksBeforeReplacingAFile) {
    int asked = 0;
    SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned flags) {
        if ((flags & kMbButtonMask) == kMbYesNo) ++asked;
        // Answers No to questions and OK to plain messages, so both transfers must end as
        // cancelled and the file must keep its bytes.
        return (flags & kMbButtonMask) == kMbYesNo ? kIdNo : kIdOk;
    });
    WriteFileBytes(File("keep.ini"), "mine");
    EXPECT_EQ(ExportSettingsToIni(nullptr, Utf8ToU16(File("keep.ini")).c_str()), kTransferCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFileBytes(File("keep.ini")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(ImportSettingsFromIni(nullptr, Utf8ToU16(File("keep.ini")).c_str()), kTransferCancelled);
}

TEST_F(ExchangeTest, InstallerIniAppliesOncePerRiseOfItsCode) {
    auto setup = [&](int code) {
        // The code is also stored as Runs, so that value tells which version of the file was
        // applied last.
        WriteFileBytes(File("SETUP.INI"), "[Setup]\r\nSetupCode=" + std::to_string(code) + "\r\n[Common]\r\n#Runs=" +
                                              std::to_string(code) + "\r\n");
        IniStore::Instance().Forget("");  // rewritten in place within one clock tick
    };
    auto runs = [&] {
        std::vector<uint8_t> data;
        return Get(u"Common", u"Runs", nullptr, &data) ? static_cast<int>(data[0]) : -1;
    };
    setup(3);
    EXPECT_TRUE(ImportSetupIni(u"SETUP.INI"));
    EXPECT_EQ(runs(), 3);
    // A marker that no installer file contains: a second import would set Runs back to 3.
    Set(u"Common", u"Runs", kRegDword, Dword(99));
    EXPECT_FALSE(ImportSetupIni(u"SETUP.INI"));  // same code: not again
    EXPECT_EQ(runs(), 99);
    setup(4);
    EXPECT_TRUE(ImportSetupIni(u"SETUP.INI"));
    EXPECT_EQ(runs(), 4);
    // The code falls from 4 to 0, yet the file is applied, and applied again on the next call.
    setup(0);
    EXPECT_TRUE(ImportSetupIni(u"SETUP.INI"));  // 0: at every start
    EXPECT_TRUE(ImportSetupIni(u"SETUP.INI"));
    EXPECT_FALSE(ImportSetupIni(u"NOSUCH.INI"));
}

TEST(EscapeIniText, EscapesAndUnescapesRoundTrip) {
    // The array size counts the literal's own terminator, hence the - 1 below. In list mode a
    // single zero is written as \0 and a double zero ends the text, so "ignored" is dropped;
    // otherwise the first zero ends it.
    const char16_t multi[] = u"a\\b\0c\nd\0\0ignored";
    EXPECT_EQ(U(EscapeIniText(multi, true, static_cast<int>(std::size(multi) - 1))), u"a\\\\b\\0c\\nd");
    EXPECT_EQ(U(EscapeIniText(multi, false, static_cast<int>(std::size(multi) - 1))), u"a\\\\b");
    // The last sample holds a backslash and an n as two characters, which must not come back as a
    // line break.
    for (const char16_t* s : {u"plain", u"back\\slash", u"cr\rlf\n", u"\\n literal"}) {
        EXPECT_EQ(UnescapeIniText(EscapeIniText(s, false).c_str()), std::u16string(s));
    }
}

}  // namespace
