// The keys a hot-key action can be given: one constant table of 103 rows
// (key code, display name, the modifier sets it may be combined with), and
// the lookups the shortcut settings page uses to show and store a choice.
//
// A stored assignment is (modifier bits << 8) | key code, with the modifier
// bits Shift 1, Ctrl 2, Alt 4 (the ShortCut\PARAMS values). The row order and
// the codes are part of that stored form and never change. The character
// rows carry the character's code, not a key code: 45, 46 and 47 stand both
// for Insert, Delete, Help (named rows) and for "-", ".", "/" (character
// rows); a lookup by code finds the first row allowed for the modifiers, and
// whoever binds the key maps character rows by their character.
//
// Threads: constant data, safe from any thread.
#pragma once

#include <cstdint>

struct TKeyRow {
    int code;
    const char16_t* name;
    int allowed;  // mask bits of KeyComboMask; 0xFF named keys, 0x7E characters
};

inline constexpr int kKeyRowCount = 103;
const TKeyRow& KeyRowAt(int row);

// The mask bit of a set of modifier bits (Shift 1, Ctrl 2, Alt 4).
int KeyComboMask(int modifiers);
// The index of `code` among the rows allowed for `mask`, or -1; `count`
// (may be null) gets the index, or the number of allowed rows when none.
int KeyIndexOf(int code, int mask, int* count = nullptr);
// The code of the index-th allowed row, 0 ("None") past the end; `count`
// (may be null) gets the index, or the number of allowed rows then.
int KeyCodeAt(int index, int mask, int* count = nullptr);
