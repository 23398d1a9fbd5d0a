// kEventWaitMs: how long a test waits for an event it needs (a window
// shown or activated, an answer through a socket or a pipe, a watcher's
// hand-over, a process's line or its exit) before it calls the event lost.
//
// A wait returns as soon as its event comes, so the bound costs a passing
// test nothing; it only has to lie far above what the slowest run of the
// suite takes: AddressSanitizer on a machine with every core busy runs the
// programs and the X server many times slower than a quiet release build,
// and a bound of a few seconds then fails tests whose code is right.
//
// Not for the windows in which a test makes sure that something does NOT
// happen ("nothing may arrive in 300 ms"): those keep their short, fixed
// time, since every run of the test waits it out.
//
// PollUntil: for a thread that has no event loop to run, looks at `done`
// every millisecond or so until it holds or the bound passes; answers
// whether it held.
//
// Threads: the constant is read anywhere; PollUntil runs on the thread
// that calls it, and `done` must be safe to call from there.
#pragma once

#include <chrono>
#include <thread>

inline constexpr int kEventWaitMs = 60000;

template <typename F>
bool PollUntil(F done, int timeout_ms = kEventWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
