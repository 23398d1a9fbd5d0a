/*
 * Tests the pop-up hook plug-ins and the companion program against folders made for each test. The
 * plug-in test goes through load, list, notify and free, while the test libraries report their
 * calls in a log that is read back. The companion tests look a command up in QH.INI or, failing
 * that, in an older setting, and one runs it with a script that records its arguments. The program
 * folder must be set before any of these calls.
 */
#include "popup/popup_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/folders.h"
#include "platform/registry.h"
#include "settings/reg_key_r.h"
#include "startup_env.h"
#include "platform/event_wait.h"

namespace {

using namespace startup_env;

// Points the program folder at `dir` for one test.
class ScopedProgramFolder {
public:
    // The initialiser saves the old path before the body replaces it.
    explicit ScopedProgramFolder(const std::string& dir) : old_(ProgramPath()) {
        SetProgramPath(Utf8ToU16(dir + "/qarnu").c_str());
    }
    ~ScopedProgramFolder() { SetProgramPath(old_.c_str()); }

private:
    __tnstrW old_;
};

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PopupHookPlugins, LoadInFolderOrderThenListedAndCallOnlyThoseThatAccepted) {
    std::string dir = FreshFolder("plugins");
    std::string plugins = QARN_TEST_PLUGIN_DIR;
    LinkOrCopy(plugins + "/qhAccept.so", dir + "/qhAccept.so");
    LinkOrCopy(plugins + "/QHRefuse.SO", dir + "/QHRefuse.SO");
    std::ofstream(dir + "/qhbroken.so") << "not a library";
    std::ofstream(dir + "/qhnotes.txt") << "not a plug-in";
    LinkOrCopy(plugins + "/qhAccept.so", dir + "/other.so");  // no "qh" prefix
    // This entry names a library the folder scan finds anyway; the duplicate is kept, so it is
    // loaded and called twice.
    std::ofstream(dir + "/QH.INI") << "[PopupHook]\nqhAccept.so=1\n";
    std::string log = dir + "/qh.log";
    ScopedEnv env({{"QH_TEST_LOG", log}});
    ScopedProgramFolder program(dir);

    LoadPopupHookPlugins();
    const tnstrW_vec& list = PopupHookPluginList();
    std::vector<std::string> paths;
    for (int i = 0; i < list.Count(); ++i) paths.push_back(U16ToUtf8(list.Text(i)));
    // Upper case sorts before lower case, so QHRefuse.SO comes first; the INI entry follows the
    // folder's files. Refused and broken libraries are listed too.
    EXPECT_EQ(paths, (std::vector<std::string>{dir + "/QHRefuse.SO", dir + "/qhAccept.so", dir + "/qhbroken.so",
                                               dir + "/qhAccept.so"}));
    // Each QHHookInit saw a zeroed record with its own QHHook filled in.
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"refuse init zero=0 hook=1", "accept init zero=0 hook=1",
                                                        "accept init zero=0 hook=1"}));

    // The result matches the four listed entries, not the two that were called: the log grows from
    // three lines to five.
    EXPECT_EQ(NotifyPopupHookPlugins(u"水"), 4);
    std::vector<std::string> lines = ReadLines(log);
    ASSERT_EQ(lines.size(), 5u);
    // "accept hook <record> 1 水", from two records of the library listed twice.
    std::string a = lines[3], b = lines[4];
    // The record's address can't be known beforehand, so only the text around it is compared.
    for (const std::string& line : {a, b}) {
        EXPECT_EQ(line.rfind("accept hook 0x", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - std::string(" 1 水").size()), " 1 水") << line;
    }
    EXPECT_NE(a, b);

    FreePopupHookPlugins();
    EXPECT_EQ(NotifyPopupHookPlugins(u"after"), 0);
    EXPECT_EQ(ReadLines(log).size(), 5u);
}

// A program that writes each argument it gets on a line of "<script>.out".
std::string RecorderScript(const std::string& dir) {
    // Writing to a temporary name and then renaming makes the .out file appear complete, so a
    // reader waiting for it to exist can't see half the arguments.
    std::string script = dir + "/companion";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n"
                             "mv \"$0.out.tmp\" \"$0.out\"\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

std::vector<std::string> WaitForOutput(const std::string& path) {
    PollUntil([&] { return std::filesystem::exists(path); });
    return ReadLines(path);
}

TEST(KickProgram, TheSelectedTextReachesTheCompanionAsArgumentsWithoutAShell) {
    std::string dir = FreshFolder("kick");
    std::string script = RecorderScript(dir);
    std::ofstream(dir + "/QH.INI") << "[KickPrg]\nfirst=" << script << " --from-qarn\nsecond=/bin/false\n";
    ScopedProgramFolder program(dir);
    __tnstrW command;
    ASSERT_TRUE(FindKickProgram(command));
    EXPECT_EQ(command.ToUtf8(), script + " --from-qarn");  // the first value

    // The text is split at the space only; a shell would have ended the command at the semicolon
    // and run x.
    KickProgram(u"a b;$(x)");
    EXPECT_EQ(WaitForOutput(script + ".out"), (std::vector<std::string>{"--from-qarn", "a", "b;$(x)"}));
}

TEST(KickProgram, FallsBackToTheOlderEditionsSettingAndIsAbsentWithoutBoth) {
    Home home("kick-older");
    home.Apply();
    std::string dir = FreshFolder("kick-older-prog");
    ScopedProgramFolder program(dir);
    __tnstrW command;
    EXPECT_FALSE(FindKickProgram(command));

    std::string older = FreshFolder("older-edition");
    std::unique_ptr<TRegKeyR> key(
        TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), u"Software\\Velmora\\QARNW32L3\\Common", true));
    ASSERT_TRUE(key && key->WriteString(u"Path", Utf8ToU16(older).c_str()));
    EXPECT_FALSE(FindKickProgram(command));  // no QARNSL.INI there
    // KICKPRG under [Other] must be passed over; the one in [Default] counts.
    std::ofstream(older + "/QARNSL.INI") << "[Other]\nKICKPRG=x\n[Default]\nKICKPRG=tool.sh\n";
    ASSERT_TRUE(FindKickProgram(command));
    EXPECT_EQ(command.ToUtf8(), older + "/tool.sh");  // a bare name lies in that folder
    // An absolute path is taken as it stands, and the rewritten file takes effect on the next
    // lookup.
    std::ofstream(older + "/QARNSL.INI") << "[Default]\nKICKPRG=/bin/true\n";
    ASSERT_TRUE(FindKickProgram(command));
    EXPECT_EQ(command.ToUtf8(), "/bin/true");
}

}  // namespace
