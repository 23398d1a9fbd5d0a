/*
 * Runs a longest-word search in the background and hands its answer to the owner. Start takes the
 * process-wide semaphore and passes the job to the kept worker or, when that is busy, to a new
 * thread. Run searches, gives the semaphore back, raises finished_ and calls back. Result waits
 * for done_ with the kept worker and joins a thread of its own.
 */
#include "popup/popup_worker.h"

#include <chrono>
#include <semaphore>

#include "foundation/debug_monitor.h"
#include "foundation/logs.h"
#include "groups/multi_qarn.h"
#include "langproc/match_info.h"

namespace {

std::counting_semaphore<1>& SearchSemaphore() {
    static std::counting_semaphore<1> semaphore(1);
    return semaphore;
}

std::atomic<PrePopupSearchThread::SearchFn> g_search{nullptr};

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Puts the dictionaries' option bits back and unregisters the thread,
// whichever way the search ends.
class WorkerRegistration {
public:
    explicit WorkerRegistration(MultiQarn* group) : group_(group) {}
    // The filter goes back while the thread is still registered; after a failed Up neither step
    // runs.
    ~WorkerRegistration() {
        if (bits_set_) group_->SetLoadFilter(0x3E, kept_);
        if (up_) group_->ThreadDownAll();
    }
    bool Up() { return up_ = group_->ThreadUpAll(); }
    void SetBits(uint32_t bits) {
        kept_ = group_->SetLoadFilter(bits, true);
        bits_set_ = true;
    }

private:
    MultiQarn* group_;
    bool up_ = false;
    bool bits_set_ = false;
    bool kept_ = false;
};

// The worker thread kept between searches. Made on first use and never
// ended (nor destroyed: it may still wait when the program exits).
class KeptWorker {
public:
    // Hands `job` to the kept thread; false when it is busy.
    bool TryRun(std::function<void()> job) {
        std::lock_guard<std::mutex> hold(lock_);
        if (busy_) return false;
        if (!started_) {
            std::thread([this] { Loop(); }).detach();
            started_ = true;
        }
        busy_ = true;
        job_ = std::move(job);
        wake_.notify_one();
        return true;
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return job_ != nullptr; });
            std::function<void()> job = std::move(job_);
            // A moved-from std::function has unspecified content, so without the null the wait
            // could let the same job run again.
            job_ = nullptr;
            hold.unlock();
            job();
            hold.lock();
            // Cleared only after Done has woken the owner, so a search started right after Result
            // may still find the worker busy and get its own thread.
            busy_ = false;
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool busy_ = false;
    bool started_ = false;
};

KeptWorker& Kept() {
    static auto* worker = new KeptWorker;
    return *worker;
}

}  // namespace

int LongestWordSearch(MultiQarn* group, const char16_t* text, const char16_t* context, int position,
                      uint32_t search_flags, uint32_t engine_flags, MatchArray* hits) {
    if (!group || !hits) return 0;
    try {
        // Declared inside the try block, so an exception has already undone the registration when
        // the handler logs it.
        WorkerRegistration registration(group);
        if (!registration.Up()) return 0;
        registration.SetBits((engine_flags & 0x800000) ? 0x0E : 0x1E);
        hits->Clear();
        DbgPrintf("Start SearchLongestWord");
        const int64_t start = NowMs();
        const int result = group->LangProcSearch(text, context, position, search_flags, hits);
        const int64_t took = NowMs() - start;
        if (took > 100) {
            DbgPrintf("Popup: %d %d", static_cast<int>(took), hits->Count());
            TraceLogPrintf("Popup: %d %d", static_cast<int>(took), hits->Count());
        }
        return result;
    } catch (...) {
        TraceLogPrintf("catch the PrePopupSearch exception");
        return 0;
    }
}

PrePopupSearchThread::~PrePopupSearchThread() { Result(); }

PrePopupSearchThread::SearchFn PrePopupSearchThread::SetSearchFunction(SearchFn fn) { return g_search.exchange(fn); }

bool PrePopupSearchThread::AcquireSemaphore(int wait_ms) {
    return SearchSemaphore().try_acquire_for(std::chrono::milliseconds(wait_ms));
}

// A semaphore, unlike a mutex, may be released by another thread: Start takes it on the owner's
// thread and Run gives it back on the worker. Call this only after a successful AcquireSemaphore,
// or the count rises past 1.
void PrePopupSearchThread::ReleaseSemaphore() { SearchSemaphore().release(); }

// One call per object, since done_ and finished_ are not reset. The fields the worker reads are
// set before the job is handed over, because Run reads them without a lock.
void PrePopupSearchThread::Start(Request request, std::function<void()> on_finished, int wait_ms) {
    request_ = std::move(request);
    on_finished_ = std::move(on_finished);
    held_ = AcquireSemaphore(wait_ms);
    if (!held_) DbgPrintf("PrePopupSearchThread::wait_and_resume: timeout");
    kept_ = Kept().TryRun([this] {
        Run();
        Done();
    });
    if (!kept_) thread_ = std::thread([this] { Run(); });
}

void PrePopupSearchThread::Done() {
    // Nothing of this object is touched after the notify: its owner may
    // destroy it at once.
    std::lock_guard<std::mutex> hold(done_lock_);
    done_ = true;
    // With the lock still held, a waiting Result cannot return, and the owner cannot destroy the
    // condition variable, before this call is over.
    done_cv_.notify_all();
}

void PrePopupSearchThread::Run() {
    SearchFn fn = g_search.load();
    if (!fn) fn = &LongestWordSearch;
    const std::u16string* base = request_.has_context ? &request_.context : &request_.text;
    // With context "ab cd" and context_offset 3 the search gets "cd" as text and the whole "ab cd"
    // as context. Both point into request_, which lives until the destructor has waited.
    const char16_t* text = request_.has_context ? request_.context.c_str() + request_.context_offset
                                                : request_.text.c_str();
    result_ = fn(request_.group, text, request_.has_context ? base->c_str() : nullptr, request_.position,
                 request_.search_flags, request_.engine_flags, request_.hits);
    if (held_) ReleaseSemaphore();
    // Pairs with the acquire load in Finished(): an owner that sees true also sees result_ and the
    // hits.
    finished_.store(true, std::memory_order_release);
    // The callback must not call Result() or destroy the object, as both wait for the thread it
    // runs on.
    if (on_finished_) on_finished_();
}

int PrePopupSearchThread::Result() {
    if (kept_) {
        std::unique_lock<std::mutex> hold(done_lock_);
        done_cv_.wait(hold, [this] { return done_; });
    } else if (thread_.joinable()) {
        thread_.join();
    }
    return result_;
}
