// SinkWorker: the one thread through which the audio player and local
// speech write the sound sink, with the stop that both need to return at
// once: a flag the writing body polls between pieces and the sink's
// Interrupt for a write under way.
//
// The thread is made on the first Start and kept, waiting, between
// bodies, so that a sound starts without the cost of a new thread. Start
// stops what runs, then hands the body and its opened sink to the thread;
// the sink is closed and dropped after the body returns. Stop returns when
// the body under way has ended. A body must not call its worker.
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
    ~SinkWorker();
    SinkWorker(const SinkWorker&) = delete;
    SinkWorker& operator=(const SinkWorker&) = delete;

    void Start(std::unique_ptr<AudioSink> sink, Body body);
    void Stop();
    // Returns when no body runs.
    void Wait();
    bool Running() const { return running_.load(); }

private:
    void Loop();
    void StopLocked(std::unique_lock<std::mutex>& hold);

    std::mutex lock_;
    std::condition_variable wake_;  // a body was handed over, or the end
    std::condition_variable done_;  // a body ended
    std::thread thread_;
    bool quit_ = false;
    Body body_;                          // handed over, not yet taken
    std::unique_ptr<AudioSink> sink_;    // of the body handed over or running
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};   // a body is handed over or running
};

}  // namespace qarn::web
