/*
 * Takes the option records through load, change and save, and checks both the stored values and
 * what a second record reads back. The bool parameter of RecordTest picks the store: false for the
 * registry tree, true for an INI file. SetUp() points the process-wide AppProfile() at a fresh
 * folder before a record loads, and TearDown() detaches it again. Int() and Str() read the profile
 * directly, so a Load() and Save() that agree on a wrong name or value are still caught.
 */
#include "options/setting_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "dictionary/linked_file_path.h"
#include "foundation/folders.h"
#include "history/que_history.h"
#include "platform/ini_file.h"
#include "settings/qn_profile.h"
#include "settings/settings_test_util.h"

namespace {

// Every record test runs on a fresh profile kept in the settings tree and
// on one kept in an INI file.
class RecordTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test is named like "Name/Ini". The slash would make a subfolder, so it
        // becomes "Name_Ini", and each store still gets a folder of its own.
        for (char& c : name)
            if (c == '/') c = '_';
        prog_ = FreshFolder("opt_" + name);
        SetProgramPath(Utf8ToU16(prog_ + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        AppProfile().SetIniMode(0, nullptr);
        store_ = std::make_unique<RegistryStore>(prog_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
        if (Ini()) {
            // The INI file lies one level below prog_, which lets the folder test tell a path
            // relative to the INI file from one relative to the program.
            std::filesystem::create_directories(prog_ + "/port");
            AppProfile().SetIniMode(1, Utf8ToU16(prog_ + "/port/QARN2.ini").c_str());
        }
        // Both are globals that the word edit test overwrites, so their values are kept for
        // TearDown().
        ime_ = IMECtrl;
        zen_ = Zen2Han;
    }
    void TearDown() override {
        IMECtrl = ime_;
        Zen2Han = zen_;
        AppProfile().SetIniMode(0, nullptr);
        // Has to happen while store_ is alive. The fixture's members are destroyed after
        // TearDown(), and the profile would otherwise keep a pointer to a freed store.
        AppProfile().SetRegistryStore(nullptr);
    }
    static bool Ini() { return GetParam(); }
    // The odd default makes a value that was never written differ from a stored 0 or 1.
    static int Int(const char16_t* section, const char16_t* name) {
        return AppProfile().ReadInteger(section, name, -12345);
    }
    // The default tells a missing value from one stored as an empty string, which the folder test
    // depends on.
    static std::u16string Str(const char16_t* section, const char16_t* name) {
        return U(AppProfile().ReadString(section, name, u"<missing>"));
    }

    std::string prog_;
    std::unique_ptr<RegistryStore> store_;
    uint32_t ime_ = 0, zen_ = 0;
};

TEST_P(RecordTest, EnvironmentReadsDefaultsAndWritesEveryValue) {
    TRConfigEnv env;
    env.Load();
    EXPECT_FALSE(env.TaskTray);
    EXPECT_TRUE(env.VUPNotify);
    EXPECT_FALSE(env.AltEnter);
    EXPECT_FALSE(env.OldMem);
    EXPECT_FALSE(env.DicCheck);
    EXPECT_TRUE(env.OnDemandAccess);
    EXPECT_FALSE(env.WheelScroll);
    EXPECT_FALSE(env.PlayAudioIssue);

    // Every switch is moved off the default checked above. A value that Save() leaves out then
    // reads as -12345, and one that Load() skips shows its old default.
    env.TaskTray = env.AltEnter = env.OldMem = env.DicCheck = env.WheelScroll = env.PlayAudioIssue = true;
    env.VUPNotify = env.OnDemandAccess = false;
    env.Save();
    struct Stored {
        const char16_t* section;
        const char16_t* name;
        int value;
    };
    for (const Stored& s : {Stored{u"Common", u"TaskTray", 1}, Stored{u"Version", u"VUPNotify", 0},
                            Stored{u"Common", u"AltEnter", 1}, Stored{u"Common", u"OldMem", 1},
                            Stored{u"Backup", u"DicCheck", 1}, Stored{u"Common", u"OnDemandAccess", 0},
                            Stored{u"Common", u"WheelScroll", 1}, Stored{u"Common", u"PlayAudioIssue", 1}})
        EXPECT_EQ(Int(s.section, s.name), s.value) << U16ToUtf8(s.name);
    TRConfigEnv again;
    again.Load();
    EXPECT_TRUE(again.TaskTray && again.AltEnter && again.OldMem && again.DicCheck && again.WheelScroll &&
                again.PlayAudioIssue);
    EXPECT_FALSE(again.VUPNotify || again.OnDemandAccess);
}

TEST_P(RecordTest, SearchSwitchesDefaultOnAndRoundTrip) {
    TRSearchConfig search;
    search.Load();
    EXPECT_TRUE(search.AutoSearchAllText);
    EXPECT_FALSE(search.AutoLink);
    EXPECT_TRUE(search.SearchMT);
    // All three are flipped again: AutoLink is the one that starts off, so it goes on while the
    // other two go off.
    search.AutoSearchAllText = search.SearchMT = false;
    search.AutoLink = true;
    search.Save();
    EXPECT_EQ(Int(u"Common", u"AutoSearchAllText"), 0);
    EXPECT_EQ(Int(u"Common", u"AutoLink"), 1);
    EXPECT_EQ(Int(u"Common", u"SearchMT"), 0);
    TRSearchConfig again;
    again.Load();
    EXPECT_FALSE(again.AutoSearchAllText || again.SearchMT);
    EXPECT_TRUE(again.AutoLink);
}

TEST_P(RecordTest, CaptureWordKeepsForeignBitsAndStoresTheQuickPopupMode) {
    TRAutoSearch capture;
    capture.Load();
    EXPECT_FALSE(capture.AutoSearch);
    EXPECT_EQ(capture.Mode, 0);
    EXPECT_EQ(capture.MaxChars, 0);
    EXPECT_EQ(U(capture.Exclusions), u"");

    // The word is 0x002D. Bit 0x0001 is the switch and 0x0020 reads as Mode 2, while 0x0008 and
    // 0x0004 belong to no field set here and have to survive each Save().
    AppProfile().WriteInteger(u"Common", u"CBMode", 0x0001 | 0x0008 | 0x0020 | 0x0004);
    AppProfile().WriteInteger(u"Common", u"QPNChar", 40);
    AppProfile().WriteString(u"Common", u"ASRest", u"Terminal;Editor");
    capture.Load();
    EXPECT_TRUE(capture.AutoSearch);
    EXPECT_EQ(capture.Mode, 2);
    EXPECT_EQ(capture.MaxChars, 40);
    EXPECT_EQ(U(capture.Exclusions), u"Terminal;Editor");
    // The page offers two modes: the Popup Search Window mode comes back as
    // the quick pop-up, stored as bit 0x0400 instead of 0x0020.
    capture.Mode = 1;
    capture.Save();
    EXPECT_EQ(Int(u"Common", u"CBMode"), 0x0001 | 0x0008 | 0x0400 | 0x0004);
    EXPECT_EQ(Int(u"Common", u"QPNChar"), 40);
    EXPECT_EQ(Str(u"Common", u"ASRest"), u"Terminal;Editor");

    capture.AutoSearch = false;
    capture.Mode = 0;
    capture.Save();
    // Switching off and choosing mode 0 clears 0x0001 and 0x0400, so the word went from 0x002D
    // over 0x040D to 0x000C, the two foreign bits.
    EXPECT_EQ(Int(u"Common", u"CBMode"), 0x0008 | 0x0004);
}

TEST_P(RecordTest, HistoryModeIsAllOrNothingAndTheSizeIsKept) {
    TRConfigHistory history;
    history.Load();
    EXPECT_TRUE(history.UseHistory);
    EXPECT_EQ(history.MaxWords, TRConfigHistory::kDefaultMaxWords);
    // Compared with the live limit and not with a constant, because an earlier test in the same
    // process may have changed it.
    EXPECT_EQ(history.MaxFileSizeKB, GetHistoryLimit() / 1024);

    const std::string file = prog_ + "/words.txt";
    history.UseHistory = false;
    history.FileName = Utf8ToU16(file).c_str();
    // The history keeps its limit for the run: each store gets its own.
    const int kb = Ini() ? 301 : 300;
    history.MaxFileSizeKB = kb;
    history.MaxWords = 20;
    history.Save();
    EXPECT_EQ(Int(u"Common", u"History"), 0);
    // The record counts in KB and the profile in bytes: 300 is stored as 307200 and 301 as 308224.
    EXPECT_EQ(Int(u"History", u"LimitUpper"), kb * 1024);
    EXPECT_EQ(Int(u"Common", u"MaxHistory"), 20);
    // Save() also hands the name to the history itself, not just to the profile.
    EXPECT_EQ(GetHistoryFileName().ToUtf8(), file);
    EXPECT_EQ(AppProfile().ReadPath(u"HistName", u"").ToUtf8(), file);

    history.UseHistory = true;
    history.Save();
    // On is stored as 0xFFFF and not as 1, with off as 0, so no partial mode is ever written by
    // this record.
    EXPECT_EQ(Int(u"Common", u"History"), 0xFFFF);
    TRConfigHistory again;
    again.Load();
    EXPECT_TRUE(again.UseHistory);
    EXPECT_EQ(again.MaxFileSizeKB, kb);
    EXPECT_EQ(again.MaxWords, 20);
}

TEST_P(RecordTest, FoldersFollowTheStoreAndTheLinkFolderStaysAsTyped) {
    TRConfigPath paths;
    paths.Load();
    // No dictionary folder stored: the default one is made on disk.
    EXPECT_TRUE(std::filesystem::is_directory(paths.DictionaryPath.ToUtf8()));
    EXPECT_EQ(U(paths.WorkingPath), u"");

    // The base is the folder that holds the INI file, or the program folder for the registry.
    // Below it, port/books is stored as "books" in the INI file, while the registry gets the full
    // path.
    const std::string base = Ini() ? prog_ + "/port" : prog_;
    paths.DictionaryPath = Utf8ToU16(base + "/books").c_str();
    paths.WorkingPath = Utf8ToU16(base + "/work").c_str();
    paths.FileLinkPath = Utf8ToU16(base + "/links").c_str();
    paths.Save();
    EXPECT_EQ(Str(u"Common", u"DictionaryPath"), Ini() ? u"books" : Utf8ToU16(base + "/books"));
    EXPECT_EQ(Str(u"Common", u"WorkingPath"), Ini() ? u"work" : Utf8ToU16(base + "/work"));
    // The link folder is the exception: it is stored in full even in the INI file, where the other
    // two are shortened.
    EXPECT_EQ(Str(u"Common", u"FileLinkPath"), Utf8ToU16(base + "/links"));
    EXPECT_EQ(GlobalLinkFolder().ToUtf8(), base + "/links");

    TRConfigPath again;
    again.Load();
    // Loading turns the INI file's relative "work" back into a full path.
    EXPECT_EQ(again.WorkingPath.ToUtf8(), base + "/work");
    EXPECT_EQ(again.FileLinkPath.ToUtf8(), base + "/links");

    // An empty working folder is stored empty (the profile's default then).
    again.WorkingPath = u"";
    again.Save();
    EXPECT_EQ(Str(u"Common", u"WorkingPath"), u"");
    // Save() set this global too, and TearDown() does not reset it, so later tests would inherit
    // the folder.
    SetGlobalLinkFolder(u"");
}

// One trip of a code: the value in the profile, the list item it selects, and the value written
// back. Stored 932 selects item 0 and is saved as 0, while 1201 selects item 2 and comes back as
// 1201.
struct CodeCase {
    int stored;
    int item;
    int saved;
};
TEST_P(RecordTest, TextFileCodeMapsToTheChoiceAndTheHiddenValuesPass) {
    TRConfigAdvanced advanced;
    advanced.Load();
    EXPECT_TRUE(advanced.TextFileBOM);
    EXPECT_EQ(advanced.TextFileCode, 0);
    EXPECT_FALSE(advanced.OleFull);
    for (const CodeCase& c : {CodeCase{932, 0, 0}, CodeCase{0, 0, 0}, CodeCase{1201, 2, 1201},
                              CodeCase{65001, 1, 65001}}) {
        AppProfile().WriteInteger(u"Common", u"TextFileCode", c.stored);
        // This and OleFull get the opposite of their defaults, so a Save() that wrote defaults
        // instead of the loaded values would fail below.
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
        AppProfile().WriteInteger(u"Common", u"OleFull", 1);
        TRConfigAdvanced a;
        a.Load();
        const int item = TRConfigAdvanced::ItemOfCode(a.TextFileCode);
        EXPECT_EQ(item, c.item) << c.stored;
        a.TextFileCode = TRConfigAdvanced::CodeOfItem(item);
        a.Save();
        EXPECT_EQ(Int(u"Common", u"TextFileCode"), c.saved) << c.stored;
        EXPECT_EQ(Int(u"Common", u"TextFileBOM"), 0);
        EXPECT_EQ(Int(u"Common", u"OleFull"), 1);
    }
}

TEST_P(RecordTest, WordEditPageChangesOnlyItsImeBitsAndKeepsTheCaretSetting) {
    TRConfigJEdit jedit;
    jedit.Load();
    EXPECT_FALSE(jedit.KeywordVisible);
    EXPECT_TRUE(jedit.PronVisible);
    EXPECT_FALSE(jedit.WantTabs || jedit.WantReturns);

    // No field of the record is checked for this value. It only has to come through Save() as 7.
    AppProfile().WriteInteger(u"JEdit", u"InitCaretPos", 7);
    AppProfile().WriteInteger(u"JEdit", u"WantTabs", 1);
    // The IME bits come from the globals, not from a profile value written here. 0x05 reads as
    // translation on and example off; swapping the two gives 0x06, with bit 0x04 untouched.
    IMECtrl = 0x01 | 0x04;
    Zen2Han = 0x10;
    jedit.Load();
    EXPECT_TRUE(jedit.WantTabs);
    EXPECT_TRUE(jedit.ImeTranslation);
    EXPECT_FALSE(jedit.ImeExample);
    jedit.ImeTranslation = false;
    jedit.ImeExample = true;
    jedit.KeywordVisible = true;
    jedit.Save();
    EXPECT_EQ(Int(u"Common", u"IMECtrl"), 0x02 | 0x04);
    EXPECT_EQ(Int(u"Common", u"Zen2Han"), 0x10);
    EXPECT_EQ(Int(u"JEdit", u"InitCaretPos"), 7);
    EXPECT_EQ(Int(u"JEdit", u"KeywordVisible"), 1);
    EXPECT_EQ(Int(u"JEdit", u"PronVisible"), 1);
    EXPECT_EQ(Int(u"JEdit", u"WantTabs"), 1);
    EXPECT_EQ(Int(u"JEdit", u"WantReturns"), 0);
    // The word edit settings are shared by the process and TearDown() restores only the two IME
    // globals, so they are reset here.
    JEditSettings() = TJEditSettings();
}

// The suffix becomes part of the test name, and through it part of the folder name that SetUp()
// builds.
INSTANTIATE_TEST_SUITE_P(Stores, RecordTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ini" : "Registry"; });

}  // namespace
