// TUIMain and IWordEdit: the main window's adapter and its word input as the
// page frame holds them. The main window implements both (another part of
// the program); tests give fakes. The pages themselves see only the
// engine-side bases (wordlist/squ_ui_main.h).
//
// Ownership: the main window owns both; the frame borrows them for its life.
// Threads: GUI thread only.
#pragma once

#include "wordlist/squ_ui_main.h"

class TSquareIF;

class TUIMain : public TSquUIMain {
public:
    // The active page changed (PageChanged of the base): the main window
    // shows the page's status, selects its group in the group box and
    // reopens the group when it was closed for the time being.
    // The status of the active page, as its engine set it.
    virtual void ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) {
        SetStatus(text, elapsed, count, percent);
    }
};

class IWordEdit : public TSquUIWord {};
