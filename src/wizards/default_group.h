// The dictionary group a start makes when the profile has none: the
// demonstration dictionary shipped beside the program (file of text
// 0x100000B2), copied into the dictionary folder when it is not there yet,
// and a user dictionary (text 0x100000B6) in the same folder, in a group
// named by text 0x100000B3, which becomes group 0 and is selected.
//
// A user dictionary that is already there (every group was removed, the
// dictionary kept) is kept and used with its entries. The copy is written
// under a scratch name and renamed, so an interrupted start never leaves
// half a dictionary under the real name.
//
// Threads: the GUI thread, during start-up phase 4; the language
// processors and the engine are installed.
#pragma once

#include <cstdint>

// Answers the start-up flags to set: 0x20 when the group was made, 0x2 when
// the demonstration dictionary is missing or does not open (no group then).
uint32_t PrepareDefaultGroup();

// Copies `from` to `to` so that `to` appears whole or not at all; false
// (and `to` untouched) when any step fails.
bool CopyFileWhole(const char16_t* from, const char16_t* to);
