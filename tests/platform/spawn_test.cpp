/*
 * Checks how command lines are split and joined, how programs are started, and how .desktop
 * entries become arguments. The splitting tests need no process, while most Spawn tests start
 * small system programs and look at their files, output and process groups. Where no real program
 * should run, a RecordingSpawner collects the requests instead. Tests that wait for a process poll
 * with a limit, so a lost process fails the test and does not hang it.
 */
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop_apps.h"
#include "platform/spawn_recorder.h"
#include "platform/temp_home.h"

namespace {

struct SplitCase {
    const char16_t* line;
    std::vector<std::u16string> args;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, FollowsTheQuotingRules) { EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args); }

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineSplit, ::testing::Values(
    SplitCase{u"", {}},
    SplitCase{u"  \t ", {}},
    SplitCase{u"prog a  b", {u"prog", u"a", u"b"}},
    SplitCase{u"\"/opt/my tool/run\" \"two words\" x", {u"/opt/my tool/run", u"two words", u"x"}},
    SplitCase{u"a\\\\b \\\"q\\\"", {u"a\\\\b", u"\"q\""}},          // backslashes stay unless before a quote
    SplitCase{u"\"a\\\\\" b", {u"a\\", u"b"}},                         // 2n backslashes + quote: n, quote ends
    SplitCase{u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},                  // "" inside quotes is one quote
    SplitCase{u"x\"y z\"w", {u"xy zw"}},
    SplitCase{u"$(rm -rf ~) `id`", {u"$(rm", u"-rf", u"~)", u"`id`"}}));  // no shell reads anything

TEST(CommandLineJoin, SplitsBackIntoTheSameArguments) {
    // The hard case is \\server\x y\, which needs quotes for its space and ends in a backslash.
    // Unless that backslash is doubled, it would turn the closing quote into a literal one and
    // swallow the -d that follows. The empty argument must be written as a pair of quotes or it
    // would vanish.
    const std::vector<std::u16string> args = {u"/opt/my tool/run", u"", u"plain", u"tab\there", u"say \"hi\"",
                                              u"end\\", u"a\\\"b", u"\\\\server\\x y\\", u"-d", u"line\nend"};
    std::u16string line = JoinCommandLine(args);
    EXPECT_EQ(SplitCommandLine(line), args);
    EXPECT_EQ(QuoteCommandLineArgument(u"plain"), u"plain");  // nothing to protect: as it stands
}

std::string WriteRecorderScript(const std::string& dir) {
    std::string script = dir + "/record.sh";
    // Writes the working folder and then one argument per line into a file beside the script.
    // printf is used because echo may treat some arguments as options. The stream is a temporary
    // that closes at the end of this statement; Linux can refuse to run a file still open for
    // writing.
    std::ofstream(script) << "#!/bin/sh\npwd > \"$0.out\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.out\"; done\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

TEST(Spawn, RealStartPassesEachArgumentWholeInTheFolder) {
    std::string dir = FreshFolder("spawn");
    std::string script = WriteRecorderScript(dir);
    SpawnRequest request;
    // If a shell read this argument, touch would create pwned in the working folder, which the
    // last check looks for.
    request.argv = {script, "http://x/$(touch pwned)", "two words", "-x"};
    request.folder = dir;
    auto process = Spawn(request);
    ASSERT_NE(process, nullptr);
    // Starts at -1, so the 0 checked below must have come from Wait.
    int code = -1;
    ASSERT_TRUE(process->Wait(10000, &code));
    EXPECT_EQ(code, 0);
    std::ifstream in(script + ".out");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), dir + "\nhttp://x/$(touch pwned)\ntwo words\n-x\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
}

TEST(Spawn, FailsForMissingProgramsAndFolders) {
    // All three failures have to be known when Spawn returns, as a null result and not as an exit
    // code later: no such program, no such folder for a good program, and no arguments at all.
    SpawnRequest missing;
    missing.argv = {"/nonexistent/program"};
    EXPECT_EQ(Spawn(missing), nullptr);
    SpawnRequest bad_folder;
    bad_folder.argv = {"/bin/true"};
    bad_folder.folder = "/nonexistent/folder";
    EXPECT_EQ(Spawn(bad_folder), nullptr);
    EXPECT_EQ(Spawn(SpawnRequest{}), nullptr);
}

TEST(Spawn, TheChildReadsNothingWritesIntoTheGivenFileAndLeadsItsOwnGroup) {
    std::string dir = FreshFolder("spawn_out");
    const std::string out = dir + "/out.txt";
    // The file must exist before the start, and its old text would become part of the first line
    // if it were not cleared.
    std::ofstream(out) << "old content that must go";
    SpawnRequest request;
    // Field 5 of the stat line is the process group, so the output is the group, the shell's pid
    // and the pid of the sleep in the background. The first two must both equal process->pid(),
    // which makes the child the leader of its group. The final wait keeps the shell alive until
    // the kill.
    request.argv = {"/bin/sh", "-c", "cat; cut -d' ' -f5 /proc/$$/stat; echo $$; sleep 30 & echo $!; wait"};
    request.stdout_path = out;
    auto process = Spawn(request);
    ASSERT_NE(process, nullptr);
    // Standard input is /dev/null (cat ends at once), the output goes into
    // the file, and the child's group is its own.
    std::vector<std::string> lines;
    // Up to 500 rounds of 10 ms, about 5 seconds. The file is read from its start each time, so
    // the lines of the last round are dropped first.
    for (int i = 0; i < 500 && lines.size() < 3; ++i) {
        std::ifstream in(out);
        lines.clear();
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        if (lines.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::to_string(process->pid()));
    EXPECT_EQ(lines[1], std::to_string(process->pid()));
    const int grandchild = std::stoi(lines[2]);
    // Killing the group takes the child's own child too.
    process->KillGroup();
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string s((std::istreambuf_iterator<char>(stat)), {});
        // A killed process may stay as a zombie until its new parent collects it, so state Z after
        // the bracketed name counts as gone, like a missing stat file. The polling ends long
        // before the 30 seconds of sleep, so the process cannot just have finished by itself.
        gone = s.empty() || s.find(") Z") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    // A file that is not there is never made: the start fails.
    request.stdout_path = dir + "/missing.txt";
    EXPECT_EQ(Spawn(request), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing.txt"));
}

TEST(Spawn, StartProgramSplitsOneTextAndGoesThroughTheRecorder) {
    // Must be alive during both calls, so that they are recorded; the programs named below need
    // not exist.
    RecordingSpawner recorder;
    ASSERT_NE(StartProgram(u"\"/opt/a b/tool\" -x \"c d\"", kShowMinimized, u"/tmp", nullptr), nullptr);
    ASSERT_NE(RunProgram(u"viewer file", kShowNormal, nullptr), nullptr);
    auto requests = recorder.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].argv, (std::vector<std::string>{"/opt/a b/tool", "-x", "c d"}));
    EXPECT_EQ(requests[0].folder, "/tmp");
    EXPECT_EQ(requests[0].show, kShowMinimized);
    EXPECT_EQ(requests[0].title, "<Processing...>");
    EXPECT_EQ(requests[1].title, "<Processing...in QARN/W>");
}

TEST(Spawn, RunAndCaptureCollectsOutputAndHonoursTheExitCode) {
    std::string out;
    EXPECT_TRUE(RunAndCapture({"/bin/echo", "hello"}, &out));
    EXPECT_EQ(out, "hello\n");
    // Success needs exit code 0 within the time limit: this one ends with a failure code, and the
    // next is still sleeping when its 100 ms are over.
    EXPECT_FALSE(RunAndCapture({"/bin/false"}, &out));
    EXPECT_FALSE(RunAndCapture({"/bin/sleep", "5"}, &out, 100));
    // Output closed early, the child still running: the time limit holds.
    EXPECT_FALSE(RunAndCapture({"/bin/sh", "-c", "exec >&-; sleep 5"}, &out, 200));
}

TEST(Spawn, ExecutableMeansARegularFileWithAnExecuteBit) {
    std::string dir = FreshFolder("exec");
    std::string plain = dir + "/plain.txt";
    std::ofstream(plain) << "x";
    EXPECT_FALSE(IsExecutableFile(plain));
    // The folder has its search bit set, so testing the execute bit alone would wrongly accept it.
    EXPECT_FALSE(IsExecutableFile(dir));
    ::chmod(plain.c_str(), 0700);
    EXPECT_TRUE(IsExecutableFile(plain));
    EXPECT_EQ(FindProgramInPath("sh").empty(), false);
    EXPECT_EQ(FindProgramInPath("no-such-program-here"), "");
}

TEST(DesktopApps, ExecLineDropsFieldCodesAndKeepsQuotedArguments) {
    std::string dir = FreshFolder("desktop");
    std::string file = dir + "/viewer.desktop";
    // The Exec line of the first group must be passed over, since the one under [Desktop Entry]
    // counts. From that line %U disappears, %% becomes a single percent sign, and the escaped
    // quotes inside the quoted argument become plain ones.
    std::ofstream(file) << "[Desktop Action New]\nExec=wrong\n[Desktop Entry]\nName=V\n"
                           "Exec=\"/opt/my viewer/bin\" --new-window %U \"--title=a \\\"b\\\"\" 100%%\n";
    EXPECT_EQ(DesktopExecArguments(file),
              (std::vector<std::string>{"/opt/my viewer/bin", "--new-window", "--title=a \"b\"", "100%"}));
}

}  // namespace
