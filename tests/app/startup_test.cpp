// The start-up sequence in child processes (the start-up probe), each over
// a private home and a program folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/qarn_application.h"
#include "conversion/engine_install.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/file_io.h"
#include "langproc/langproc.h"
#include "langproc/langproc_man.h"
#include "platform/registry.h"
#include "qarn_version.h"
#include "settings/initial_params.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"
#include "startup_env.h"
#include "wizards/default_group.h"

namespace {

using namespace startup_env;

// The profile of one scenario as the test reads and prepares it: the
// settings tree of the home, or the INI file that config.ini names.
struct Settings {
    std::string ini;  // empty: the settings tree
    // In tree mode the section is found through this process's environment, so Home::Apply must
    // have run first; in INI mode the path alone decides. The caller owns the key.
    std::unique_ptr<TRegKey> Key(const char16_t* section) const {
        if (!ini.empty()) return std::make_unique<TRegKeyIni>(Utf8ToU16(ini).c_str(), section);
        std::u16string path = std::u16string(u"Software\\Velmora\\QARN2\\") + section;
        return std::unique_ptr<TRegKey>(TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), path.c_str(), true));
    }
    // A value that is not there reads as "<missing>", which keeps it apart from one stored empty.
    std::string Read(const char16_t* section, const char16_t* name) const {
        return Key(section)->ReadString(name, u"<missing>").ToUtf8();
    }
    // A failing ASSERT_TRUE leaves only this method: the failure is recorded and the calling test
    // goes on.
    void Write(const char16_t* section, const char16_t* name, const char16_t* text) const {
        ASSERT_TRUE(Key(section)->WriteString(name, text));
    }
    // Uses the INI file from a config.ini in the program folder.
    void ChooseIn(const ProgramFolder& folder) const {
        // With an empty ini nothing is written and the program keeps to the settings tree. Program
        // folders that are given the same ini share one profile, which the folder history test
        // builds on.
        if (!ini.empty()) folder.Write("config.ini", "[Setup]\nIniMode=1\nIniFile=" + ini + "\n");
    }
};

std::string FlagsOf(const ProbeResult& r) { return r.Get("FLAGS"); }
bool HasFlag(const ProbeResult& r, uint32_t flag) { return std::stoul(FlagsOf(r), nullptr, 16) & flag; }

// Its cases run twice, with the profile in the settings tree (false) and in an INI file (true).
// The home is applied before a case touches the settings.
class StartupPhases : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        home_ = std::make_unique<Home>(std::string("phases-") + (GetParam() ? "ini" : "reg"));
        home_->Apply();
        if (GetParam()) settings_.ini = home_->dir + "/qarn-settings.ini";
    }
    std::unique_ptr<Home> home_;
    Settings settings_;
};

TEST_P(StartupPhases, WriteTheSystemAndTheFolderHistoryAndApplyStoredOptions) {
    ProgramFolder a("prog-a", false), b("prog-b", false);
    settings_.ChooseIn(a);
    settings_.ChooseIn(b);
    // The two stored option texts differ in life: the one under Common stays and hides the menu at
    // both starts, while the one under Setup is used by the first start and then removed.
    settings_.Write(u"Common", u"CmdLine", u"-m");
    settings_.Write(u"Setup", u"CmdLine", u"-sw once");

    ProbeResult first = RunProbe(a, {});
    ASSERT_EQ(first.Get("STARTUP"), "1");
    EXPECT_EQ(first.Get("INIPATH"), settings_.ini);
    EXPECT_EQ(settings_.Read(u"Common", u"OSVersion"), OsVersionText().ToUtf8());
    std::string uuid = settings_.Read(u"Common", u"UUID");
    EXPECT_TRUE(uuid.size() == 32 && uuid.find_first_not_of("0123456789abcdef") == std::string::npos) << uuid;
    EXPECT_EQ(first.Get("SEARCH"), "once");
    EXPECT_TRUE(HasFlag(first, TInitialParams::kHideMenu));
    EXPECT_TRUE(HasFlag(first, TInitialParams::kVersionChanged));  // nothing was stored before
    EXPECT_EQ(settings_.Read(u"Setup", u"CmdLine"), "<missing>");
    EXPECT_EQ(settings_.Read(u"Common", u"Path"), a.dir);

    ProbeResult second = RunProbe(b, {});
    EXPECT_EQ(second.Get("SEARCH"), "");  // applied once
    EXPECT_TRUE(HasFlag(second, TInitialParams::kHideMenu));  // applied at every start
    EXPECT_FALSE(HasFlag(second, TInitialParams::kVersionChanged));
    EXPECT_EQ(settings_.Read(u"Common", u"UUID"), uuid);  // kept once made
    EXPECT_EQ(settings_.Read(u"Common", u"Path"), b.dir);
    EXPECT_EQ(settings_.Read(u"Common", u"Path1"), a.dir);

    RunProbe(a, {});
    EXPECT_EQ(settings_.Read(u"Common", u"Path"), a.dir);
    EXPECT_EQ(settings_.Read(u"Common", u"Path1"), b.dir);
    // A start from another folder pushes the older ones down. After a and b the list is b, a; the
    // third run makes it a, b, a, so a folder seen before is not taken out.
    EXPECT_EQ(settings_.Read(u"Common", u"Path2"), a.dir);

    // Another fresh profile gets another identifier.
    Home other(home_->dir + "-other");
    // From here on this process reads the other home, so the checks on the first profile's tree
    // have to come before.
    other.Apply();
    Settings fresh{settings_.ini.empty() ? "" : other.dir + "/qarn-settings.ini"};
    ProgramFolder c("prog-c", false);
    fresh.ChooseIn(c);
    RunProbe(c, {});
    std::string other_uuid = fresh.Read(u"Common", u"UUID");
    EXPECT_EQ(other_uuid.size(), 32u);
    EXPECT_NE(other_uuid, uuid);
}

TEST_P(StartupPhases, WarnOfAnUnknownGroupAMissingWorkingFolderAndABadOption) {
    ProgramFolder a("prog-warn", false);
    settings_.ChooseIn(a);
    settings_.Write(u"Common", u"WorkingPath", Utf8ToU16(home_->dir + "/gone").c_str());
    ProbeResult unknown = RunProbe(a, {"-d", "nosuch"});
    EXPECT_EQ(unknown.Get("STARTUP"), "1");
    EXPECT_EQ(unknown.All("BOX"), (std::vector<std::string>{"Qarn/Unicode|作業フォルダーが見つかりません",
                                                             "Qarn/Unicode|グループ「nosuch」が見つかりません"}));
    EXPECT_EQ(unknown.Get("GROUPINDEX"), "-1");

    // The first bad option ends the parse of the stored option text too.
    settings_.Write(u"Common", u"WorkingPath", u"");
    settings_.Write(u"Common", u"CmdLine", u"-sw stored");
    // The message quotes the command line from the bad option on, so "plain", read before it, is
    // not quoted but is kept as the plain text.
    ProbeResult bad = RunProbe(a, {"plain", "-x", "-u"});
    EXPECT_EQ(bad.All("BOX"), std::vector<std::string>{"Qarn/Unicode|コマンドラインが正しくありません[-x -u]"});
    EXPECT_EQ(bad.Get("SEARCH"), "");
    EXPECT_EQ(bad.Get("PLAIN"), "plain");
    EXPECT_EQ(bad.Get("HANDOVER"), "1");
}

INSTANTIATE_TEST_SUITE_P(Profiles, StartupPhases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ini" : "Registry"; });

// The group's value is one text with tabs between the file names, and their order is kept:
// user.dic, a tab and qarnu.dic give two entries.
std::vector<std::string> GroupFiles(const Settings& settings, const char16_t* group) {
    tnstrW_vec list;
    settings.Key(u"Group")->ReadStringList(group, list, u'\t');
    std::vector<std::string> files;
    for (int i = 0; i < list.Count(); ++i) files.push_back(U16ToUtf8(list.Text(i)));
    return files;
}

// Puts seconds and nanoseconds in one number, so 2 s and 5 ns give 2000000005; this catches a
// rewrite within the same second. When stat fails the result is -1, and two such results compare
// equal.
int64_t ModifiedNs(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec : -1;
}

TEST(FirstRun, MakesTheDemonstrationGroupThatASecondRunLeavesAlone) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    Home home("first-run");
    home.Apply();
    ProgramFolder folder("prog-first");
    Settings settings;
    ProbeResult first = RunProbe(folder, {});
    ASSERT_EQ(first.Get("STARTUP"), "1");
    EXPECT_TRUE(HasFlag(first, TInitialParams::kDefaultGroupCreated));
    EXPECT_TRUE(HasFlag(first, TInitialParams::kSelectGroup));
    EXPECT_FALSE(HasFlag(first, TInitialParams::kConfirmProblem));
    EXPECT_EQ(first.Get("GROUPINDEX"), "0");
    std::string user = home.Dictionaries() + "/user.dic", demo = home.Dictionaries() + "/qarnu.dic";
    EXPECT_EQ(settings.Read(u"Group", u"::GroupNames::"), "標準");
    EXPECT_EQ(GroupFiles(settings, u"標準"), (std::vector<std::string>{user, demo}));
    // The default of -5 is neither the first index nor the -1 for no group, so a 0 can only come
    // from the profile.
    EXPECT_EQ(settings.Key(u"Common")->ReadInteger(u"grpsel", -5), 0);
    EXPECT_EQ(ReadFileBytes(demo), ReadFileBytes(BuiltDemoDictionary()));

    // The copy opens through the engine and answers a headword of the package.
    InitLangProc();
    // The probe connected the engine in its own process; this one needs its own connection before
    // it opens a dictionary.
    InstallQarnEngine();
    int error = 0;
    Qarn* q = CreateQarn(Utf8ToU16(demo).c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr, &error, 0, -1);
    ASSERT_NE(q, nullptr) << error;
    Japa entry;
    ASSERT_NE(q->lang_proc(), nullptr);
    EXPECT_EQ(q->FindWord(q->lang_proc()->MakeKey(u"dictionary").c_str(), &entry), 1);
    EXPECT_NE(entry.translation.ToUtf8().find("辞書"), std::string::npos) << entry.translation.ToUtf8();
    q->Close();
    q->Release();

    // Taken after the dictionary is closed, so that this process's own use of it is not counted
    // against the second run.
    int64_t user_time = ModifiedNs(user), demo_time = ModifiedNs(demo);
    ProbeResult second = RunProbe(folder, {});
    EXPECT_FALSE(HasFlag(second, TInitialParams::kDefaultGroupCreated));
    EXPECT_TRUE(HasFlag(second, TInitialParams::kSelectGroup));
    EXPECT_EQ(settings.Read(u"Group", u"::GroupNames::"), "標準");
    EXPECT_EQ(GroupFiles(settings, u"標準"), (std::vector<std::string>{user, demo}));
    EXPECT_EQ(ModifiedNs(user), user_time);
    EXPECT_EQ(ModifiedNs(demo), demo_time);
}

TEST(FirstRun, WithoutTheDemonstrationDictionaryAsksAtTheFirstIdle) {
    Home home("first-run-none");
    home.Apply();
    ProgramFolder folder("prog-none", false);
    ProbeResult run = RunProbe(folder, {});
    ASSERT_EQ(run.Get("STARTUP"), "1");
    EXPECT_TRUE(HasFlag(run, TInitialParams::kConfirmProblem));
    EXPECT_FALSE(HasFlag(run, TInitialParams::kDefaultGroupCreated | TInitialParams::kSelectGroup));
    EXPECT_EQ(Settings{}.Read(u"Group", u"::GroupNames::"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(home.Dictionaries() + "/user.dic"));
}

TEST(FirstRun, KeepsTheEntriesOfAUserDictionaryThatIsThere) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    Home home("first-run-kept");
    home.Apply();
    std::filesystem::create_directories(home.Dictionaries());
    std::u16string user = Utf8ToU16(home.Dictionaries() + "/user.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(user.c_str(), u"", 0, 9, -1), 0);
        Japa e;
        e.translation = u"mine";
        ASSERT_EQ(q.Record(u"keepsake", &e, false), 0);
        q.Close();
    }
    ProgramFolder folder("prog-kept");
    ProbeResult run = RunProbe(folder, {});
    EXPECT_TRUE(HasFlag(run, TInitialParams::kDefaultGroupCreated));
    EXPECT_EQ(GroupFiles(Settings{}, u"標準").front(), U16ToUtf8(user));
    Qarn q;
    ASSERT_EQ(q.Open(user.c_str(), QarnBase::kReadOnly), 0);
    Japa e;
    // An entry that still reads back shows that the first run took the file over and did not
    // create it anew.
    EXPECT_EQ(q.ReadWord(u"keepsake", &e), 1);
    EXPECT_EQ(e.translation.ToUtf8(), "mine");
    q.Close();
}

// An earlier build took the program folder as the working folder when the
// user had no documents folder: its group names the dictionaries there by
// bare name. They stay and keep serving; the user is told once where they
// are, and new files go to the data home.
TEST(FirstRun, FilesAnEarlierBuildLeftBesideTheProgramStayAndAreToldOnce) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    Home home("left-beside");
    home.Apply();
    // Home::Apply named this folder in the environment. With the folder gone and the variable
    // emptied below, the program has to turn to XDG_DATA_HOME. The emptying must follow Apply,
    // which would set the name again.
    std::filesystem::remove_all(home.dir + "/Documents");
    // An empty variable names no folder, and HOME holds none either.
    ScopedEnv env({{"HOME", home.dir}, {"XDG_DATA_HOME", home.dir + "/data"}, {"XDG_DOCUMENTS_DIR", ""}});
    ProgramFolder folder("prog-left");
    {
        Qarn q;
        ASSERT_EQ(q.Create(Utf8ToU16(folder.Path("user.dic")).c_str(), u"", 0, 9, -1), 0);
        q.Close();
    }
    folder.Write("History.txt", "apple\n");
    Settings settings;
    settings.Write(u"Group", u"::GroupNames::", u"標準");
    settings.Write(u"Group", u"標準", u"user.dic\tqarnu.dic");

    ProbeResult first = RunProbe(folder, {});
    ASSERT_EQ(first.Get("STARTUP"), "1");
    const std::vector<std::string> boxes = first.All("BOX");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(folder.dir + "/"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("user.dic, History.txt"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(home.dir + "/data/Qarn/"), std::string::npos) << boxes[0];
    EXPECT_FALSE(HasFlag(first, TInitialParams::kDefaultGroupCreated));
    EXPECT_EQ(GroupFiles(settings, u"標準"), (std::vector<std::string>{"user.dic", "qarnu.dic"}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("History.txt")));
    EXPECT_FALSE(std::filesystem::exists(home.dir + "/data/Qarn/user.dic"));

    ProbeResult second = RunProbe(folder, {});
    ASSERT_EQ(second.Get("STARTUP"), "1");
    EXPECT_TRUE(second.All("BOX").empty());
}

TEST(DefaultDictionaryCopy, AnInterruptedCopyLeavesNeitherHalfAFileNorItsScratch) {
    std::string dir = FreshFolder("copy-whole");
    std::string from = dir + "/from.dic", to = dir + "/sub-to.dic";
    WriteFileBytes(from, std::string(300000, 'q'));
    for (FileOp op : {FileOp::Write, FileOp::Rename}) {
        // A failed write breaks the copy in the middle; a failed rename comes when the data is
        // complete but does not yet have its final name. The fault object must outlive the inner
        // scope that uses it.
        FaultInjectingFileIo faults;
        faults.Arm(op, op == FileOp::Write ? 3 : 1, ENOSPC);
        {
            ScopedFileIo scope(&faults);
            EXPECT_FALSE(CopyFileWhole(Utf8ToU16(from).c_str(), Utf8ToU16(to).c_str()));
        }
        EXPECT_TRUE(faults.Fired());
        EXPECT_FALSE(std::filesystem::exists(to));
        size_t entries = 0;
        // Adds 1 for an entry other than the source, so an unfinished target and a scratch file
        // both count.
        for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.path() != from;
        EXPECT_EQ(entries, 0u) << "a scratch file was left behind";
    }
    EXPECT_TRUE(CopyFileWhole(Utf8ToU16(from).c_str(), Utf8ToU16(to).c_str()));
    EXPECT_EQ(ReadFileBytes(to), ReadFileBytes(from));
}

TEST(StartupLock, ASecondStartGivesUpAfterFiveSeconds) {
    Home home("lock");
    home.Apply();
    ProgramFolder folder("prog-lock", false);
    TInitialParams first;
    // Held by this process to the end of the test, so the child cannot get it. Apply has to come
    // first, as it puts both processes in the same home.
    ASSERT_TRUE(first.AcquireStartupSemaphore());
    auto start = std::chrono::steady_clock::now();
    ProbeResult second = RunProbe(folder, {});
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(second.Get("STARTUP"), "0");
    EXPECT_EQ(second.exit_code, 1);
    // The bounds allow a little less than five seconds for clock differences and a good deal more
    // for starting a process; RunProbe's limit of 15 s lies above both.
    EXPECT_GE(waited.count(), 4900);
    EXPECT_LT(waited.count(), 9000);
}

TEST(Shutdown, FreesThePluginsWaitsForTheLanguageProcessorsAndFinishesTheLogs) {
    Home home("shutdown");
    home.Apply();
    ProgramFolder folder("prog-shutdown", false);
    LinkOrCopy(std::string(QARN_TEST_PLUGIN_DIR) + "/qhAccept.so", folder.Path("qhAccept.so"));
    ScopedEnv env({{"QARN_PROBE_HOLD_MS", "300"}, {"QARN_PROBE_NOTIFY", "word"}, {"QH_TEST_LOG", folder.Path("qh.log")}});
    ProbeResult run = RunProbe(folder, {});
    ASSERT_EQ(run.Get("STARTUP"), "1");
    EXPECT_EQ(run.Get("NOTIFY"), "1");
    EXPECT_EQ(run.Get("PLUGINS_AFTER"), "0");
    // The probe's other thread lets go of a language processor after a sleep of 300 ms, and the
    // shut-down has to wait for that. The sleep may begin shortly before the clock is read, so
    // slightly less than 300 can be measured.
    EXPECT_GE(std::stoi(run.Get("SHUTDOWN_MS")), 290);
    EXPECT_EQ(run.Get("LANGPROC_BUSY"), "0");
    EXPECT_EQ(run.Get("LOGS_OPEN"), "0");
    std::vector<uint8_t> log = ReadFileBytes(home.Log("qarn_nlog.txt"));
    std::string text(log.begin(), log.end());
    size_t start = text.find("*** Start Qarn *** ");
    ASSERT_NE(start, std::string::npos) << text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char version[32] = "";
    // The start mark with its final blank is 19 characters long, so the scan begins at the date.
    // Seven results are six numbers and the version; %31s leaves room for the closing zero in the
    // 32 characters.
    EXPECT_EQ(std::sscanf(text.c_str() + start + 19, "%4d/%2d/%2d %2d:%2d:%2d %31s", &year, &month, &day, &hour,
                          &minute, &second, version),
              7);
    EXPECT_GE(year, 2024);
    EXPECT_EQ(std::string(version), QARN_VERSION_TEXT);
    EXPECT_NE(text.find("InitQarn4"), std::string::npos);
}

// Waits for output of a process that the test did not start itself, reading the whole file again
// every 20 ms for up to 15 s. When time runs out it returns what is there, perhaps fewer lines
// than asked, so the caller must check the number.
std::vector<std::string> WaitForLines(const std::string& path, size_t count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < until) {
        lines.clear();
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
}

TEST(Restart, RunsTheProgramAgainWithTheSameArgumentsFromTheSameFolder) {
    Home home("restart");
    home.Apply();
    std::string cwd = FreshFolder("restart-cwd");
    std::string log = home.dir + "/argv.log";
    // The marker file ends the chain: the first run creates it and asks for a restart, the second
    // finds it and does not. That makes two lines in the log.
    ScopedEnv env({{"QARN_PROBE_ARGV_LOG", log}, {"QARN_PROBE_RESTART", home.dir + "/restarted"}});
    std::filesystem::path old = std::filesystem::current_path();
    // The child inherits this folder when it starts. The test then goes back, so the folder of the
    // second run has to come from the first run and not from here.
    std::filesystem::current_path(cwd);
    // The probe itself is the program here, so that the restart runs it again.
    ChildProcess child;
    // Blanks, quotes and a closing backslash are what a command line joined into one text and
    // split again tends to damage.
    ASSERT_TRUE(child.Start({QARN_STARTUP_PROBE, "-u", "two words", "-sw", "say \"hi\"", "rel/x.txt", "end\\"}));
    std::filesystem::current_path(old);
    ProbeResult first = ReadProbe(child, 15000);
    EXPECT_EQ(first.Get("STARTUP"), "1");
    std::vector<std::string> lines = WaitForLines(log, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "-u|two words|-sw|say \"hi\"|rel/x.txt|end\\\t" + cwd);
    EXPECT_EQ(lines[1], lines[0]);
}

}  // namespace
