// libqntrapu: the keyboard hook library. It reports hot keys pressed in any
// X11 program (and, in report-all mode, every key press) to one window of
// the window-message layer, by posted messages:
//   hot key:    (window, message,     id,  1)
//   report-all: (window, message + 1, vk,  modifier mask)
// Virtual-key codes and keysyms map through platform/vk_keysym.h; the
// modifier mask is Shift 1, Ctrl 2, Alt 4, Windows key 8 (and 16: X11 has
// one Mod4 for both), Caps Lock on 64.
//
// InitHook starts a thread with a display of its own: one passive grab on
// the root window per table entry, in every combination with Caps Lock and
// Num Lock (so both are ignored); a grabbed key never reaches the program
// in front. Only the first press of a key is reported (detectable
// auto-repeat). A key that another client has grabbed is logged with its
// name; the other keys still work. Report-all records the key presses of
// every client through the RECORD extension on a second display and
// swallows nothing. Clear and Add change the table at any time; the grabs
// follow at once.
//
// The table holds 16 entries; an entry whose mask holds Caps Lock (64) is
// kept but never matches (the mask of a press has that bit removed).
//
// Threads: the exports may be called from any thread (the loader calls
// them on its GUI thread); the table is written before its count is
// raised, so the hook thread never reads an incomplete entry.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// True when a hook runs (then window and message stay as they were), or
// when one was started now; false when no display opens.
typedef int (*QntrapInitHookFn)(uint64_t window, uint32_t message);
// 1 when a hook was removed, 0 when none ran.
typedef int (*QntrapFinishHookFn)(void);
typedef int (*QntrapInitializedFn)(void);
// Empties the table (the report-all switch stays).
typedef void (*QntrapClearFn)(void);
// id 255: report-all = (mod != 0), true. Otherwise false with 16 entries,
// else appends (vk, mod, id), true.
typedef int (*QntrapAddFn)(uint8_t vk, uint8_t mod, uint8_t id);

#ifdef __cplusplus
}
#endif
