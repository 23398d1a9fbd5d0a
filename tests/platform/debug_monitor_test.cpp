// Tracing into the debug monitor program over the window-message layer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/debug_monitor.h"
#include "platform/child_process.h"
#include "platform/winmsg.h"
#include "platform/winmsg_debug_monitor.h"

namespace {

class DebugMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDebugMonitorWindow();
        InstallDebugMonitorHook();
        ASSERT_TRUE(monitor_.Start({BinProgram("qarn-dbgmon")}));
        ASSERT_TRUE(monitor_.WaitFor("ready "));
    }
    void TearDown() override {
        monitor_.Kill();
        SetDebugMonitorHook(DebugMonitorHook{});
        ResetDebugMonitorWindow();
    }
    ChildProcess monitor_;
};

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST_F(DebugMonitorTest, ReceivesEightBitAndUtf16Lines) {
    ASSERT_TRUE(DbgFindMonitor());
    DbgPrintf("EvDicEdit: %d", 3);
    DbgPrintfW(u"%s: %d", u"辞書", 5);
    std::string line;
    ASSERT_TRUE(monitor_.ReadLine(&line));
    EXPECT_EQ(line, "1: EvDicEdit: 3");
    ASSERT_TRUE(monitor_.ReadLine(&line));
    EXPECT_EQ(line, "5: 辞書: 5");
}

TEST_F(DebugMonitorTest, AHungMonitorCostsOneShortWaitAndIsLookedUpAgainLater) {
    ASSERT_TRUE(DbgFindMonitor());
    monitor_.Signal(SIGSTOP);
    auto start = std::chrono::steady_clock::now();
    DbgPrintf("first");
    int64_t first = MsSince(start);
    EXPECT_GE(first, kDebugMonitorTimeoutMs - 10);
    EXPECT_LT(first, kDebugMonitorTimeoutMs + 80);
    // Forgotten: the next lines within the back-off cost nothing.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) DbgPrintf("more %d", i);
    EXPECT_LT(MsSince(start), 20);

    // Once it answers again and the back-off has passed, it is found again.
    monitor_.Signal(SIGCONT);
    std::string line;
    EXPECT_TRUE(monitor_.WaitFor("1: first"));  // delivered late, as the frame was already in
    std::this_thread::sleep_for(std::chrono::milliseconds(kDebugMonitorRetryMs + 50));
    DbgPrintf("back");
    EXPECT_TRUE(monitor_.WaitFor("1: back"));
}
