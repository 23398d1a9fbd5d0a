// Debug output outside the log files: the debug monitor (a window of a
// developer tool that receives trace texts) and the assertion box.
//
// The monitor is reached through a hook that the window-message layer
// installs; until then no monitor is ever found and every send costs one
// check. Texts go with a data kind: 1 for 8-bit text (length in bytes, no
// NUL), 5 for UTF-16 (length in bytes, two per unit).
//
// Threads: any thread may print; the hook must be safe to call concurrently.
// SetDebugMonitorHook and DbgInit belong to start-up.
#pragma once

#include <cstddef>

inline constexpr unsigned kDbgText8 = 1;
inline constexpr unsigned kDbgText16 = 5;

struct DebugMonitorHook {
    // Looks for a running monitor; true when one answers.
    bool (*find)() = nullptr;
    // Sends one text to the monitor found.
    void (*send)(unsigned data_kind, const void* data, size_t bytes) = nullptr;
};

void SetDebugMonitorHook(const DebugMonitorHook& hook);

// Keeps the module instance for resource lookups and looks for a monitor.
void DbgInit(void* module_instance);
void* DbgModuleInstance();
// True when a monitor is known (looking once more when none is).
bool DbgFindMonitor();
// printf-style (program format rules) to the monitor, when one is known.
void DbgPrintf(const char* format, ...);
void DbgPrintfW(const char16_t* format, ...);
// An already formatted 8-bit text to the monitor, when one is known.
void DbgSendText(const char* text, size_t n);
// Formats a UTF-16 message (at most 1024 characters) and shows it in a box
// titled "Assertion Failure" with an OK button; execution goes on after.
void ShowAssertionFailure(const char16_t* format, ...);
