// SinkWorker: the one thread through which the audio player and local
// speech write the sound sink, with the stop that both need to return at
// once: a flag the writing body polls between pieces and the sink's
// Interrupt for a write under way.
//
// Start stops what runs, then runs the body on a new thread with the
// opened sink, which is closed and dropped after the body returns. Stop
// returns when the thread has ended. A body must not call its worker.
//
// Threads: Start, Stop, Wait and Running from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "web/audio_sink.h"

namespace qarn::web {

class SinkWorker {
public:
    using Body = std::function<void(AudioSink& sink, const std::atomic<bool>& stop)>;

    SinkWorker() = default;
    ~SinkWorker() { Stop(); }
    SinkWorker(const SinkWorker&) = delete;
    SinkWorker& operator=(const SinkWorker&) = delete;

    void Start(std::unique_ptr<AudioSink> sink, Body body);
    void Stop();
    // Returns when no body runs.
    void Wait();
    bool Running() const { return running_.load(); }

private:
    void StopLocked(std::unique_lock<std::mutex>& hold);

    std::mutex lock_;
    std::condition_variable done_;
    std::thread thread_;
    AudioSink* sink_ = nullptr;  // of the running body, for Interrupt
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

}  // namespace qarn::web
