/*
 * Drives the one shared profile object through its storage modes and checks where settings,
 * dictionaries and working files end up. The fixture puts the object into a known state before
 * each test: first the program path, then mode 0, then a settings tree inside the test's own
 * program folder. A test then picks a mode, through config.ini or SetIniMode, and compares the
 * paths the profile returns and the values it stores. Two parameterised suites repeat this for
 * several configurations and for homes without a documents folder, with expected paths written as
 * placeholders that Expand fills in.
 */
#include "settings/qn_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "foundation/folders.h"
#include "platform/ini_file.h"
#include "settings/string_lists.h"
#include "settings_test_util.h"

namespace {

// stat follows symbolic links, so a link to a folder counts; a missing path gives false.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The profile outlives every test, so whatever a test changes in it has to be reset here.
class QnProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests carry their case after a slash, as in
        // "ConfigIniChoosesTheFileAndTheFolders/None"; the underscore keeps the name a single
        // folder.
        for (char& c : name) if (c == '/') c = '_';
        prog_ = FreshFolder("qn_" + name);
        SetProgramPath(Utf8ToU16(prog_ + "/qarnu").c_str());
        docs_ = TempHome::Root() + "/Documents";
        // The documents folder is shared by the tests. A leftover Qarn folder would let the check
        // that GetWorkingPath creates it pass for nothing.
        std::filesystem::remove_all(docs_ + "/Qarn");
        IniStore::Instance().Forget("");
        AppProfile().SetIniMode(0, nullptr);
        // The tree lives under the program folder, which is why the scan in WithoutDocuments
        // accepts names that start with "registry".
        store_ = std::make_unique<RegistryStore>(prog_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
    }
    void TearDown() override {
        AppProfile().SetIniMode(0, nullptr);
        // The profile was given a bare pointer, and store_ is destroyed with the fixture after
        // this, so it is detached while the store still exists.
        AppProfile().SetRegistryStore(nullptr);
    }
    std::string prog_;
    std::string docs_;
    std::unique_ptr<RegistryStore> store_;
};

struct StorageCase {
    const char* name;
    const char* config;  // nullptr: no config.ini
    const char* ini;     // expected settings file, "" for the settings tree; $P program, $D documents
    // Expected answer of GetDictionaryPath(false), closing slash included; placeholders as above.
    const char* dic;
    // Expected answer of GetWorkingPath(true); the folder must also exist after that call.
    const char* setup;
};

// Replaces each $P and then each $D: with "/t/a" as prog, "$P/port/my.ini" becomes
// "/t/a/port/my.ini".
std::string Expand(std::string s, const std::string& prog, const std::string& docs) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"$P", prog}, {"$D", docs}}) {
        // The search starts from the front again after each replacement, so a value must not
        // contain its own key or the loop would not end. The 2 is the length of both keys.
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, 2, value);
    }
    return s;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StorageChoice : public QnProfileTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageChoice, ConfigIniChoosesTheFileAndTheFolders) {
    const StorageCase& c = GetParam();
    std::filesystem::create_directories(prog_ + "/port");
    // Without a config the file is not written, and ReadIniModeSetting is given a path that names
    // nothing.
    if (c.config) WriteFileBytes(prog_ + "/config.ini", Expand(c.config, prog_, docs_));
    ReadIniModeSetting(Utf8ToU16(prog_ + "/config.ini").c_str());
    QnProfile& p = AppProfile();
    EXPECT_EQ(p.IniPath().ToUtf8(), Expand(c.ini, prog_, docs_));
    EXPECT_EQ(p.GetDictionaryPath(false).ToUtf8(), Expand(c.dic, prog_, docs_));
    EXPECT_EQ(p.GetWorkingPath(true).ToUtf8(), Expand(c.setup, prog_, docs_));
    EXPECT_TRUE(IsFolder(Expand(c.setup, prog_, docs_)));
    // The write comes before the checks below because they look at what it leaves in the chosen
    // storage.
    ASSERT_TRUE(p.WriteInteger(u"Common", u"Probe", 1));
    if (c.ini[0]) {
        std::vector<uint8_t> bytes = ReadFileBytes(p.IniPath().ToUtf8());
        ASSERT_GE(bytes.size(), 2u);
        // FF FE is the byte order mark of little-endian UTF-16, the encoding a new settings file
        // must have.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xFE);
        EXPECT_NE(ReadUtf16File(p.IniPath().ToUtf8()).find(u"[Common]"), std::u16string::npos);
    } else {
        EXPECT_EQ(store_->KeyExists(u"Software\\Velmora\\QARN2\\Common"), kRegOk);
    }
}

// IniFile without IniMode is enough to choose a file, and dic and setup then follow that file's
// folder, not the program's. The IniMode3 case also shows that names match in any letter case and
// with blanks around the equals sign. IniMode 0 equals having no config.ini. The names become part
// of the test names, so they must be unique and plain letters or digits.
INSTANTIATE_TEST_SUITE_P(Configs, StorageChoice, ::testing::Values(
    StorageCase{"None", nullptr, "", "$D/Qarn/", "$D/Qarn/"},
    StorageCase{"IniMode1", "[Setup]\r\nIniMode=1\r\n", "$P/QARN2.ini", "$P/dic/", "$P/setup/"},
    StorageCase{"IniFileOnly", "[Setup]\r\nIniFile=$P/port/my.ini\r\n", "$P/port/my.ini", "$P/port/dic/", "$P/port/setup/"},
    StorageCase{"IniMode3", "[setup]\r\ninimode = 3\r\n", "$D/Qarn/qarnu.ini", "$D/Qarn/", "$D/Qarn/"},
    StorageCase{"IniMode0", "[Setup]\r\nIniMode=0\r\n", "", "$D/Qarn/", "$D/Qarn/"}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.name); });

TEST_F(QnProfileTest, PathsAreStoredRelativeToTheIniFolder) {
    std::filesystem::create_directories(prog_ + "/port");
    QnProfile& p = AppProfile();
    p.SetIniMode(1, Utf8ToU16(prog_ + "/port/QARN2.ini").c_str());
    const std::string inside = prog_ + "/port/books/dic";
    ASSERT_TRUE(p.SetDictionaryPath(Utf8ToU16(inside).c_str()));
    // Only the part below the INI file's folder is stored, so the folder can be moved as a whole;
    // reading adds the base and a closing slash again.
    EXPECT_EQ(U(p.GetCommonKey()->ReadString(u"DictionaryPath", u"")), u"books/dic");
    EXPECT_EQ(p.GetDictionaryPath(false).ToUtf8(), inside + "/");
    const std::string outside = prog_ + "/elsewhere";
    ASSERT_TRUE(p.SetWorkingPath(Utf8ToU16(outside).c_str()));
    // A folder outside the INI file's folder is stored in full.
    EXPECT_EQ(p.GetCommonKey()->ReadString(u"WorkingPath", u"").ToUtf8(), outside);
    EXPECT_EQ(p.GetWorkingPath(false).ToUtf8(), outside + "/");
    EXPECT_FALSE(p.IsWorkingPathValid());  // names nothing yet
    EXPECT_EQ(U(p.MakeIniAbsolute(u"")), u"");

    // The same calls store paths as they are in the settings tree.
    p.SetIniMode(0, nullptr);
    ASSERT_TRUE(p.SetDictionaryPath(Utf8ToU16(inside).c_str()));
    EXPECT_EQ(p.GetCommonKey()->ReadString(u"DictionaryPath", u"").ToUtf8(), inside);
}

TEST_F(QnProfileTest, SettingFilesPreferTheWorkingFoldersCopy) {
    QnProfile& p = AppProfile();
    p.SetIniMode(1, nullptr);
    WriteFileBytes(prog_ + "/CzechTWL.txt", "x");
    // With false the caller wants a file to read and gets the program's copy while the working
    // folder has none. With true it wants the place to write, which is in the working folder from
    // the start.
    EXPECT_EQ(p.GetCzechWordListPath(false).ToUtf8(), prog_ + "/CzechTWL.txt");
    EXPECT_EQ(p.GetCzechWordListPath(true).ToUtf8(), prog_ + "/setup/CzechTWL.txt");
    WriteFileBytes(prog_ + "/setup/CzechTWL.txt", "y");
    EXPECT_EQ(p.GetCzechWordListPath(false).ToUtf8(), prog_ + "/setup/CzechTWL.txt");
    EXPECT_EQ(p.GetLangProcPath(true).ToUtf8(), prog_ + "/setup/LangProc/");
    EXPECT_TRUE(IsFolder(prog_ + "/setup/LangProc"));
    EXPECT_EQ(p.GetSwdPath(false).ToUtf8(), prog_ + "/setup/SWD/");
    EXPECT_EQ(p.GetBookmarkFilePath().ToUtf8(), prog_ + "/setup/PSBookmark.txt");
    EXPECT_EQ(U(p.GetProgramPath()), U(ProgramFolder()));
}

// A home without a documents folder and, unless the case names one,
// without XDG_DATA_HOME: the user's files go to the data home, never beside
// the program.
struct NoDocsCase {
    const char* name;
    bool data_home_set;  // XDG_DATA_HOME names a folder of its own
    int mode;            // storage mode
    const char* ini;     // expected settings file; $Q the user's folder
};

class WithoutDocuments : public QnProfileTest, public ::testing::WithParamInterface<NoDocsCase> {
protected:
    void SetUp() override {
        // The base runs first, under the usual environment; only then is the home exchanged.
        QnProfileTest::SetUp();
        home_ = FreshFolder(std::string("nodocs-") + GetParam().name);
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = ::getenv(name);
            // The environment belongs to the whole process, so the old values are kept. An unset
            // variable is kept as an empty string, which TearDown turns back into unset.
            saved_.emplace_back(name, value ? value : "");
        }
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        // Neither "data" nor "deeper" exists yet, so the profile has to create several levels.
        if (GetParam().data_home_set) ::setenv("XDG_DATA_HOME", (home_ + "/data/deeper").c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        QnProfileTest::TearDown();
    }
    // Works out the expected folder independently of the profile; .local/share under the home is
    // the standard data home when XDG_DATA_HOME is unset.
    std::string UserFolder() const {
        return home_ + (GetParam().data_home_set ? "/data/deeper/Qarn" : "/.local/share/Qarn");
    }
    std::string home_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(WithoutDocuments, TheUsersFilesGoToTheDataHomeNeverBesideTheProgram) {
    const NoDocsCase& c = GetParam();
    QnProfile& p = AppProfile();
    p.SetIniMode(c.mode, nullptr);
    const std::string user = UserFolder();
    // The user's folder is passed in the program's place, so $P in this suite's cases means the
    // user's folder.
    EXPECT_EQ(p.IniPath().ToUtf8(), Expand(c.ini, user, ""));
    EXPECT_EQ(p.GetDictionaryPath(false).ToUtf8(), user + "/");
    EXPECT_EQ(p.GetWorkingPath(true).ToUtf8(), user + "/");
    ASSERT_TRUE(IsFolder(user));  // made with its missing parents
    struct stat st{};
    // Looks at the parent of the user's folder, for example .local/share, which was created on the
    // way. The mask drops the file type bits, leaving the permissions: access for the owner alone.
    ASSERT_EQ(::stat((user + "/..").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Shipped files are read beside the program until the user has a copy;
    // every writer is sent to the user's folder.
    WriteFileBytes(prog_ + "/CzechTWL.txt", "shipped");
    EXPECT_EQ(p.GetCzechWordListPath(false).ToUtf8(), prog_ + "/CzechTWL.txt");
    EXPECT_EQ(p.GetCzechWordListPath(true).ToUtf8(), user + "/CzechTWL.txt");
    EXPECT_EQ(p.GetWorkingFile(u"History.txt", true).ToUtf8(), user + "/History.txt");
    EXPECT_EQ(p.GetBookmarkFilePath().ToUtf8(), user + "/PSBookmark.txt");
    EXPECT_EQ(p.GetLangProcPath(true).ToUtf8(), user + "/LangProc/");
    // Written before the scan, so that a settings file landing beside the program would be
    // noticed.
    ASSERT_TRUE(p.WriteInteger(u"Common", u"Probe", 1));
    // The program folder holds what the test put there (the shipped file and
    // the fixture's settings tree) and nothing else.
    for (const auto& entry : std::filesystem::directory_iterator(prog_)) {
        const std::string name = entry.path().filename();
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_TRUE(name == "CzechTWL.txt" || name.rfind("registry", 0) == 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Homes, WithoutDocuments, ::testing::Values(
    NoDocsCase{"DataHomeUnset", false, 0, ""},
    NoDocsCase{"DataHomeSet", true, 0, ""},
    NoDocsCase{"IniMode3", false, 3, "$P/qarnu.ini"}),
    [](const ::testing::TestParamInfo<NoDocsCase>& info) { return std::string(info.param.name); });

TEST_F(QnProfileTest, CachedFlagsLoadOnceAndWriteOnlyChanges) {
    QnProfile& p = AppProfile();
    p.SetIniMode(1, nullptr);
    // These writes go to the storage without passing through the cached flags, so the getters
    // below show when the cache is filled.
    ASSERT_TRUE(p.WriteInteger(u"Common", u"EPWINGFirst", 1));
    ASSERT_TRUE(p.WriteInteger(u"Network", u"AutoDown", 0));
    EXPECT_FALSE(p.GetEPWINGFirst());  // not loaded yet
    EXPECT_FALSE(p.GetAutoDown());
    // The same getter answers true once GetAutoDown has run: one load fills the flags of several
    // sections, and it leaves Backup as the current one.
    EXPECT_TRUE(p.GetEPWINGFirst());
    EXPECT_TRUE(p.GetWebWindow());
    EXPECT_EQ(U(p.CurrentSectionName()), u"Backup");

    p.SetOldMem(false);  // unchanged: nothing written
    EXPECT_FALSE(p.GetCommonKey()->ValueExists(u"OldMem"));
    p.SetOldMem(true);
    EXPECT_EQ(p.GetCommonKey()->ReadInteger(u"OldMem", 0), 1);
    p.SetDicCheck(true);
    EXPECT_EQ(p.ReadInteger(u"Backup", u"DicCheck", 0), 1);
    // Changes the stored value behind the cache's back.
    ASSERT_TRUE(p.WriteInteger(u"Common", u"OldMem", 0));
    EXPECT_TRUE(p.GetOldMem());  // the cache holds until a setter changes it

    EXPECT_EQ(p.GetTextFileBOM(), 1);
    EXPECT_EQ(p.GetTextFileCode(), 0);
    p.SetGoogleTransKeyValid(true);
    EXPECT_EQ(p.GetCommonKey()->ReadInteger(u"GoogleTransKeyValid", 0), 1);

    // These two are globals, not part of the profile, so their values are put back at the end.
    uint32_t ime = IMECtrl, zen = Zen2Han;
    p.SetInputFlags(0x4, 3, true);
    EXPECT_EQ(p.GetInputFlags(0x4), 3);
    SaveInputFlags();
    // Clears bit 1 only, so 3 becomes 2; loading then has to bring back the saved 3.
    p.SetInputFlags(0x4, 1, false);
    EXPECT_EQ(p.GetInputFlags(0x4), 2);
    LoadInputFlags();
    EXPECT_EQ(p.GetInputFlags(0x4), 3);
    IMECtrl = ime;
    Zen2Han = zen;
}

TEST_F(QnProfileTest, DefaultFileFollowsTheNewestHistoryEntry) {
    QnProfile& p = AppProfile();
    p.SetIniMode(1, nullptr);
    HistoryGroupArray& history = GlobalFileHistory();
    // The history is global too and may hold entries from elsewhere.
    history.Clear();
    history.Add(u"/d/a.dic");
    history.Add(u"/d/b.dic");
    SaveDefFile();
    EXPECT_EQ(U(p.GetCommonKey()->ReadString(u"DefFile", u"")), u"/d/b.dic");
    history.Clear();
    // Loading into an empty history yields just the stored file; a.dic was never saved and does
    // not return.
    LoadDefFile();
    EXPECT_EQ(Items(history), Strings{u"/d/b.dic"});
    history.Clear();
    // With no entry left, saving removes the value instead of keeping the old name.
    SaveDefFile();
    EXPECT_FALSE(p.GetCommonKey()->ValueExists(u"DefFile"));
}

}  // namespace
