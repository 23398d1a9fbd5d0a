// Single instance and hand-over: a second start looks for the main window
// of a running instance, passes on the group to select and brings it to the
// front, then ends without a window. The migration wizard uses the same
// finder for the older ANSI edition.
//
// Everything travels over WM_COPYDATA and WM_USER+33 to the main window's
// endpoint ("TQarnMain.UnicodeClass"). Each wait is bounded: the alive and
// group tests 500 ms (a window that does not answer in time still counts
// as running, so a hung instance is not started twice), the group to
// select 10 s (after which the second start ends as after an answer, so
// one hung instance never hangs every later start).
//
// Threads: the GUI thread, during start-up (no toolkit needed).
#pragma once

#include <string>
#include <vector>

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
// Hands the start over to the running instance as this start's show
// command says: a normal start brings it to the front, a maximised one
// maximises it first, a hidden or minimised one leaves it alone.
void ActivateRunningInstance(WindowHandle window);

// Whether a start's arguments (after the program) hold no option: no token
// that begins with '-' and no blank or double quote that the parser could
// read as a token boundary. Such a start hands over whatever its words or
// files are, because the running instance is looked for before they count.
bool ArgumentsHoldNoOption(const std::vector<std::string>& args);
// The hand-over before the toolkit starts: for a start whose arguments hold
// no option, under the start-up lock, the running instance is found and
// brought forward as the sequence's second phase would, without a toolkit
// application, settings or logs. 1: handed over, or the lock was not had
// in time (the process ends then, as the full sequence would end it); 0: go
// on with the full start-up (no instance, or options to read first).
int HandOverBeforeStartup(const std::vector<std::string>& args);
