// The dictionary property record: what the dictionary property dialog
// shows and edits of one dictionary of a group (DICNAME), and where a
// dictionary file that is not at its place may be found.
//
// Threads: whoever holds the group's list (no state of its own).
#pragma once

#include "foundation/strings.h"

class DICNAME;

// Where a dictionary file that is not at its place may be: a bare name in
// the folder of the previous start, then in the dictionary folder; a name
// with a folder as its file name in the program folder. False when no
// candidate exists; `out` then holds the last one tried.
bool ResolveDictionaryPath(const char16_t* name, __tnstrW* out);

// The record points into the DICNAME it was filled from for the fields that
// the dialog edits in place (epwFile, gTrans, fLinkPath).
struct TDicPropRecord {
    bool readOnly = false;
    bool noSearch = false;
    __tnstrW path;
    int compChoice = 0;  // 0, 1, 2
    __tnstrW* epwFile = nullptr;
    __tnstrW* gTrans = nullptr;
    __tnstrW* fLinkPath = nullptr;
    __tnstrW autoWaeiName;
    bool inet = false;
};
void DicNameToProp(DICNAME& name, TDicPropRecord* record);
void PropToDicName(const TDicPropRecord& record, DICNAME& name);
