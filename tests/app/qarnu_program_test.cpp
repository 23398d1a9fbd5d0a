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

}  // namespace
