// The longest-word search of a pop-up search and the worker thread that
// runs it (PrePopupSearchThread).
//
// LongestWordSearch registers the calling thread on every dictionary of the
// group, sets the dictionaries' search option bits, asks the group's
// language processor for the longest word at the position (hits last best)
// and, on every way out (an exception included), puts the option bits back
// and unregisters the thread.
//
// PrePopupSearchThread: one search on a worker thread. A process-wide
// semaphore of count 1 lets one worker at a time search: Start waits for it
// at most `wait_ms` (10,000 ms by default) on the caller's thread, and a
// worker that did not get it runs anyway (logged). The finish callback runs
// on the worker thread once the result and the hits are final; the owner
// then reads them. The destructor waits until the worker is done with it.
//
// The worker is one thread kept from search to search, woken for each: a
// sleeping thread that is woken runs at once, where a new thread queues
// behind the running tasks for a time slice, a millisecond of the pop-up's
// latency on a busy machine. A search that finds the kept thread busy (one
// that ran on after the semaphore's time-out) gets a thread of its own.
//
// Threads: Start, Result and the destructor on the owner's thread; the hit
// list belongs to the worker from Start until Finished() answers true.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class MatchArray;
class MultiQarn;

int LongestWordSearch(MultiQarn* group, const char16_t* text, const char16_t* context, int position,
                      uint32_t search_flags, uint32_t engine_flags, MatchArray* hits);

class PrePopupSearchThread {
public:
    struct Request {
        MultiQarn* group = nullptr;
        std::u16string text;
        std::u16string context;  // empty with has_context false
        bool has_context = false;
        int context_offset = 0;  // start of text in context
        int position = 0;
        uint32_t search_flags = 0;
        uint32_t engine_flags = 0;
        MatchArray* hits = nullptr;
    };

    PrePopupSearchThread() = default;
    ~PrePopupSearchThread();
    PrePopupSearchThread(const PrePopupSearchThread&) = delete;
    PrePopupSearchThread& operator=(const PrePopupSearchThread&) = delete;

    // Waits for the semaphore, then starts the worker.
    void Start(Request request, std::function<void()> on_finished, int wait_ms = 10000);
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool HeldSemaphore() const { return held_; }
    // Joins the worker; its answer.
    int Result();

    // The function the worker runs (tests put a slow or failing one in);
    // null restores LongestWordSearch.
    using SearchFn = int (*)(MultiQarn*, const char16_t*, const char16_t*, int, uint32_t, uint32_t, MatchArray*);
    static SearchFn SetSearchFunction(SearchFn fn);
    // Takes or gives back the process-wide semaphore (tests hold it to see
    // the time-out).
    static bool AcquireSemaphore(int wait_ms);
    static void ReleaseSemaphore();

private:
    void Run();
    // The kept thread's last step with this object.
    void Done();

    Request request_;
    std::function<void()> on_finished_;
    std::thread thread_;  // a thread of its own, when the kept one was busy
    bool kept_ = false;
    std::mutex done_lock_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::atomic<bool> finished_{false};
    bool held_ = false;
    int result_ = 0;
};
