#include "platform/x11_connection_loss.h"

#include <X11/Xlib.h>

#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_lock;
std::unordered_set<Display*> g_survivors;
XIOErrorHandler g_previous = nullptr;

bool Survives(Display* display) {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_survivors.count(display) != 0;
}

// Xlib calls the process-wide handler first and, if it returns, the
// display's own exit handler. Ours return for the displays marked here and
// hand every other one to the handler that stood before (the default one
// exits, as the toolkit expects of its own connection).
int OnIOError(Display* display) {
    if (Survives(display)) return 0;
    return g_previous ? g_previous(display) : 0;
}

void OnIOErrorExit(Display*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }

}  // namespace

void SurviveConnectionLoss(Display* display, std::atomic<bool>* lost) {
    static std::once_flag installed;
    std::call_once(installed, [] { g_previous = XSetIOErrorHandler(&OnIOError); });
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_survivors.insert(display);
    }
    XSetIOErrorExitHandler(display, &OnIOErrorExit, lost);
}

void ForgetConnection(Display* display) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_survivors.erase(display);
}
