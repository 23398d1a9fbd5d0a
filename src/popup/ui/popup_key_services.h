// What the word list's key commands (SquareKeyCommand) need of the pop-up
// windows: the pop-up window behind a record of message 0x8201 (the window
// that sent it), and closing, configuring and asking after pop-ups. The
// pop-up part's share of TSquKeyServices; every other operation goes on to
// the services installed before it (the history, web and help parts).
//
// Ownership: the installed object lives for the program; the window answer
// of FindPopupWindow is valid until the next call.
// Threads: GUI thread only.
#pragma once

#include <memory>

#include "wordlist/squ_key_command.h"

class TPopupBaseWindow;

class TPopupKeyServices : public TSquKeyServices {
public:
    // `next` (may be null: the defaults) takes what the pop-up does not.
    explicit TPopupKeyServices(TSquKeyServices* next);
    ~TPopupKeyServices() override;

    TSquPopupWindow* FindPopupWindow(intptr_t record) override;
    int KeyboardModifiers() override;
    bool ClipboardCapture() override;
    void SetFocusReturn() override;
    void CloseAllPopupSearches() override;
    void ShowPopupConfigDialog(bool flag) override;
    bool PagePopupShowing(Squre* page) override;
    void RecordHistoryWord(const char16_t* word) override;
    void RemoveWordFromHistory(const char16_t* word) override;
    void ToggleMark(Squre* page, const char16_t* key, uint8_t bit) override;
    void RunWebSearch(int site, const char16_t* word) override;
    void TranslateToPopup(const char16_t* text, int x, int y) override;
    void DiscardWebSiteCache() override;
    void ShowHelpTopic(int topic) override;
    TSquKeyServices* Wrapped() override { return &Next(); }

private:
    TSquKeyServices& Next();
    TSquKeyServices* next_;
    TSquKeyServices defaults_;
    class Window;
    std::unique_ptr<Window> window_;
};

// Installs the pop-up's share over what is installed now.
void InstallPopupKeyServices();
