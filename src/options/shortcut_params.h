// The hot-key assignments of the shortcut page and their stored text
// ShortCut\PARAMS.
//
// Entry n (0 to 17) is the command code the hot key sends to the main
// window; its value is (modifier bits << 8) | key code, modifier bits
// Shift 1, Ctrl 2, Alt 4, and 0 means unassigned. Entries 7 to 10 select a
// dictionary group and carry its name.
//
// Stored form: the assigned entries in ascending number joined by "|",
// each "n=key modifiers", for 7 to 10 followed by a blank and the group
// name (the blank also when the name is empty). The key codes are the key
// table's codes as stored settings have always held them.
//
// Threads: plain values; any thread.
#pragma once

#include "foundation/strings.h"

struct TShortcutAction {
    const char16_t* caption;
    int number;
};
inline constexpr int kShortcutActionCount = 17;
// The page's list in list order (entry 6 has no item).
const TShortcutAction& ShortcutActionAt(int position);

struct TShortcutTable {
    static constexpr int kEntries = 18;
    static constexpr int kFirstGroup = 7;
    static constexpr int kLastGroup = 10;
    static bool IsGroupEntry(int n) { return n >= kFirstGroup && n <= kLastGroup; }

    int keys[kEntries] = {};
    __tnstrW groupNames[kLastGroup - kFirstGroup + 1];

    __tnstrW& GroupName(int n) { return groupNames[n - kFirstGroup]; }
    // Replaces every entry by the text's items. Never fails: items with a
    // number outside 0 to 17 are skipped, missing numbers read as 0.
    void Parse(const char16_t* text);
    __tnstrW Format() const;
};
