// The debug monitor as the foundation's tracing reaches it: a window of
// class "TDbgMsgForm" titled "Debug Messenger" (or the older "Debug
// Messanger") that takes WM_COPYDATA with dwData 1 (8-bit text) or 5
// (UTF-16), the text without a NUL.
//
// InstallDebugMonitorHook puts this layer behind SetDebugMonitorHook. The
// monitor found is kept; a send to it waits at most 100 ms, and when it
// fails (a hung or vanished monitor) the window is forgotten and not looked
// for again for a second, so tracing never stalls on it for long.
//
// Threads: the hook's functions may be called from any thread.
#pragma once

#include <cstddef>

inline constexpr int kDebugMonitorTimeoutMs = 100;
inline constexpr int kDebugMonitorRetryMs = 1000;

// Start-up calls it before DbgInit.
void InstallDebugMonitorHook();

// The hook's two functions, for tests.
bool FindDebugMonitorWindow();
void SendToDebugMonitor(unsigned data_kind, const void* data, size_t bytes);
// Forgets the monitor found and the back-off (tests).
void ResetDebugMonitorWindow();
