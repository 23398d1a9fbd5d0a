#include "dictionary/all_search_thread.h"

#include <chrono>
#include <system_error>

#include "dictionary/index_data.h"
#include "dictionary/japa.h"
#include "dictionary/record_cursor.h"

AllSearchThread::AllSearchThread(AllSearchParam* cursor, IndexData* dic) : cursor_(cursor), dic_(dic) {}

AllSearchThread::~AllSearchThread() {
    Stop(false);
    Join();
}

void AllSearchThread::SignalGo() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        go_ = true;
    }
    signal_.notify_all();
}

void AllSearchThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool AllSearchThread::Start(bool forward) {
    forward_.store(forward);
    if (thread_.joinable()) {
        if (!stop_.load() && !finished_.load()) return true;
        Join();  // a worker that ended or was asked to end is not reused
    }
    stop_.store(false);
    finished_.store(false);
    state_.store(kStarting);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        go_ = false;
        ready_ = false;
    }
    try {
        thread_ = std::thread(&AllSearchThread::Run, this);
    } catch (const std::system_error&) {
        finished_.store(true);
        state_.store(kBeforeStart);
        return false;
    }
    state_.store(kStepRunning);
    SignalGo();
    return true;
}

void AllSearchThread::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(mutex_);
            signal_.wait(hold, [this] { return go_; });
            go_ = false;
        }
        if (stop_.load()) break;
        if (!hit_key_) hit_key_ = std::make_unique<__tnstrbufA>();
        if (!hit_entry_) hit_entry_ = std::make_unique<Japa>();
        state_.store(kStepRunning);
        int answer;
        {
            autolock<TReadWriteLockR> reading(dic_->lock());
            answer = forward_.load() ? dic_->NextRecord(hit_key_.get(), hit_entry_.get(), cursor_)
                                     : dic_->PrevRecord(hit_key_.get(), hit_entry_.get(), cursor_);
        }
        {
            // The state and the ready signal change together, so that a
            // Fetch never sees a finished step whose signal is still to come.
            std::lock_guard<std::mutex> hold(mutex_);
            state_.store(answer);
            ready_ = true;
        }
        signal_.notify_all();
        if (answer == -1 || answer == -2) break;
    }
    finished_.store(true);
}

int AllSearchThread::Fetch(__tnstrbufA* out_key, Japa* out_entry) {
    int state;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        state = state_.load();
        if (state == 0 || state == 1) ready_ = false;
    }
    if (state == -1 || state == -2) {
        Join();
        return state;
    }
    if (state != 0 && state != 1) return state;
    // The worker waits for go: the hit is ours to copy.
    if (state == 1) {
        if (out_key) out_key->Set(hit_key_->c_str());
        if (out_entry) out_entry->Assign(*hit_entry_);
    }
    state_.store(kStepRunning);
    SignalGo();
    return state;
}

bool AllSearchThread::WaitReady(int ms) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!signal_.wait_for(hold, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return ready_; })) return false;
    ready_ = false;
    return true;
}

void AllSearchThread::Stop(bool wait) {
    if (!thread_.joinable()) return;
    stop_.store(true);
    SignalGo();
    if (!wait) return;
    while (!finished_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Join();
}
