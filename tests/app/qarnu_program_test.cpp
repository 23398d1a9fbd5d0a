// The real program, started as a child process from a program folder of
// its own. A run that shows its main window is ended by closing the window
// through its window-message endpoint, as another program would.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>

#include "platform/winmsg.h"
#include "settings/initial_params.h"
#include "settings/reg_key_r.h"
#include "startup_env.h"

namespace {

using namespace startup_env;

int RunQarnu(const ProgramFolder& folder, const std::vector<std::string>& args) {
    ScopedEnv env({{"QT_QPA_PLATFORM", "offscreen"}});
    std::vector<std::string> argv{folder.Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child;
    EXPECT_TRUE(child.Start(argv));
    const pid_t pid = child.Pid();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool closed = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!closed) {
            for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
                if (w.pid == static_cast<uint32_t>(pid)) closed = PostWindowMessage(w.handle, kWmClose, 0, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "qarnu did not end";
    child.Kill();
    return -1;
}

std::string GroupNames() {
    std::unique_ptr<TRegKeyR> key(
        TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), u"Software\\Velmora\\QARN2\\Group", false));
    return key ? key->ReadString(u"::GroupNames::", u"").ToUtf8() : std::string();
}

TEST(QarnuProgram, AnUnreadableIconBesideTheProgramStillLetsItStart) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    Home home("qarnu-icon");
    home.Apply();
    ProgramFolder folder("qarnu-icon-prog");
    LinkOrCopy(BinProgram("qarnu"), folder.Program());
    folder.Write("qarnu.ico", "this is no icon");
    EXPECT_EQ(RunQarnu(folder, {"-u"}), 0);
    EXPECT_EQ(GroupNames(), "標準");  // it went through the whole start-up
}

TEST(QarnuProgram, EndsWithExitCodeOneWhenTheStartupLockStaysTaken) {
    Home home("qarnu-lock");
    home.Apply();
    ProgramFolder folder("qarnu-lock-prog", false);
    LinkOrCopy(BinProgram("qarnu"), folder.Program());
    TInitialParams first;
    ASSERT_TRUE(first.AcquireStartupSemaphore());
    EXPECT_EQ(RunQarnu(folder, {}), 1);
    EXPECT_EQ(GroupNames(), "");  // no phase ran
}

// One program folder for two users at once, neither with a documents
// folder: each copies the demonstration dictionary into a folder of its own
// and opens its default group, where a dictionary shared beside the
// program would be in use by the other.
TEST(QarnuProgram, TwoHomesAtOnceEachOpenTheirDefaultGroup) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    ProgramFolder folder("qarnu-shared");
    LinkOrCopy(BinProgram("qarnu"), folder.Program());
    const auto before = FolderSnapshot(folder.dir);
    struct User {
        std::string home;
        ChildProcess program;
        WindowHandle window = 0;
    };
    User users[2];
    for (int i = 0; i < 2; ++i) {
        User& u = users[i];
        u.home = FreshFolder("two-homes-" + std::to_string(i));
        fs::create_directories(u.home + "/config");
        fs::create_directories(u.home + "/runtime");
        ::chmod((u.home + "/runtime").c_str(), 0700);
        ScopedEnv env({{"HOME", u.home}, {"XDG_CONFIG_HOME", u.home + "/config"},
                       {"XDG_RUNTIME_DIR", u.home + "/runtime"}, {"XDG_DATA_HOME", u.home + "/.local/share"},
                       {"XDG_DOCUMENTS_DIR", ""}, {"QT_QPA_PLATFORM", "offscreen"}});
        MarkVersionSeen();  // no About box at the first idle
        ASSERT_TRUE(u.program.Start({folder.Program()}));
    }
    for (User& u : users) {
        SetWindowFolder(u.home + "/runtime/qarn/wm/");
        EXPECT_TRUE(WaitUntil([&] {
            for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
                if (w.pid == static_cast<uint32_t>(u.program.Pid())) u.window = w.handle;
            return u.window != 0 && SendCopyData(u.window, 128, u"", 1000) == 1;
        }, 30000)) << u.home << ": no open group";
    }
    for (User& u : users) {
        SetWindowFolder(u.home + "/runtime/qarn/wm/");
        if (u.window) PostWindowMessage(u.window, kWmClose, 0, 0);
        int status = -1;
        EXPECT_TRUE(WaitUntil([&] { return waitpid(u.program.Pid(), &status, WNOHANG) == u.program.Pid(); }))
            << u.home << ": did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(fs::exists(u.home + "/.local/share/Qarn/user.dic"));
    }
    SetWindowFolder("");
    EXPECT_TRUE(FolderSnapshot(folder.dir) == before) << "the program folder changed";
}

}  // namespace
