// tnthread: the base of the program's own worker threads; TMutex and
// TAutoLock: a re-entrant critical section and its scope guard.
//
// A tnthread is made "suspended": nothing runs until the subclass has set
// its fields and calls Resume(), which starts a std::thread running
// Execute(). Execute polls Terminated() and returns when it is set; its
// result is the return value. The owner either deletes the object (which
// asks the thread to stop and waits for it, within a bound) or sets free on
// terminate before Resume(), after which the thread deletes the object
// itself once Execute has returned and the owner must not delete it.
//
// Deleting a running thread: the base destructor runs after the subclass's
// members are gone, so a subclass whose Execute uses its own members calls
// StopAndWait() in its own destructor. The wait is bounded (StopTimeout(),
// 10 s by default) and traced every second; a thread that still runs at the
// end of the bound is left running (detached) with a trace, rather than
// hanging its owner for ever.
//
// Threads: the flags are atomics; Terminate() may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class tnthread {
public:
    static constexpr int kDefaultStopTimeoutMs = 10000;

    tnthread() = default;
    virtual ~tnthread();
    tnthread(const tnthread&) = delete;
    tnthread& operator=(const tnthread&) = delete;

    // Starts the thread; false when it was already started or cannot be made.
    bool Resume();
    // Asks Execute to return (a one-way switch).
    void Terminate() { terminate_requested.store(true); }
    bool Terminated() const { return terminate_requested.load(); }
    bool Suspended() const { return suspended.load(); }
    bool Finished() const { return finished.load(); }
    // The thread's result once finished (0 until Execute sets another).
    int32_t ExitCode() const { return return_value.load(); }
    // The system thread id, 0 before the thread runs.
    unsigned ThreadId() const { return thread_id.load(); }
    // Must be set before Resume().
    void SetFreeOnTerminate(bool value) { free_on_terminate.store(value); }
    // For a thread already running: it deletes itself once Execute has
    // returned. False when it has finished already; the caller then deletes
    // the object (at once, without waiting).
    bool FreeOnFinish();
    int StopTimeout() const { return stop_timeout_ms; }
    void SetStopTimeout(int ms) { stop_timeout_ms = ms; }

    // Waits up to `timeout_ms` (negative: without limit) for Execute to
    // return; true when it has (or the thread never started).
    bool WaitFor(int timeout_ms);
    // Terminate, then wait within StopTimeout(); true when the thread ended.
    bool StopAndWait();

protected:
    virtual void Execute() = 0;

    std::atomic<int32_t> return_value{0};
    std::atomic<bool> suspended{true};
    std::atomic<bool> terminate_requested{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> free_on_terminate{false};

private:
    static void ThreadRoutine(tnthread* self);

    std::thread handle;
    std::atomic<unsigned> thread_id{0};
    std::mutex state_mutex;
    std::condition_variable finished_signal;
    int stop_timeout_ms = kDefaultStopTimeoutMs;
    bool stopped_waiting = false;  // the bound ran out once; do not wait again
};

// A re-entrant critical section.
class TMutex {
public:
    TMutex() = default;
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    bool TryLock() { return mutex_.try_lock(); }
    std::recursive_mutex& Native() { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

// Holds a TMutex for the life of the scope.
class TAutoLock {
public:
    explicit TAutoLock(TMutex* mutex) : mutex_(mutex) { mutex_->Lock(); }
    explicit TAutoLock(TMutex& mutex) : TAutoLock(&mutex) {}
    ~TAutoLock() { mutex_->Unlock(); }
    TAutoLock(const TAutoLock&) = delete;
    TAutoLock& operator=(const TAutoLock&) = delete;

private:
    TMutex* mutex_;
};

// The system id of the calling thread (as traces show it).
unsigned CurrentThreadId();
