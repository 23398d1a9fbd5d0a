// BatchEditFromText: a debugging tool of the Popup Search Window. The
// editor's text is read as one-line dictionary text whose headwords name
// comma-separated files; every record of those files is applied to the
// active group's first dictionary and read back: "-word" erases, "+word"
// merges translation, example and pronunciation into an existing entry,
// "*old,new" renames, anything else writes the whole entry. The first
// failure ends the run (what was applied stays). Progress and errors are
// debug-monitor traces; the run ends with the standard beep.
//
// Threads: GUI thread; the run is synchronous, with window messages handled
// during the pauses of Common\Wait.
#pragma once

#include <string>

class MultiQarn;
class QTextEdit;

struct TBatchEditState {
    MultiQarn* group = nullptr;
    int lines = 0;  // records of the current file
    int recorded = 0;
    int updated = 0;
    int erased = 0;
};

void BatchEditFromText(QTextEdit* editor, MultiQarn* group, TBatchEditState* result = nullptr);
bool ApplyCsvFile(TBatchEditState& state, const char16_t* file);
class Japa;
bool ApplyRecord(TBatchEditState& state, const std::u16string& word, const Japa& entry, bool verify);
void WaitWithMessages(int ms);
