// qarn-relay as the browser runs it: framed messages on its standard
// input, the commands arriving at a fake main window in another process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>

#include "ipc/companion.h"
#include "platform/temp_home.h"

namespace {



// The relay copied into a folder of its own (with `with_qarnu`, the fake
// main window beside it as "qarnu"), so that it never starts the real one.
std::string RelayFolder(const std::string& name, bool with_qarnu) {
    std::string dir = FreshFolder(name);
    namespace fs = std::filesystem;
    // copy_file throws when the target exists, so the folder must start out without these files.
    fs::copy_file(BinProgram("qarn-relay"), dir + "/qarn-relay");
    if (with_qarnu) fs::copy_file(BinProgram("fake_main"), dir + "/qarnu");
    return dir;
}

// Runs fake_main with a log of its own and reads back what it took. The log path reaches the child
// through the environment, so it is set before the start.
class FakeMain {
public:
    explicit FakeMain(const std::string& log, std::vector<std::string> args = {}) : log_(log) {
        std::remove(log.c_str());
        setenv("FAKE_MAIN_LOG", log.c_str(), 1);
        args.insert(args.begin(), BinProgram("fake_main"));
        started_ = process_.Start(args) && process_.WaitFor("ready");
    }
    bool started() const { return started_; }
    // The commands it took, without the probes.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        // The space after the number matters: without it "code=1" would also drop 129. The "pid="
        // and "close" lines fail the first test.
        for (const std::string& l : ReadLogLines(log_))
            if (l.rfind("code=", 0) == 0 && l.rfind("code=1 ", 0) != 0 && l.rfind("code=128 ", 0) != 0) out.push_back(l);
        return out;
    }
    // Commands() still works afterwards, since it reads the log file and not the process.
    void Kill() { process_.Kill(); }

private:
    std::string log_;
    ChildProcess process_;
    bool started_ = false;
};

// Closes the input of each table case. Its line at the end of the log shows that the relay read
// past everything before it. The size counts two bytes a unit and the NUL: "END" gives (3 + 1) * 2
// = 8.
const std::string kEnd = Framed("\"p:Dictionary,SetUrl,END\"");
const std::string kEndLine = "code=263 cb=8 text=END";

struct RelayCase {
    const char* name;
    std::string input;
    std::vector<std::string> commands;  // before the closing END
};

class RelayInputs : public ::testing::TestWithParam<RelayCase> {};

TEST_P(RelayInputs, SendsTheCommandsOfTheMessages) {
    // Static, so the folder is made once, by the first case, and shared by the others.
    static const std::string folder = RelayFolder("relay-table", false);
    FakeMain fake(TempHome::Root() + "/fake-table.log");
    ASSERT_TRUE(fake.started());
    PipedProgram relay;
    ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
    ASSERT_TRUE(relay.Write(GetParam().input + kEnd));
    // The relay reads until its input ends, so the input must be closed before waiting for the
    // exit.
    relay.CloseInput();
    EXPECT_EQ(relay.WaitExit(), 0);
    std::vector<std::string> expected = GetParam().commands;
    expected.push_back(kEndLine);
    EXPECT_EQ(fake.Commands(), expected);
    EXPECT_EQ(relay.Output(), "") << "the relay writes nothing to the browser";
}

// Sizes count UTF-16 bytes with the NUL: "apple" is (5 + 1) * 2 = 12. Only the first two commas
// separate, so later ones stay in the text, and Close drops its text altogether. Messages that
// give no command are passed over, and the one after them must still be read from its proper
// start, even after 2 MiB of dropped data.
INSTANTIATE_TEST_SUITE_P(
    Messages, RelayInputs,
    ::testing::Values(
        RelayCase{"SetUrl", Framed("\"p:Dictionary,SetUrl,https://a.example/p?q=1,2\""),
                  {"code=263 cb=52 text=https://a.example/p?q=1,2"}},
        RelayCase{"PopupSearch3", Framed("\"p:Dictionary,PopupSearch3,apple\""), {"code=258 cb=12 text=apple"}},
        RelayCase{"Close", Framed("\"p:Dictionary,Close,whatever\""), {"code=129 cb=0 text="}},
        RelayCase{"InputWord3", Framed("\"p:Simulate,InputWord3,4,the cat\""), {"code=291 cb=20 text=4,the cat"}},
        RelayCase{"NonAscii", Framed("\"p:Dictionary,PopupSearch3,日本語\""), {"code=258 cb=8 text=日本語"}},
        RelayCase{"JsonEscapes", Framed(R"("p:Dictionary,PopupSearch3,say \"hi\" \u00e9\\")"),
                  {"code=258 cb=24 text=say \"hi\" é\\"}},
        RelayCase{"NotJsonAsItStands", Framed("p:Dictionary,SetUrl,raw"), {"code=263 cb=8 text=raw"}},
        RelayCase{"PipeWordsAndPrefixes",
                  Framed("\"open_pipe\"") + Framed("\"close_pipe\"") + Framed("\"open\"") + Framed("\"clo\""),
                  {}},
        RelayCase{"QuoteAlone", Framed("\"") + Framed("\"p:Dictionary,PopupSearch3,x\""), {"code=258 cb=4 text=x"}},
        RelayCase{"UnknownCommands", Framed("\"p:Dictionary,Open,x\"") + Framed("\"r:Dictionary,SetUrl,x\""), {}},
        RelayCase{"OversizedIsDroppedInStep",
                  Framed(std::string(2u << 20, 'x')) + Framed("\"p:Dictionary,PopupSearch3,after\""),
                  {"code=258 cb=12 text=after"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, AnEmptyMessageOrTheEndOfInputEndsIt) {
    const std::string folder = RelayFolder("relay-end", false);
    FakeMain fake(TempHome::Root() + "/fake-end.log");
    ASSERT_TRUE(fake.started());
    // The first input has a length of zero before kEnd, so END must not arrive. The second stops
    // two bytes into a four-byte length. Both strings are built with an explicit size, as they
    // contain NULs.
    for (const std::string& input : {Framed("\"p:Dictionary,PopupSearch3,a\"") + std::string(4, '\0') + kEnd,
                                     Framed("\"p:Dictionary,PopupSearch3,a\"") + std::string("\x05\x00", 2)}) {
        PipedProgram relay;
        ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
        ASSERT_TRUE(relay.Write(input));
        relay.CloseInput();
        EXPECT_EQ(relay.WaitExit(), 0);
    }
    // One line from each run, and no END.
    EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"code=258 cb=4 text=a", "code=258 cb=4 text=a"}));
}

// VmHWM is the process's peak resident memory in kB. atol skips the blanks after the six
// characters of the label and stops at the unit. The result is -1 when the line is missing, as it
// is once the process has ended.
long PeakKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(Relay, AHugeLengthOnAShortStreamNeitherAllocatesNorHangs) {
    const std::string folder = RelayFolder("relay-huge", false);
    FakeMain fake(TempHome::Root() + "/fake-huge.log");
    ASSERT_TRUE(fake.started());
    PipedProgram relay;
    ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
    // Read low byte first, the length is 0x80000000, which is 2 GiB, but only 3 MiB follow.
    ASSERT_TRUE(relay.Write(std::string("\x00\x00\x00\x80", 4) + std::string(3u << 20, 'y')));
    // Measured before the input is closed, while the relay still runs. A pipe holds far less than
    // 3 MiB by default, so the relay has taken in most of the data by now.
    const long peak = PeakKilobytes(relay.Pid());
    relay.CloseInput();
    EXPECT_EQ(relay.WaitExit(), 0);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 32 * 1024) << "kB at the peak";
    EXPECT_TRUE(fake.Commands().empty());
}

TEST(Relay, WithoutAnApplicationItStartsTheOneBesideIt) {
    const std::string log = TempHome::Root() + "/fake-started.log";
    std::remove(log.c_str());
    setenv("FAKE_MAIN_LOG", log.c_str(), 1);
    // The relay inherits this and hands it on to the program it starts, which gets no arguments.
    setenv("FAKE_MAIN_BUSY", "3", 1);
    const std::string folder = RelayFolder("relay-start", true);
    PipedProgram relay;
    ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
    // The relay has its copy already, and the fakes of later tests must not inherit it.
    unsetenv("FAKE_MAIN_BUSY");
    ASSERT_TRUE(relay.Write(Framed("\"p:Dictionary,PopupSearch3,first\"")));
    relay.CloseInput();
    EXPECT_EQ(relay.WaitExit(), 0);
    std::vector<std::string> pid = WaitForLog(log, "pid=", 1);
    ASSERT_EQ(pid.size(), 1u);
    // The application was started by the relay and not by this test, so its pid comes from its
    // log, after the four characters of "pid=".
    kill(std::atoi(pid[0].c_str() + 4), SIGTERM);
    // Three "not ready" answers, the fourth ready, and only then the command.
    std::vector<std::string> lines;
    for (const std::string& l : ReadLogLines(log))
        if (l.rfind("code=128 ", 0) == 0 || l.rfind("code=258 ", 0) == 0) lines.push_back(l.substr(0, 9));
    EXPECT_EQ(lines, (std::vector<std::string>{"code=128 ", "code=128 ", "code=128 ", "code=128 ", "code=258 "}));
}

// No window is open and no "qarnu" lies beside the relay. It fails although no message was sent,
// so it looks for the application without waiting for one.
TEST(Relay, ExitsWithOneWhenTheApplicationCannotStart) {
    const std::string folder = RelayFolder("relay-none", false);
    PipedProgram relay;
    ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
    relay.CloseInput();
    EXPECT_EQ(relay.WaitExit(), 1);
}

TEST(Relay, FindsARestartedWindowForLaterCommands) {
    const std::string folder = RelayFolder("relay-restart", false);
    auto first = std::make_unique<FakeMain>(TempHome::Root() + "/fake-first.log");
    ASSERT_TRUE(first->started());
    PipedProgram relay;
    ASSERT_TRUE(relay.Start({folder + "/qarn-relay"}));
    ASSERT_TRUE(relay.Write(Framed("\"p:Dictionary,PopupSearch3,one\"")));
    // The first window must have taken its command before it is killed, or the command could be
    // lost or reach the second.
    ASSERT_EQ(WaitForLog(TempHome::Root() + "/fake-first.log", "code=258", 1).size(), 1u);
    first->Kill();
    FakeMain second(TempHome::Root() + "/fake-second.log");
    ASSERT_TRUE(second.started());
    // Sent only once the second window listens, to a relay that has been running since before the
    // first one was killed.
    ASSERT_TRUE(relay.Write(Framed("\"p:Dictionary,PopupSearch3,two\"")));
    relay.CloseInput();
    EXPECT_EQ(relay.WaitExit(), 0);
    EXPECT_EQ(first->Commands(), (std::vector<std::string>{"code=258 cb=8 text=one"}));
    EXPECT_EQ(second.Commands(), (std::vector<std::string>{"code=258 cb=8 text=two"}));
}

}  // namespace
