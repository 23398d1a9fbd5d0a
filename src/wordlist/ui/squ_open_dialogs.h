// The widget side of the page's opening dialogs and of the search output's
// edit-control target: the three-button question (ShowChoiceDialog) and
// the file-open dialog behind TSquOpenUI, and an EditControlSeam over the
// Popup Search Window's editor. The application installs both at start-up.
//
// Threads: GUI thread only.
#pragma once

#include "wordlist/squ_open_ui.h"

class TSquOpenDialogs : public TSquOpenUI {
public:
    int Choice(QObject* owner, const char16_t* caption, const char16_t* text, const char16_t* first,
               const char16_t* second) override;
    bool BrowseFile(QObject* owner, const char16_t* filter, const char16_t* start, __tnstrW* chosen) override;
};

// Installs one TSquOpenDialogs and the edit-control seam maker.
void InstallSquOpenDialogs();
