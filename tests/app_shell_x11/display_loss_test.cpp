// The X server goes away under the running program (the session ends, the
// server is killed): the program ends with status 1, instead of crashing
// in its static destructors while its reader threads (the clipboard's, the
// key hook's) still run or meet the broken connection themselves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <memory>

#include "app/startup_env.h"
#include "platform/winmsg.h"

namespace {

using namespace startup_env;

TEST(DisplayLossTest, TheProgramEndsWithStatusOneInsteadOfCrashing) {
    if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
    // A server of the test's own, which it can take away.
    ChildProcess server;
    ASSERT_TRUE(server.Start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}));
    std::string number;
    ASSERT_TRUE(server.ReadLine(&number, 30000)) << "Xvfb did not start";
    const std::string display = ":" + number;

    const std::string home = FreshFolder("display-loss");
    fs::create_directories(home + "/config");
    ScopedEnv env({{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_DOCUMENTS_DIR", ""},
                   {"XDG_DATA_HOME", home + "/data"}, {"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}});
    MarkVersionSeen();
    ChildProcess manager;
    ASSERT_TRUE(manager.Start({"/usr/bin/openbox"}));

    ChildProcess program;
    ASSERT_TRUE(program.Start({BinProgram("qarnu")}));
    auto endpoint = [&]() -> WindowHandle {
        for (const WindowInfo& i : EnumWindowsOfClass(kMainWindowClass))
            if (i.pid == static_cast<uint32_t>(program.Pid())) return i.handle;
        return 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return endpoint() != 0; }, 60000)) << "the program did not start";
    ChildProcess shown;
    ASSERT_TRUE(shown.Start({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--pid",
                             std::to_string(program.Pid()), "--name", "Qarn"}));
    shown.Wait();
    server.Kill();
    int status = -1;
    ASSERT_TRUE(WaitUntil([&] { return waitpid(program.Pid(), &status, WNOHANG) == program.Pid(); }, 60000))
        << "the program went on without its display";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

}  // namespace
