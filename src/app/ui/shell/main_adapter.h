// TUIMain: the main window as the rest of the program reaches it,
// without knowing the window's class: the pages, the search dialogs, the
// inter-process services and the settings pages hold this adapter, which
// forwards each operation to the window.
//
// There is at most one adapter; UIMain() finds it (null before the window
// exists and once it is going). GetUIMainActiveGroup (history/history_main.h)
// answers the group open in the window's active page while the window is
// installed for the history.
//
// CreateSearchingDialog hands out what the installed searching-dialog maker
// makes (wordlist/searching_dialog_factory.h); null without one.
//
// Ownership: the window makes and deletes the adapter; the adapter borrows
// the window and its word input. Threads: GUI thread only.
#pragma once

#include "app/ui/shell/qarn_main.h"
#include "foundation/string_list.h"
#include "history/history_main.h"
#include "wordlist/squ_ui_main.h"

class MultiQarn;
class TQarnMain;
class IWordEdit;
class TSquareFrame;
class TSquareIF;

class TUIMain final : public TSquUIMain {
public:
    TUIMain(TQarnMain* form, IWordEdit* word);
    ~TUIMain() override;
    TUIMain(const TUIMain&) = delete;
    TUIMain& operator=(const TUIMain&) = delete;

    // TSquUIMain.
    QObject* GetHandle() override;
    bool EditWord(bool use_input, int dictionary, const char16_t* word, const Japa* entry, int flag1,
                  int flag2) override;
    void ShowStatusMessage(uint32_t id, int elapsed, int count, int percent) override;
    void SetStatus(const char16_t* text, int elapsed, int count, int percent) override;
    void SetNotice(uint32_t id, int slot) override;
    bool SelectPasteFormat(int* chosen) override;
    void SetWordText(const char16_t* text, bool search) override;
    __tnstrW GetWordText() override;
    __tnstrW GetWordKey() override;
    void RecallWord() override;
    bool IsActive() override;
    void EnableMain(bool enable) override;
    std::unique_ptr<ISearchingDlg> CreateSearchingDialog(QObject* owner, bool restart_mode) override;
    bool BringToFront() override;
    void EnableMainForSearch(bool enable) override;
    void SubSearch(const char16_t* text, bool use_text) override;
    void StopSubSearch() override;
    void PageChanged() override;
    QObject* OpenPopupSearchWindow() override;
    QObject* GetPopupSearchWindowHandle() override;
    QObject* GetPopupEditHandle() override;
    void SetPopupText(const char16_t* text) override;
    void OpenSearchDialog(int kind, const char16_t* text) override;
    void PostOpenCommand(int kind) override;
    void ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) override;
    void MarkViewChanged() override;
    void ApplyViewChanges() override;

    // The window's own operations for the rest of the program.
    bool IsEnabled();
    void BeginSettings() {}
    int EndSettings() { return 0; }
    int RepeatSearch();
    TSquareFrame* GetSquareFrame();
    TSquareIF* GetSquareIF();
    void SetStatusCounts(uint32_t id, int count, int total);
    void SearchLastWord();
    void ToggleWordMark(const char16_t* word, int bits);
    void SetWordMark(const char16_t* word, int bits, bool on);
    void SelectGroupByName(const char16_t* name);
    void SelectGroup(int index);
    void PostDicEditEvent(int dictionary);
    // When the group's dictionaries may be closed: the dictionary wizard
    // installs the groups of `list` (mode 1), then the group opens again
    // and the group selector is filled anew.
    void InstallDictionaries(const tnstrW_vec& list);
    // When the group's dictionaries may be closed: the check of the file
    // (null: the one the backup service named broken), then the group opens
    // again; answers whether the check found the file sound.
    bool CheckDictionary(const char16_t* path);
    bool SaveGroupSettings();
    void ApplyTrayIconSetting();
    // The word caption and the message bar (the view settings page).
    bool GetUIState(TQarnMain::UIState* state);
    void SetUIState(const TQarnMain::UIState& state);

    TQarnMain* Form() const { return form_; }
    // UIMain() answers null from now on; the object itself stays for the
    // pages that still hold it while they close.
    void Unregister();

private:
    TQarnMain* form_;
    IWordEdit* word_;
};

// The adapter, or null.
TUIMain* UIMain();
