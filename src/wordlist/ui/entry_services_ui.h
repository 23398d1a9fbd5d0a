// The entry commands' services over the program's dialogs: new objects from
// the object makers of the word editor (file dialogs, the clipboard's file
// list or picture; no OLE), the clipboard's offer, the choice of the
// dictionary that takes a new object, the word editor's remembered
// registration dictionary and pending object kind, the objects dialog and
// the one-line title question. Speech and translation keep the defaults
// ("not available") until their services exist.
//
// Ownership: one process-wide instance (EntryServicesUi). Threads: GUI
// thread only.
#pragma once

#include "wordlist/squ_entry_services.h"

class TSquEntryServicesUi : public SquEntryServices {
public:
    JLink* MakeObject(QObject* owner, int source, bool link, DicOwner* dictionary) override;
    bool CanPaste(bool link) override;
    // The writable dictionaries of the group; asks only when more than one
    // qualifies.
    int ChooseDictionary(QObject* owner, MultiQarn* group, const char16_t* key, int preset) override;
    int RememberedDictionary() override;
    void SetPendingObjectKind(int kind) override;
    bool EditObjects(QObject* owner, JLinks* objects, DicOwner* dictionary, int selected) override;
    // At most 80 characters.
    bool EditObjectTitle(QObject* owner, __tnstrW& title) override;
};

TSquEntryServicesUi& EntryServicesUi();
