// The one seam through which foundation code shows a message box. The user
// interface layer installs the real box at start-up; tests install a
// recorder. Without a hook the message goes to standard error and the box
// answers its negative or only choice (OK, Cancel or No), so that a console
// program never waits for an answer nobody can give.
//
// Threads: ShowMessageBox may be called from any thread; the hook decides
// how to reach the user-interface thread. SetMessageBoxHook is for start-up
// and tests.
#pragma once

#include <functional>

// Box flags and answers, with the values the callers' settings and tables use.
enum : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbButtonMask = 0xF,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,       // the second button is the default
    kMbHelp = 0x4000,            // a Help button (its press goes to the help hook)
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// owner: the owning window of the user-interface layer, or null.
using MessageBoxHook =
    std::function<int(void* owner, const char16_t* text, const char16_t* caption, unsigned flags)>;

// Installs the hook (an empty one restores the default) and answers the old one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// Shows a box; null texts count as empty. Answers the button chosen.
int ShowMessageBox(void* owner, const char16_t* text, const char16_t* caption, unsigned flags);
