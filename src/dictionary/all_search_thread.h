// AllSearchThread: the worker that runs the record walk of one search
// cursor on a thread of its own, one step at a time, so that a search over
// a group proceeds in all its dictionaries at once while the GUI thread only
// collects finished hits.
//
// Protocol: Start makes the thread (once) and starts the first step. Each
// step is started by the `go` signal and answered through `state` and the
// `ready` signal (counting at most one finished step). Fetch, called by the
// GUI thread without waiting, hands over a finished step's hit and starts
// the next step; while a step runs it answers -4 or -5. A step that answers
// -1 (error) or -2 (end) ends the worker; the next Start makes a new thread.
//
// States: -2 before the first start, -4 while starting, -5 while a step
// runs, else the last step's answer (1 hit, 0 block ended without a hit,
// -1 error, -2 end).
//
// Ownership: owned by its cursor (AllSearchParam::worker); owns the hit
// buffers. The cursor and the dictionary outlive the worker.
// Threads: the worker thread touches the cursor, the dictionary (under its
// reader lock) and the hit buffers only while a step runs; the GUI thread
// copies the hit only between steps, so the hit needs no lock of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/strings.h"

class AllSearchParam;
class IndexData;
class Japa;

class AllSearchThread {
public:
    static constexpr int kBeforeStart = -2;
    static constexpr int kStarting = -4;
    static constexpr int kStepRunning = -5;

    AllSearchThread(AllSearchParam* cursor, IndexData* dic);
    // Stops the worker and waits for the step it may be in.
    ~AllSearchThread();
    AllSearchThread(const AllSearchThread&) = delete;
    AllSearchThread& operator=(const AllSearchThread&) = delete;

    // Sets the direction of the coming steps (next hit or previous hit) and
    // makes and starts the thread unless it runs; false when it cannot be
    // made.
    bool Start(bool forward);
    // -1 / -2: the worker has ended (its thread is joined). 0 / 1: a step
    // finished (with 1 its hit is copied into out_key and, when given,
    // out_entry) and the next step is started. Else a step still runs.
    int Fetch(__tnstrbufA* out_key, Japa* out_entry);
    // Takes a finished step's signal within `ms` milliseconds.
    bool WaitReady(int ms);
    // Asks the worker to end; with `wait` until it has (a running step is
    // finished first).
    void Stop(bool wait);

    int State() const { return state_.load(); }
    bool Finished() const { return finished_.load(); }

private:
    void Run();
    void SignalGo();
    void Join();

    AllSearchParam* cursor_;
    IndexData* dic_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable signal_;
    bool go_ = false;     // auto-reset: one signal starts one step
    bool ready_ = false;  // at most one finished step is counted
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{true};
    std::atomic<int> state_{kBeforeStart};
    std::atomic<bool> forward_{true};
    std::unique_ptr<__tnstrbufA> hit_key_;
    std::unique_ptr<Japa> hit_entry_;
};
