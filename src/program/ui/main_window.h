// TUIMain: the main window as the rest of the program reaches it, without
// knowing the window's class: the pages, the search dialogs, the
// inter-process services and the settings pages hold this interface. The
// shell's adapter (app/ui/shell/main_adapter.h) implements it and forwards
// each operation to the window.
//
// There is at most one installed; UIMain() finds it (null before the window
// exists and once it is going). GetUIMainActiveGroup (history/history_main.h)
// answers the group open in the window's active page while the window is
// installed for the history.
//
// CreateSearchingDialog hands out what the installed searching-dialog maker
// makes (wordlist/searching_dialog_factory.h); null without one.
//
// Ownership: the window owns its adapter; SetUIMain only names it.
// Threads: GUI thread only.
#pragma once

#include "foundation/string_list.h"
#include "history/history_main.h"
#include "program/ui/main_form.h"
#include "wordlist/squ_ui_main.h"

class TSquareFrame;
class TSquareIF;

class TUIMain : public TSquUIMain {
public:
    using UIState = TMainUIState;

    // The window's own operations for the rest of the program.
    virtual bool IsEnabled() = 0;
    void BeginSettings() {}
    int EndSettings() { return 0; }
    virtual int RepeatSearch() = 0;
    virtual TSquareFrame* GetSquareFrame() = 0;
    virtual TSquareIF* GetSquareIF() = 0;
    virtual void SetStatusCounts(uint32_t id, int count, int total) = 0;
    virtual void SearchLastWord() = 0;
    virtual void ToggleWordMark(const char16_t* word, int bits) = 0;
    virtual void SetWordMark(const char16_t* word, int bits, bool on) = 0;
    virtual void SelectGroupByName(const char16_t* name) = 0;
    virtual void SelectGroup(int index) = 0;
    virtual void PostDicEditEvent(int dictionary) = 0;
    // When the group's dictionaries may be closed: the dictionary wizard
    // installs the groups of `list` (mode 1), then the group opens again
    // and the group selector is filled anew.
    virtual void InstallDictionaries(const tnstrW_vec& list) = 0;
    // When the group's dictionaries may be closed: the check of the file
    // (null: the one the backup service named broken), then the group opens
    // again; answers whether the check found the file sound.
    virtual bool CheckDictionary(const char16_t* path) = 0;
    virtual bool SaveGroupSettings() = 0;
    virtual void ApplyTrayIconSetting() = 0;
    // The word caption and the message bar (the view settings page).
    virtual bool GetUIState(UIState* state) = 0;
    virtual void SetUIState(const UIState& state) = 0;

    // The window's form.
    virtual TQarnMainForm* Form() const = 0;
};

// The installed window, or null.
TUIMain* UIMain();
// Names the window's adapter (null: none); the adapter calls it as it is
// made and as it goes.
void SetUIMain(TUIMain* main);
