// How the companion programs reach the application's main window: find
// it by its class among other processes' windows, probe it, and send it
// WM_COPYDATA commands with a bounded wait. The window layer bounds every
// send itself, so no thread of our own is needed for the time-out.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/winmsg.h"

// The first main window of another process that answers the probe (code
// 1, no data) with one of `accepted` within timeout_ms; 0 when none.
// A probe that timed out counts as the answer -1.
WindowHandle FindQarnMainWindow(std::initializer_list<int64_t> accepted, int timeout_ms);

// WM_COPYDATA with wParam 0, dwData `code` and the UTF-16 text with its
// NUL (no data when text is null). The result is -1 on time-out.
SendResult SendCopyDataTimeout(WindowHandle window, uint64_t code, const std::u16string* text, int timeout_ms);
