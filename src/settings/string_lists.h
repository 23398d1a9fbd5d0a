// Stored string lists: the list type that carries a dialog's memory of
// short lists (HistoryGroupArray) and the three stored forms: one settings
// value with the items joined by TAB, a first-level settings key with the
// values "0", "1", ... (one item each, no gaps, the first missing or empty
// value ends the list), and a text file with one item a line.
//
// Threads: none of their own; lists are used by one thread, the settings go
// through the application profile's rules.
#pragma once

#include "foundation/string_list.h"
#include "settings/reg_key.h"

// A HistoryArray with a selected index: -1 for a typed-text history (the
// last item is the newest), 0 or more for a fixed list of choices.
class HistoryGroupArray : public HistoryArray {
public:
    explicit HistoryGroupArray(int maximum) : HistoryArray(maximum) {}
    ~HistoryGroupArray() override = default;

    int selected = -1;
};

// The program-wide history of dictionary files (at most 5), whose newest
// entry is kept as Common/DefFile.
HistoryGroupArray& GlobalFileHistory();

// Appends a copy of every item, oldest first; answers the item count.
int CopyHistoryToList(const HistoryArray& history, tnstrW_vec& list);
// Appends every string without a duplicate test, dropping the oldest item
// when the history is full; answers the list's count.
int AppendListToHistory(HistoryArray& history, const tnstrW_vec& list);
// One-value form.
void ReadStringArray(HistoryArray& history, TRegKey* key, const char16_t* name);
bool WriteStringArray(const HistoryArray& history, TRegKey* key, const char16_t* name);
// Numbered form under a first-level key of the application profile. The
// previous values are all deleted first, so no surplus of a longer list
// survives. Paths go through the profile's INI-relative rule.
bool WriteNumberedList(const char16_t* keyName, const tnstrW_vec& list, bool paths);
void ReadNumberedList(const char16_t* keyName, HistoryArray& history, tnstrW_vec* second, bool paths);
// File form, in the profile's text-file code (Common/TextFileCode) with a
// mark when Common/TextFileBOM is set. The file is replaced whole (written
// beside it, then renamed), so a failed save leaves the old list.
bool SaveLinesToFile(const tnstrW_vec& list, const char16_t* path);
// Adds every line with HistoryArray::Add; false when the file cannot be
// opened or read.
bool LoadLinesFromFile(HistoryArray& history, const char16_t* path);
