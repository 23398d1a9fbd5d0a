#include "exit_during_run.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "dictionary/qarn_base.h"
#include "history/que_history.h"
#include "popup/ui/capture/text_capture.h"

namespace {

std::atomic<bool> g_armed{false};
std::thread::id g_gui_thread;

// Registered more than once; the first to run ends the process.
void OnExit() {
    if (!g_armed.exchange(false)) return;
    if (std::this_thread::get_id() == g_gui_thread) {
        FlushHistory();
        FlushTextCapture();
        WriteBackAllMirrors();
    }
    std::fflush(nullptr);
    // exit()'s own status is not known here; the run did not end normally.
    ::_exit(1);
}

}  // namespace

ExitDuringRun::ExitDuringRun() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&OnExit); });
    g_gui_thread = std::this_thread::get_id();
    g_armed.store(true);
}

ExitDuringRun::~ExitDuringRun() { g_armed.store(false); }

void ExitDuringRun::ComeBefore() const { std::atexit(&OnExit); }
