/*
 * Checks the thread base class and the locks built for it. Small worker classes override Execute
 * to poll the stop flag, throw, return at once or ignore the flag, and the tests watch how
 * starting, stopping and deleting behave. A thread is created suspended and runs only after
 * Resume; the owner then stops it or waits for it. Trace messages are captured where a failure is
 * reported only there. The lock tests use a second thread, because the owning thread may enter
 * again.
 */
#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "foundation/dic_access_lock.h"
#include "foundation/trace_capture.h"
#include "platform/event_wait.h"

namespace {

using namespace std::chrono_literals;

// Polls the stop flag, as every worker must; counts its loops.
class PollingThread : public tnthread {
public:
    explicit PollingThread(int result = 7) : result_(result) {}
    // Stops the thread here, not only in the base class: Execute uses loops and result_, which are
    // already gone when the base destructor runs.
    ~PollingThread() override { StopAndWait(); }
    std::atomic<int> loops{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++loops;
            std::this_thread::sleep_for(1ms);
        }
        // Set after the loop, so the expected exit code also proves that Execute left by way of
        // the stop flag.
        return_value = result_;
    }

private:
    int result_;
};

TEST(Tnthread, SuspendedThreadIsDeletedWithoutWaiting) {
    auto* t = new PollingThread;
    EXPECT_TRUE(t->Suspended());
    auto start = std::chrono::steady_clock::now();
    // Execute has never started, so there is nothing to wait for; the time limit would expose a
    // wait for the stop timeout.
    delete t;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(Tnthread, DeletingARunningThreadStopsItAndKeepsItsResult) {
    PollingThread t(42);
    ASSERT_TRUE(t.Resume());
    EXPECT_FALSE(t.Resume());
    while (t.loops.load() < 3) std::this_thread::sleep_for(1ms);
    // Three loops have been counted by now, so the thread is certainly inside Execute when it is
    // told to stop.
    EXPECT_FALSE(t.Finished());
    EXPECT_TRUE(t.StopAndWait());
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.ExitCode(), 42);
    EXPECT_NE(t.ThreadId(), 0u);
}

class ThrowingThread : public tnthread {
protected:
    void Execute() override {
        // Set before the throw, and it must survive as the exit code. The exception itself has to
        // be caught by the caller of Execute, since one that leaves a thread ends the process.
        return_value = 5;
        throw std::runtime_error("boom");
    }
};

TEST(Tnthread, AnEscapingExceptionIsTracedAndTheThreadStillEnds) {
    TraceCapture traces;
    ThrowingThread t;
    ASSERT_TRUE(t.Resume());
    EXPECT_TRUE(t.WaitFor(5000));
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.ExitCode(), 5);
    EXPECT_EQ(traces.CountContaining("tnthread Exception!! ThreadId=" + std::to_string(t.ThreadId())), 1);
}

// Kept outside the object, because the object no longer exists when the test looks.
std::atomic<int> g_self_deleted{0};

class SelfFreeingThread : public tnthread {
public:
    ~SelfFreeingThread() override { ++g_self_deleted; }

protected:
    void Execute() override {}
};

TEST(Tnthread, FreeOnTerminateDeletesItself) {
    g_self_deleted = 0;
    auto* t = new SelfFreeingThread;
    // Set before Resume, as Execute returns at once. After Resume the pointer must not be used
    // again: the object may already be deleted.
    t->SetFreeOnTerminate(true);
    ASSERT_TRUE(t->Resume());
    PollUntil([] { return g_self_deleted.load() != 0; });
    EXPECT_EQ(g_self_deleted.load(), 1);
}

// Ignores the stop flag until released: the owner's wait must be bounded.
class StubbornThread : public tnthread {
public:
    std::atomic<bool> release{false};

protected:
    void Execute() override {
        while (!release.load()) std::this_thread::sleep_for(1ms);
    }
};

TEST(Tnthread, StopWaitIsBoundedAndTraced) {
    TraceCapture traces;
    StubbornThread t;
    t.SetStopTimeout(1200);
    ASSERT_TRUE(t.Resume());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.StopAndWait());
    auto waited = std::chrono::steady_clock::now() - start;
    // The limits leave room for timer inaccuracy below 1200 ms and for a busy machine above it.
    EXPECT_GE(waited, 1100ms);
    EXPECT_LT(waited, 4000ms);
    EXPECT_EQ(traces.CountContaining("did not stop within 1200 ms"), 1);
    EXPECT_EQ(traces.CountContaining("waiting for thread"), 1);
    t.release = true;  // let it end, so the destructor can join it
    EXPECT_TRUE(t.WaitFor(5000));
}

TEST(TMutex, IsReentrantAndExcludesOtherThreads) {
    TMutex m;
    int shared = 0;
    {
        TAutoLock outer(m);
        TAutoLock inner(&m);  // the same thread enters again
        // The attempt has to come from another thread, since the owner would be let in again. It
        // fails, so there is nothing to unlock.
        std::thread other([&] { EXPECT_FALSE(m.TryLock()); });
        other.join();
        shared = 1;
    }
    // Both guards are gone here, so another thread can take the mutex; join makes its increment
    // visible to the check below.
    std::thread other([&] {
        TAutoLock hold(m);
        ++shared;
    });
    other.join();
    EXPECT_EQ(shared, 2);
}

TEST(DicAccessLock, IsReentrantAndProcessWide) {
    // Two locks need two unlocks. After the first UnlockDicAccess the other thread must still be
    // kept out.
    LockDicAccess();
    LockDicAccess();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        DicAccessLock hold;
        entered = true;
    });
    // Gives the other thread time to reach the lock, which it takes through the guard class
    // instead of the free functions; both must use the same lock.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(entered.load());
    UnlockDicAccess();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(entered.load());
    UnlockDicAccess();
    other.join();
    EXPECT_TRUE(entered.load());
}

}  // namespace
