// The main windows of other running instances: the finder a second start
// uses to hand over to the first, and that the migration wizard uses for
// the older ANSI edition. Everything travels over WM_COPYDATA to the main
// window's endpoint ("TQarnMain.UnicodeClass"); each wait is bounded (see
// app/single_instance.h for the hand-over built on it).
//
// Threads: any thread that may send window messages (no toolkit needed).
#pragma once

#include <string>

#include "platform/winmsg.h"

inline constexpr int kFindTestTimeoutMs = 500;
inline constexpr int kSelectGroupTimeoutMs = 10000;
// The older edition's window class (never present on this platform).
inline constexpr char kOlderEditionClass[] = "QARNW";

// WM_COPYDATA with a UTF-16 text and its NUL (or no data), waiting at most
// timeout_ms (kNoTimeout: without limit): the receiver's answer, -1 when
// none came in time, 0 when nothing could be sent (no such window, refused,
// too large).
int64_t SendCopyDataTimeout(WindowHandle window, uint64_t code, const char16_t* text, int timeout_ms);

// Looks through the top-level windows of other processes for the main
// window of a running instance (or of the older edition).
class TFindQarn {
public:
    // group_name null or empty: any instance; else only one whose selected
    // group has this name.
    TFindQarn(const char16_t* group_name, bool older_edition);
    // The first window that passes, or 0.
    WindowHandle Find();

private:
    bool FindInstanceEnumProc(const WindowInfo& window);

    WindowHandle found_ = 0;
    std::string class_name_;
    std::u16string group_name_;
    bool older_edition_;
};

// The main window of a running instance of this program, or 0.
WindowHandle FindRunningInstance();
// The older edition's main window, or 0 (always 0 here).
WindowHandle FindRunningAnsiInstance();
// Sends the group name (WM_COPYDATA 17, at most kSelectGroupTimeoutMs);
// true when the running instance answered other than 0.
bool SendSelectGroup(WindowHandle window, const char16_t* group_name);
