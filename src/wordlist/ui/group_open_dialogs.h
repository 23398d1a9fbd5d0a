// TGroupOpenDialogs: the page's opening dialogs (TSquOpenDialogs) with the
// new-dictionary dialog of the group settings behind "Create" in the
// question about a missing dictionary: the file is made at the missing
// dictionary's path, with the language processor the user picks, and the
// page opens it in the group's place.
//
// Ownership: installed objects are static and outlive the pages.
// Threads: GUI thread only.
#pragma once

#include "wordlist/ui/squ_open_dialogs.h"

class TGroupOpenDialogs : public TSquOpenDialogs {
public:
    bool CreateDictionary(QObject* owner, const char16_t* path, __tnstrW* chosen) override;
};
