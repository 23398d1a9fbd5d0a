// TQarnMainAdapter: the main window's side of TUIMain
// (program/ui/main_window.h), the interface through which the rest of the
// program reaches the window; it forwards each operation to the window and
// its word input, and installs itself as UIMain() while it lives.
//
// Ownership: the window makes and deletes the adapter; the adapter borrows
// the window and its word input. Threads: GUI thread only.
#pragma once

#include "app/ui/shell/qarn_main.h"
#include "history/history_main.h"
#include "program/ui/main_window.h"

class MultiQarn;
class TQarnMain;
class IWordEdit;
class TSquareFrame;
class TSquareIF;

class TQarnMainAdapter final : public TUIMain {
public:
    TQarnMainAdapter(TQarnMain* form, IWordEdit* word);
    ~TQarnMainAdapter() override;
    TQarnMainAdapter(const TQarnMainAdapter&) = delete;
    TQarnMainAdapter& operator=(const TQarnMainAdapter&) = delete;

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

    // TUIMain.
    bool IsEnabled() override;
    int RepeatSearch() override;
    TSquareFrame* GetSquareFrame() override;
    TSquareIF* GetSquareIF() override;
    void SetStatusCounts(uint32_t id, int count, int total) override;
    void SearchLastWord() override;
    void ToggleWordMark(const char16_t* word, int bits) override;
    void SetWordMark(const char16_t* word, int bits, bool on) override;
    void SelectGroupByName(const char16_t* name) override;
    void SelectGroup(int index) override;
    void PostDicEditEvent(int dictionary) override;
    void InstallDictionaries(const tnstrW_vec& list) override;
    bool CheckDictionary(const char16_t* path) override;
    bool SaveGroupSettings() override;
    void ApplyTrayIconSetting() override;
    // The word caption and the message bar (the view settings page).
    bool GetUIState(UIState* state) override;
    void SetUIState(const UIState& state) override;

    TQarnMain* Form() const override { return form_; }
    // UIMain() answers null from now on; the object itself stays for the
    // pages that still hold it while they close.
    void Unregister();

private:
    TQarnMain* form_;
    IWordEdit* word_;
};

