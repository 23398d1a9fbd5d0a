#include "web/sink_worker.h"

namespace qarn::web {

void SinkWorker::StopLocked(std::unique_lock<std::mutex>& hold) {
    stop_ = true;
    if (sink_) sink_->Interrupt();
    if (thread_.joinable()) {
        // The thread takes the lock to clear sink_ and running_: let it.
        std::thread running = std::move(thread_);
        hold.unlock();
        running.join();
        hold.lock();
    }
    stop_ = false;
}

void SinkWorker::Start(std::unique_ptr<AudioSink> sink, Body body) {
    std::unique_lock<std::mutex> hold(lock_);
    StopLocked(hold);
    sink_ = sink.get();
    running_ = true;
    thread_ = std::thread([this, owned = std::move(sink), body = std::move(body)]() mutable {
        body(*owned, stop_);
        {
            std::lock_guard<std::mutex> guard(lock_);
            sink_ = nullptr;
        }
        owned->Close();
        owned.reset();
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
        done_.notify_all();
    });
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
