/*
 * Exercises a ring of stamped records, the trace and debug log files, the texts sent to a debug
 * monitor, and the assertion box. The log tests share a fixture that points the logs at a test
 * folder and takes process-wide hooks out again. They open a log, write lines, close it and only
 * then read the file, since lines are queued and must all be on disk once the close returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug_monitor.h"
#include "foundation/debug_trace.h"
#include "foundation/log_ring.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/test_folder.h"

namespace {

// A record takes its text plus 6 bytes, so four texts of 10 bytes fill 4 * 16 = 64 exactly. A
// refused Push must leave the stored records as they were, which the pops then check. Size 0
// selects 8192.
TEST(LogRing, AcceptsUntilFullAndKeepsOrder) {
    LogRing ring(64);
    const std::string text(10, 'a');
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.Push(i, text.data(), text.size())) << i;
    EXPECT_EQ(ring.Used(), 64u);
    EXPECT_FALSE(ring.Push(9, "b", 1));  // fewer than 1 + 6 bytes free
    uint32_t stamp;
    std::string out;
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(ring.Pop(&stamp, &out));
        EXPECT_EQ(stamp, i);
        EXPECT_EQ(out, text);
    }
    EXPECT_FALSE(ring.Pop(&stamp, &out));
    EXPECT_EQ(LogRing(0).Size(), 8192u);
}

// Three records of 16 bytes bring the write position to 48. The two pops must come first: with 16
// bytes free the 26-byte record would be refused. It then takes 16 bytes up to the end and 10 from
// the start.
TEST(LogRing, RecordAcrossTheEndComesBackWhole) {
    LogRing ring(64);
    std::string out;
    uint32_t stamp;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ring.Push(i, "0123456789", 10));
    ASSERT_TRUE(ring.Pop(&stamp, &out));
    ASSERT_TRUE(ring.Pop(&stamp, &out));
    // Write position 48: this record of 26 bytes wraps to the start.
    const std::string wrapped = "ABCDEFGHIJKLMNOPQRST";
    ASSERT_TRUE(ring.Push(0x01020304, wrapped.data(), wrapped.size()));
    ASSERT_TRUE(ring.Pop(&stamp, &out));
    EXPECT_EQ(out, "0123456789");
    ASSERT_TRUE(ring.Pop(&stamp, &out));
    EXPECT_EQ(stamp, 0x01020304u);
    EXPECT_EQ(out, wrapped);
    EXPECT_TRUE(ring.Empty());
}

std::atomic<int64_t> g_fake_ms{0};
int64_t FakeClock() { return g_fake_ms.load(); }

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.UseAsRuntimeFolder();
        g_fake_ms = 0;
    }
    // Also runs after tests that closed their logs themselves, so closing a closed log has to
    // work. The clock and the monitor hook would otherwise reach into the next test.
    void TearDown() override {
        CloseTraceLog();
        CloseDebugLog();
        SetLogClock(nullptr);
        SetDebugMonitorHook({});
    }
    std::string Read(const char* name) { return dir_.ReadFile(std::string("qarn/") + name); }

    TestFolder dir_;
};

TEST_F(LogFileTest, LineCarriesTheTimeSinceOpenAndEndsInCrLf) {
    SetLogClock(&FakeClock);
    g_fake_ms = 10000;
    ASSERT_TRUE(OpenTraceLog("qarn_tlog.txt", kLogRingSize, false));
    g_fake_ms = 11500;
    // 11500 - 10000 = 1500 ms gives 1.500, padded to 7 places before the point; with 3 decimals
    // and the colon the prefix is 12 bytes. %ws takes UTF-16 text, which lands in the file as
    // UTF-8.
    TraceLogPrintf("hello %d %ws", 5, u"\u65E5");
    g_fake_ms = 10000 + 1234567890;
    TraceLogWrite("late");
    CloseTraceLog();
    EXPECT_EQ(Read("qarn_tlog.txt"), "      1.500:hello 5 \xE6\x97\xA5\r\n1234567.890:late\r\n");
    struct stat st;
    ASSERT_EQ(stat((dir_ / "qarn/qarn_tlog.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, LinesQueuedBeforeCloseAreAllWritten) {
    ASSERT_TRUE(OpenDebugLog("qarn_nlog.txt", kLogRingSize, true));
    // Four writers racing the close; the ring is large enough for all lines.
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < 200; ++i) DebugLogPrintf("w%d line %03d", w, i);
        });
    for (auto& t : writers) t.join();
    // The writers have been joined, so all 4 * 200 lines are handed over by now and the close must
    // write whatever is still queued.
    CloseDebugLog();
    std::string text = Read("qarn_nlog.txt");
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 800u);
    EXPECT_NE(text.find("w3 line 199\r\n"), std::string::npos);
    EXPECT_NE(text.find("w0 line 000\r\n"), std::string::npos);
}

TEST_F(LogFileTest, AppendKeepsTraceStartsEmpty) {
    dir_.WriteFile("qarn/qarn_nlog.txt", "old\r\n");
    dir_.WriteFile("qarn/qarn_tlog.txt", "old\r\n");
    ASSERT_TRUE(OpenDebugLog("qarn_nlog.txt", kLogRingSize, true));
    ASSERT_TRUE(OpenTraceLog("qarn_tlog.txt", kLogRingSize, false));
    // A second open keeps the log as it is (it would otherwise empty it).
    ASSERT_TRUE(OpenDebugLog("qarn_nlog.txt", 0, false));
    DebugLogWrite("new");
    TraceLogWrite("new");
    CloseDebugLog();
    CloseTraceLog();
    std::string nlog = Read("qarn_nlog.txt");
    EXPECT_TRUE(nlog.starts_with("old\r\n")) << nlog;
    EXPECT_TRUE(nlog.ends_with(":new\r\n")) << nlog;
    EXPECT_EQ(Read("qarn_tlog.txt").substr(12), "new\r\n");
}

TEST_F(LogFileTest, DeveloperTracesGoToTheTraceLog) {
    ASSERT_TRUE(OpenTraceLog("qarn_tlog.txt", kLogRingSize, false));
    RouteDebugTraceToLog();
    DebugTrace("worker %d did not stop", 3);
    // The fixture does not reset the trace sink, so the test takes it out itself, before closing
    // the log it feeds.
    SetDebugTraceSink(nullptr);
    CloseTraceLog();
    EXPECT_TRUE(Read("qarn_tlog.txt").ends_with(":worker 3 did not stop\r\n"));
}

TEST_F(LogFileTest, ClosedLogsIgnoreLinesAndLongLinesAreCut) {
    TraceLogPrintf("nobody listens %d", 1);
    EXPECT_FALSE(IsTraceLogOpen());
    ASSERT_TRUE(OpenTraceLog("qarn_tlog.txt", 0, false));
    EXPECT_TRUE(IsTraceLogOpen());
    TraceLogWrite(std::string(3000, 'x').c_str());
    // 1023 bytes and a three-byte character: the cut falls before it.
    TraceLogWrite((std::string(1023, 'y') + "\xE6\x97\xA5").c_str());
    CloseTraceLog();
    EXPECT_FALSE(IsTraceLogOpen());
    TraceLogWrite("after close");
    std::string text = Read("qarn_tlog.txt");
    // Each line counts 12 prefix bytes, its text and CR LF. The first text is cut to kLogLineMax,
    // the second to 1023 to keep the character whole; the lines sent before the open and after the
    // close add nothing.
    EXPECT_EQ(text.size(), (12 + kLogLineMax + 2) + (12 + 1023 + 2));
}

TEST_F(LogFileTest, OpenFailsWithoutAUsableFolder) {
    TestFolder other;
    other.WriteFile("qarn", "a file where the folder should be");
    other.WriteFile("qarn-" + std::to_string(getuid()), "and where the fallback should be");
    other.UseAsRuntimeFolder();
    const char* old_tmp = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv; old_tmp later
    // tells only whether the variable was set.
    std::string saved = old_tmp ? old_tmp : "";
    setenv("TMPDIR", other.Path().c_str(), 1);
    EXPECT_FALSE(OpenTraceLog("qarn_tlog.txt", kLogRingSize, false));
    TraceLogWrite("dropped");
    EXPECT_FALSE(IsTraceLogOpen());
    if (old_tmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

struct MonitorRecord {
    std::vector<std::pair<unsigned, std::string>> sent;
};
MonitorRecord g_monitor;
bool FindMonitor() { return true; }
void SendMonitor(unsigned kind, const void* data, size_t bytes) {
    g_monitor.sent.emplace_back(kind, std::string(static_cast<const char*>(data), bytes));
}

TEST_F(LogFileTest, MonitorGetsTextsOnlyWhenOneIsFound) {
    g_monitor.sent.clear();
    DbgPrintf("unseen %d", 1);
    EXPECT_FALSE(DbgFindMonitor());
    SetDebugMonitorHook({&FindMonitor, &SendMonitor});
    DbgInit(nullptr);
    EXPECT_TRUE(DbgFindMonitor());
    DbgPrintf("id error:%x", 0x30000008);
    DbgPrintfW(u"w%d", 7);
    DebugLogMonPrintf("not while the log is closed");
    ASSERT_TRUE(OpenDebugLog("qarn_nlog.txt", 0, false));
    DebugLogMonPrintf("both %s", "ways");
    CloseDebugLog();
    // The text sent before the hook was set is dropped, and so is the one sent while the log was
    // closed: DebugLogMonPrintf needs an open log even to reach the monitor.
    ASSERT_EQ(g_monitor.sent.size(), 3u);
    EXPECT_EQ(g_monitor.sent[0], std::make_pair(kDbgText8, std::string("id error:30000008")));
    // UTF-16 goes out as raw bytes, low byte first. In the literal, \000 is one zero byte and 7
    // the digit after it, as an octal escape ends after three digits.
    EXPECT_EQ(g_monitor.sent[1], std::make_pair(kDbgText16, std::string("w\0007\0", 4)));
    EXPECT_EQ(g_monitor.sent[2], std::make_pair(kDbgText8, std::string("both ways")));
    EXPECT_TRUE(Read("qarn_nlog.txt").ends_with(":both ways\r\n"));
}

TEST(AssertionBox, ShowsFormattedTextAndGoesOn) {
    std::vector<std::u16string> shown;
    MessageBoxHook old = SetMessageBoxHook([&](void*, const char16_t* text, const char16_t* caption, unsigned flags) {
        shown.push_back(std::u16string(caption) + u"|" + text);
        EXPECT_EQ(flags, kMbOk);
        return kIdOk;
    });
    ShowAssertionFailure(u"%hs:%hs:%d", "file.cpp", "Func", 42);
    // The hook refers to the local `shown`, so it must be out before a failing ASSERT can leave
    // the test.
    SetMessageBoxHook(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(U8(shown[0].c_str()), "Assertion Failure|file.cpp:Func:42");
    // Without a hook a console program gets the negative answer at once.
    EXPECT_EQ(ShowMessageBox(nullptr, u"t", u"c", kMbYesNo), kIdNo);
    EXPECT_EQ(ShowMessageBox(nullptr, u"t", u"c", kMbOk), kIdOk);
}

}  // namespace
