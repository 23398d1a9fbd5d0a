/*
 * Runs bodies one at a time on a single lasting thread. Start puts sink and body into shared
 * fields under the lock and wakes Loop, which runs the body unlocked and then reports through
 * `done_`. StopLocked raises the flag, interrupts the sink and waits for that report.
 */
#include "web/sink_worker.h"

namespace qarn::web {

SinkWorker::~SinkWorker() {
    std::unique_lock<std::mutex> hold(lock_);
    StopLocked(hold);
    quit_ = true;
    wake_.notify_all();
    hold.unlock();
    if (thread_.joinable()) thread_.join();
}

void SinkWorker::Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return quit_ || body_; });
        if (quit_) return;
        Body body = std::move(body_);
        body_ = nullptr;
        AudioSink* sink = sink_.get();
        // The body runs without the lock so that StopLocked can get in to interrupt it. `sink_`
        // keeps owning the sink until the lock is held again, so the interrupt never meets a
        // deleted one.
        hold.unlock();
        body(*sink, stop_);
        sink->Close();
        hold.lock();
        sink_.reset();
        running_ = false;
        done_.notify_all();
    }
}

void SinkWorker::StopLocked(std::unique_lock<std::mutex>& hold) {
    if (!running_.load()) return;
    stop_ = true;
    if (sink_) sink_->Interrupt();
    done_.wait(hold, [this] { return !running_.load(); });
    // Lowered only after the wait, or the ending body could miss the request.
    stop_ = false;
}

void SinkWorker::Start(std::unique_ptr<AudioSink> sink, Body body) {
    std::unique_lock<std::mutex> hold(lock_);
    StopLocked(hold);
    if (!thread_.joinable()) thread_ = std::thread(&SinkWorker::Loop, this);
    sink_ = std::move(sink);
    body_ = std::move(body);
    running_ = true;
    // Woken after the lock is free, the worker starts at once instead of
    // waking only to wait for the lock.
    hold.unlock();
    wake_.notify_all();
}

void SinkWorker::Stop() {
    std::unique_lock<std::mutex> hold(lock_);
    StopLocked(hold);
}

void SinkWorker::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return !running_.load(); });
}

}  // namespace qarn::web
