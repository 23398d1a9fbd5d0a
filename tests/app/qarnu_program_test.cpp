// The real program, started as a child process from a program folder of
// its own. Until it has a main window, a run ends at its first idle.
#include <gtest/gtest.h>

#include <chrono>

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
    int status = child.Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
