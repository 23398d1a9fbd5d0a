#include "foundation/thread.h"

#include <unistd.h>

#include <chrono>

#include "foundation/debug_trace.h"

unsigned CurrentThreadId() { return static_cast<unsigned>(gettid()); }

bool tnthread::Resume() {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!suspended.load() || handle.joinable()) return false;
    try {
        handle = std::thread(&tnthread::ThreadRoutine, this);
    } catch (...) {
        return false;
    }
    suspended.store(false);
    return true;
}

void tnthread::ThreadRoutine(tnthread* self) {
    self->thread_id.store(CurrentThreadId());
    try {
        self->Execute();
    } catch (...) {
        DebugTrace("tnthread Exception!! ThreadId=%d", static_cast<int>(CurrentThreadId()));
    }
    std::unique_lock<std::mutex> hold(self->state_mutex);
    bool free_self = self->free_on_terminate.load();
    self->finished.store(true);
    self->finished_signal.notify_all();
    if (free_self) {
        // Nobody waits for a self-freeing thread; its object goes with it.
        self->handle.detach();
        hold.unlock();
        delete self;
    }
}

bool tnthread::FreeOnFinish() {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (finished.load() || suspended.load()) return false;
    free_on_terminate.store(true);
    return true;
}

bool tnthread::WaitFor(int timeout_ms) {
    std::unique_lock<std::mutex> hold(state_mutex);
    if (suspended.load()) return true;
    auto done = [this] { return finished.load(); };
    if (timeout_ms < 0) {
        finished_signal.wait(hold, done);
        return true;
    }
    return finished_signal.wait_for(hold, std::chrono::milliseconds(timeout_ms), done);
}

bool tnthread::StopAndWait() {
    if (suspended.load() || stopped_waiting) return finished.load() || suspended.load();
    Terminate();
    int waited = 0;
    while (!WaitFor(waited + 1000 <= stop_timeout_ms ? 1000 : stop_timeout_ms - waited)) {
        waited += 1000;
        if (waited >= stop_timeout_ms) {
            DebugTrace("tnthread: thread %u did not stop within %d ms; left running", ThreadId(), stop_timeout_ms);
            stopped_waiting = true;
            return false;
        }
        DebugTrace("tnthread: waiting for thread %u to stop (%d ms)", ThreadId(), waited);
    }
    return true;
}

tnthread::~tnthread() {
    if (!suspended.load() && !finished.load()) StopAndWait();
    std::unique_lock<std::mutex> hold(state_mutex);
    if (!handle.joinable()) return;
    if (finished.load()) {
        hold.unlock();
        handle.join();
    } else {
        handle.detach();
    }
}
