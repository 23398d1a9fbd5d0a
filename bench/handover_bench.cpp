// The hand-over of a second start, timed from spawn until the second start
// has exited and the running instance's window is the active one, with
// another program's window in front before each run; beside it, in the same
// run, a minimal Qt window's start (spawn until its window is active). Runs
// on the display in $DISPLAY, which needs a window manager (the script
// bench/handover_bench.sh starts Xvfb and openbox).
//
// Usage: bench_handover QARNU MINIMAL_WINDOW LOCK_FILE WARM RUNS
// (MINIMAL_WINDOW is bench_minimal_window, which takes LOCK_FILE.)
// Prints "handover p50 p90 max" and "minimal p50 p90 max" in milliseconds.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/winmsg.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::string& program, const std::string& argument = std::string()) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), argument.empty() ? nullptr : const_cast<char*>(argument.c_str()),
                    nullptr};
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

template <typename F>
bool WaitUntil(F done, int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A child that is killed when the benchmark ends before it has ended it
// itself: a failed run must not leave an instance behind that keeps the
// script's output pipe open (the script would wait for it forever).
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    // The child has been waited for: nothing left to kill.
    void Reaped() { pid_ = -1; }

private:
    pid_t pid_;
};

void Report(const char* what, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    std::printf("%s p50 %.1f p90 %.1f max %.1f ms\n", what, t[t.size() / 2], t[t.size() * 9 / 10], t.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_handover QARNU MINIMAL_WINDOW LOCK_FILE WARM RUNS\n");
        return 2;
    }
    const std::string qarnu = argv[1], minimal = argv[2], lock = argv[3];
    const int warm = std::atoi(argv[4]), runs = std::atoi(argv[5]);
    std::unique_ptr<Desktop> desktop = OpenX11Desktop();
    Display* display = XOpenDisplay(nullptr);
    if (!desktop || !display) {
        std::fprintf(stderr, "bench_handover: no display\n");
        return 1;
    }
    // Another program's window: one of this process.
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 50, 50, 300, 200, 0, 0, 0);
    long self = getpid();
    XChangeProperty(display, other, XInternAtom(display, "_NET_WM_PID", False), 6 /* XA_CARDINAL */, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
    XMapWindow(display, other);
    XSync(display, False);
    auto fgPid = [&] { return desktop->WindowProcess(desktop->ForegroundWindow()); };
    auto otherInFront = [&](int run) {
        desktop->ActivateWindow(other);
        if (WaitUntil([&] { return desktop->ForegroundWindow() == other; }, 5000)) return true;
        std::fprintf(stderr, "bench_handover: run %d: the other window did not come to the front\n", run);
        return false;
    };

    const pid_t first = Spawn(qarnu);
    ChildGuard firstGuard(first);
    if (first <= 0 || !WaitUntil([&] {
            for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
                if (w.pid == static_cast<uint32_t>(first)) return SendCopyData(w.handle, 128, nullptr, 1000) == 1;
            return false;
        }, 30000)) {
        std::fprintf(stderr, "bench_handover: the first instance did not come up\n");
        return 1;
    }
    std::vector<double> handover, start;
    for (int i = 0; i < warm + runs; ++i) {
        if (!otherInFront(i)) return 1;
        auto t0 = Clock::now();
        const pid_t second = Spawn(qarnu);
        ChildGuard secondGuard(second);
        int status = 0;
        bool exited = false;
        if (!WaitUntil([&] {
                if (!exited && waitpid(second, &status, WNOHANG) == second) {
                    exited = true;
                    secondGuard.Reaped();
                }
                return exited && fgPid() == static_cast<uint32_t>(first);
            }, 10000)) {
            std::fprintf(stderr, "bench_handover: run %d did not hand over\n", i);
            return 1;
        }
        if (i >= warm) handover.push_back(Ms(Clock::now() - t0));

        if (!otherInFront(i)) return 1;
        t0 = Clock::now();
        const pid_t window = Spawn(minimal, lock);
        ChildGuard windowGuard(window);
        if (!WaitUntil([&] { return fgPid() == static_cast<uint32_t>(window); }, 10000)) {
            std::fprintf(stderr, "bench_handover: run %d: the minimal window did not come to the front\n", i);
            return 1;
        }
        if (i >= warm) start.push_back(Ms(Clock::now() - t0));
        kill(window, SIGTERM);
        waitpid(window, &status, 0);
        windowGuard.Reaped();
    }
    for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
        if (w.pid == static_cast<uint32_t>(first)) SendCopyData(w.handle, 8, nullptr, 1000);
    int status = 0;
    waitpid(first, &status, 0);
    firstGuard.Reaped();
    Report("handover", handover);
    Report("minimal ", start);
    return 0;
}
