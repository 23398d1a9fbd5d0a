#include "platform/winmsg_debug_monitor.h"

#include <atomic>
#include <mutex>

#include "foundation/debug_monitor.h"
#include "platform/winmsg.h"
#include "platform/winmsg_internal.h"

namespace {

std::mutex g_lock;
WindowHandle g_monitor = 0;
int64_t g_retry_after = 0;  // NowMs() before which nobody looks again

// The first monitor titled "Debug Messenger", else the first with the old
// title; each title query is bounded like a send.
WindowHandle LookUp() {
    FindOptions options;
    options.with_titles = true;
    options.query_timeout_ms = kDebugMonitorTimeoutMs;
    std::vector<WindowInfo> windows = EnumWindowsOfClass(kDebugMonitorClass, options);
    for (const char* title : {kDebugMonitorTitle, kDebugMonitorTitleOld}) {
        for (const WindowInfo& w : windows) {
            if (w.title == title) return w.handle;
        }
    }
    return 0;
}

}  // namespace

bool FindDebugMonitorWindow() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_monitor) return true;
    if (NowMs() < g_retry_after) return false;
    g_monitor = LookUp();
    if (!g_monitor) g_retry_after = NowMs() + kDebugMonitorRetryMs;
    return g_monitor != 0;
}

void SendToDebugMonitor(unsigned data_kind, const void* data, size_t bytes) {
    WindowHandle to;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_monitor && NowMs() >= g_retry_after) {
            g_monitor = LookUp();
            if (!g_monitor) g_retry_after = NowMs() + kDebugMonitorRetryMs;
        }
        to = g_monitor;
    }
    if (!to) return;
    SendResult r = SendWindowMessage(to, kWmCopyData, 0, data_kind, data, bytes, kDebugMonitorTimeoutMs);
    if (r.status == SendStatus::kAnswered) return;
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_monitor == to) {
        g_monitor = 0;
        g_retry_after = NowMs() + kDebugMonitorRetryMs;
    }
}

void ResetDebugMonitorWindow() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_monitor = 0;
    g_retry_after = 0;
}

void InstallDebugMonitorHook() {
    DebugMonitorHook hook;
    hook.find = &FindDebugMonitorWindow;
    hook.send = &SendToDebugMonitor;
    SetDebugMonitorHook(hook);
}
