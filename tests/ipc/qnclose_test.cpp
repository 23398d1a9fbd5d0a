// The quit program's run against a fake main window in another process;
// the test answers its question.
#include <gtest/gtest.h>

#include <chrono>

#include "ipc/companion.h"
#include "ipc/qnclose_run.h"
#include "platform/temp_home.h"

namespace {

// Runs fake_main with a log of its own. The old log is removed because fake_main appends, and the
// variable is set before the start because the child takes its environment then.
struct Fake {
    explicit Fake(const std::string& name, std::vector<std::string> args) : log(TempHome::Root() + "/" + name) {
        std::remove(log.c_str());
        setenv("FAKE_MAIN_LOG", log.c_str(), 1);
        args.insert(args.begin(), BinProgram("fake_main"));
        started = process.Start(args) && process.WaitFor("ready");
    }
    // Asks for no lines and no waiting, so it counts what the log holds now.
    size_t Count(const std::string& prefix) { return WaitForLog(log, prefix, 0, 0).size(); }
    std::string log;
    ChildProcess process;
    bool started = false;
};

TEST(QnClose, NoApplicationEndsAtOnceWithoutAsking) {
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // The comma expression counts the question and then answers OK.
    EXPECT_EQ(RunQnClose([&] { return ++asked, true; }), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(QnClose, AnApplicationThatClosesSoonIsNotAskedAbout) {
    // The window closes 300 ms after being told to, which must still be soon enough to avoid the
    // question.
    Fake fake("qnclose-closes.log", {"--close-delay-ms", "300"});
    ASSERT_TRUE(fake.started);
    int asked = 0;
    EXPECT_EQ(RunQnClose([&] { return ++asked, true; }), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fake.Count("close"), 1u);
}

TEST(QnClose, AnApplicationIgnoringBothIsAskedAboutAfterEachOk) {
    Fake fake("qnclose-ignores.log", {"--ignore-close"});
    ASSERT_TRUE(fake.started);
    int asked = 0;
    // OK twice, then Cancel: three questions, each after a new exit command.
    EXPECT_EQ(RunQnClose([&] { return ++asked < 3; }), 0);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(fake.Count("close"), 1u);
    // The space ends the number, so that codes such as 80 would not count.
    EXPECT_EQ(fake.Count("code=8 "), 3u);
}

TEST(QnClose, AWindowAnsweringTheProbeWithTwoIsNotTheApplication) {
    Fake fake("qnclose-two.log", {"--probe", "2", "--ignore-close"});
    ASSERT_TRUE(fake.started);
    int asked = 0;
    EXPECT_EQ(RunQnClose([&] { return ++asked, true; }), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fake.Count("close"), 0u);
}

}  // namespace
