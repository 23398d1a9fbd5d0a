// The real program as a new user meets it, on a home without a documents
// folder and without ~/.local/share (XDG_DATA_HOME unset): a look-up, an
// edit, the group settings and a close, typed on the private X server with
// openbox. The program folder stays byte for byte as it was, and the
// user's files are in ~/.local/share/Qarn - for a program folder of the
// build's and for an installed copy whose folders are read-only. And a
// word typed as it is written, with a capital, shows its entry first.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "app/startup_env.h"
#include "platform/desktop.h"
#include "platform/winmsg.h"

namespace {

using namespace startup_env;

class FreshHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        home_ = FreshFolder(std::string("fresh-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(home_ + "/config");
        // The runtime folder (where the window endpoints are found) stays
        // the test program's.
        env_ = std::make_unique<ScopedEnv>(std::initializer_list<std::pair<const char*, std::string>>{
            {"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/config"}, {"XDG_DOCUMENTS_DIR", ""},
            {"QT_QPA_PLATFORM", "xcb"}});
        if (const char* data = ::getenv("XDG_DATA_HOME")) saved_data_home_ = data;
        ::unsetenv("XDG_DATA_HOME");
        // The settings know this version, so the first idle opens no About box.
        MarkVersionSeen();
        desktop_ = OpenX11Desktop();
        ASSERT_NE(desktop_, nullptr);
    }
    void TearDown() override {
        if (program_) program_->Kill();
        env_.reset();
        if (!saved_data_home_.empty()) ::setenv("XDG_DATA_HOME", saved_data_home_.c_str(), 1);
    }

    // A window of the program whose title begins with `title`; 0 when none.
    DesktopWindow WindowTitled(const std::u16string& title) {
        for (DesktopWindow w : desktop_->WindowsOfProcess(static_cast<uint32_t>(program_->Pid())))
            if (desktop_->WindowTitle(w).rfind(title, 0) == 0) return w;
        return 0;
    }
    WindowHandle Endpoint() {
        for (const WindowInfo& i : EnumWindowsOfClass(kMainWindowClass))
            if (i.pid == static_cast<uint32_t>(program_->Pid())) return i.handle;
        return 0;
    }
    void Keys(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        ChildProcess tool;
        ASSERT_TRUE(tool.Start(args));
        tool.Wait();
    }

    // Start, look up, edit the entry, open and close the group settings,
    // close: as the user of the report did it.
    void UseOnce(const std::string& program) {
        program_ = std::make_unique<ChildProcess>();
        ASSERT_TRUE(program_->Start({program}));
        DesktopWindow main = 0;
        ASSERT_TRUE(WaitUntil([&] { return (main = WindowTitled(u"Qarn")) != 0 && Endpoint() != 0; }, 30000));
        Keys({"windowactivate", "--sync", std::to_string(main)});
        Keys({"type", "--delay", "20", "apple"});
        Keys({"key", "Return"});
        Keys({"key", "ctrl+Return"});
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled(u"単語の編集") != 0; })) << "no edit dialog";
        Keys({"key", "ctrl+End"});
        Keys({"type", "--delay", "20", " pie"});
        Keys({"key", "alt+w", "Return"});  // to the headword, where Return means OK
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled(u"単語の編集") == 0; })) << "the edit dialog stayed";
        Keys({"key", "alt+f", "e"});
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled(u"辞書設定") != 0; })) << "no group settings";
        Keys({"key", "alt+F4"});
        ASSERT_TRUE(WaitUntil([&] { return WindowTitled(u"辞書設定") == 0; })) << "the group settings stayed";
        ASSERT_TRUE(PostWindowMessage(Endpoint(), kWmClose, 0, 0));
        int status = -1;
        EXPECT_TRUE(WaitUntil([&] { return waitpid(program_->Pid(), &status, WNOHANG) == program_->Pid(); }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        program_.reset();
    }

    // The build's program linked into `folder`, started, its main window
    // up and active.
    void StartActive(ProgramFolder& folder) {
        LinkOrCopy(BinProgram("qarnu"), folder.Program());
        program_ = std::make_unique<ChildProcess>();
        ASSERT_TRUE(program_->Start({folder.Program()}));
        DesktopWindow main = 0;
        ASSERT_TRUE(WaitUntil([&] { return (main = WindowTitled(u"Qarn")) != 0 && Endpoint() != 0; }, 30000));
        Keys({"windowactivate", "--sync", std::to_string(main)});
    }
    // Asks the program to close and waits for its end.
    void Close() {
        ASSERT_TRUE(PostWindowMessage(Endpoint(), kWmClose, 0, 0));
        int status = -1;
        EXPECT_TRUE(WaitUntil([&] { return waitpid(program_->Pid(), &status, WNOHANG) == program_->Pid(); }));
        program_.reset();
    }
    // Runs a tool with its standard output into `file`; its exit code.
    static int RunInto(std::vector<std::string> args, const std::string& file) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = -1;
        if (rc != 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Clipboard() {
        const std::string file = home_ + "/clipboard.txt";
        if (RunInto({"/usr/bin/xclip", "-o", "-selection", "clipboard"}, file) != 0) return "";
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void ExpectTheUsersFilesInTheDataHome() {
        const std::string mine = home_ + "/.local/share/Qarn/";
        for (const char* name : {"user.dic", "qarnu.dic", "History.txt", "EditHistory.txt"})
            EXPECT_TRUE(fs::exists(mine + name)) << mine + name;
        EXPECT_FALSE(fs::exists(home_ + "/Documents"));
    }

    std::string home_;
    std::string saved_data_home_;
    std::unique_ptr<ScopedEnv> env_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<ChildProcess> program_;
};

TEST_F(FreshHomeTest, AProgramFolderOfTheBuildStaysAsItWas) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    ProgramFolder folder("fresh-prog");
    LinkOrCopy(BinProgram("qarnu"), folder.Program());
    const auto before = FolderSnapshot(folder.dir);
    UseOnce(folder.Program());
    EXPECT_TRUE(FolderSnapshot(folder.dir) == before) << "the program folder changed";
    ExpectTheUsersFilesInTheDataHome();
}

TEST_F(FreshHomeTest, AnInstalledCopyWithReadOnlyFoldersStaysAsItWas) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    InstalledCopy copy("fresh-installed");
    ASSERT_TRUE(copy.installed);
    const auto before = FolderSnapshot(copy.prefix);
    UseOnce(copy.Program());
    EXPECT_TRUE(FolderSnapshot(copy.prefix) == before) << "the installed folders changed";
    ExpectTheUsersFilesInTheDataHome();
}

// "Apple" typed into the word input of the real program lists the
// demonstration dictionary's "apple" first: the current line's headword,
// copied by the program's own command (Ctrl+W), is "apple".
TEST_F(FreshHomeTest, AWordTypedWithACapitalShowsItsEntryFirst) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    ProgramFolder folder("typed-prog");
    ASSERT_NO_FATAL_FAILURE(StartActive(folder));
    Keys({"type", "--delay", "20", "Apple"});
    // The list fills in idle time: the word is copied once a line is current.
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] {
        Keys({"key", "ctrl+w"});
        copied = Clipboard();
        return !copied.empty();
    })) << "no current line to copy";
    EXPECT_EQ(copied, "apple");
    const std::string shots = std::string(QARN_TEST_OUTPUT_DIR) + "/screenshots";
    fs::create_directories(shots);
    const std::string shot = shots + "/typed_capitalised_word.png";
    EXPECT_EQ(RunInto({"/usr/bin/import", "-window", "root", shot}, "/dev/null"), 0) << shot;
    Close();
}

// The window's keys win over the word input's own on X11, whatever state
// their menu was last opened in: with the Search menu opened on an empty
// clipboard and closed, Ctrl+E searches the text copied after it ("Pear"),
// whose entry, "pear", the program's own copy (Ctrl+W) then gives.
TEST_F(FreshHomeTest, TheWindowsKeysWorkInTheWordInput) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    ProgramFolder folder("keys-prog");
    ASSERT_NO_FATAL_FAILURE(StartActive(folder));
    const std::string empty = home_ + "/empty.txt";
    const std::string pear = home_ + "/pear.txt";
    std::ofstream(empty).close();
    std::ofstream(pear) << "Pear";
    ASSERT_EQ(RunInto({"/usr/bin/xclip", "-selection", "clipboard", "-i", empty}, "/dev/null"), 0);
    Keys({"type", "--delay", "20", "app"});
    Keys({"key", "alt+s"});
    Keys({"key", "Escape"});
    Keys({"key", "Escape"});
    ASSERT_EQ(RunInto({"/usr/bin/xclip", "-selection", "clipboard", "-i", pear}, "/dev/null"), 0);
    Keys({"key", "ctrl+e"});
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] {
        Keys({"key", "ctrl+w"});
        copied = Clipboard();
        return copied == "pear";
    })) << "the clipboard holds \"" << copied << "\"";
    Close();
}

}  // namespace
