/*
 * Passes trace texts to an external monitor through an installable hook, and shows assertion texts
 * in a message box. Sending is gated by g_monitor_known, which only a successful DbgFindMonitor
 * sets; DbgInit makes the first attempt. Until then the print and send functions drop their text.
 */
#include "foundation/debug_monitor.h"

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "foundation/message_box.h"
#include "foundation/seams.h"
#include "foundation/strings.h"

namespace {

std::mutex g_hook_lock;
DebugMonitorHook g_hook;
std::atomic<bool> g_monitor_known{false};
std::atomic<void*> g_instance{nullptr};

// Answers a copy, so the hook's functions run after the lock is released and may take their time.
DebugMonitorHook Hook() {
    std::lock_guard<std::mutex> lock(g_hook_lock);
    return g_hook;
}

void Send(unsigned kind, const void* data, size_t bytes) {
    if (!g_monitor_known.load(std::memory_order_relaxed)) return;
    DebugMonitorHook hook = Hook();
    if (hook.send) hook.send(kind, data, bytes);
}

}  // namespace

QARN_SEAM("SetDebugMonitorHook", [] { return !Hook().send; });

void SetDebugMonitorHook(const DebugMonitorHook& hook) {
    std::lock_guard<std::mutex> lock(g_hook_lock);
    g_hook = hook;
    // A new hook has to find its own monitor before anything is sent through it.
    g_monitor_known = false;
}

void DbgInit(void* module_instance) {
    g_instance = module_instance;
    DbgFindMonitor();
}

void* DbgModuleInstance() { return g_instance.load(); }

bool DbgFindMonitor() {
    if (g_monitor_known) return true;
    DebugMonitorHook hook = Hook();
    if (!hook.find || !hook.send || !hook.find()) return false;
    g_monitor_known = true;
    return true;
}

void DbgPrintf(const char* format, ...) {
    // Tested before formatting, so a dropped trace costs no string work.
    if (!g_monitor_known.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    __tnstrA text = VFormatStrA(format, args);
    va_end(args);
    Send(kDbgText8, text.c_str(), text.Length());
}

void DbgPrintfW(const char16_t* format, ...) {
    if (!g_monitor_known.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    __tnstrW text = VFormatStr(format, args);
    va_end(args);
    // The size is in bytes: 5 units are sent as 10.
    Send(kDbgText16, text.c_str(), text.Length() * sizeof(char16_t));
}

void DbgSendText(const char* text, size_t n) { Send(kDbgText8, text, n); }

void ShowAssertionFailure(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    __tnstrW text = VFormatStr(format, args);
    va_end(args);
    text.tnstrTruncate(1024);
    ShowMessageBox(nullptr, text.c_str(), u"Assertion Failure", kMbOk);
}
