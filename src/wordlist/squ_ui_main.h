// What a page of the word list asks of the main window, without knowing
// the window's class.
//
// TSquUIMain: the main window's adapter as the pages see it (the main
// window's TUIMain derives from it and adds what other parts of the
// program use). Every operation but PageChanged and ShowPageStatus is the
// main window's to say; PageChanged does nothing by default.
// TSquUIWord: the main window's word input as the pages see it (the main
// window's IWordEdit derives from it). Its key text is the text the
// program last put in; the input shows its display form.
// ISearchingDlg (groups/searching_dlg.h): the small searching dialog that
// a long search shows while it runs (CreateSearchingDialog hands one out).
//
// Windows are the QObjects that receive the window's messages; null means
// none. Texts answered by value are copies.
//
// Ownership: the page borrows the adapter and the word input for its life;
// a searching dialog belongs to the caller of CreateSearchingDialog.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings.h"
#include "groups/searching_dlg.h"

class Japa;
class QObject;

class TSquUIMain {
public:
    virtual ~TSquUIMain() = default;

    virtual QObject* GetHandle() = 0;
    // Opens the word editor; false when it changed nothing. With
    // `use_input` and an empty word input nothing is done.
    virtual bool EditWord(bool use_input, int dictionary, const char16_t* word, const Japa* entry, int flag1,
                          int flag2) = 0;
    // The status line: a message text (or a text) with the elapsed
    // milliseconds, a count and a percentage; -1 leaves a value out.
    virtual void ShowStatusMessage(uint32_t id, int elapsed, int count, int percent) = 0;
    virtual void SetStatus(const char16_t* text, int elapsed, int count, int percent) = 0;
    virtual void SetNotice(uint32_t id, int slot) = 0;
    // The paste-format dialog; true with the chosen index when closed with OK.
    virtual bool SelectPasteFormat(int* chosen) = 0;
    // Puts a text into the word input; with `search` the main window looks
    // it up. A null or empty text clears the input.
    virtual void SetWordText(const char16_t* text, bool search) = 0;
    virtual __tnstrW GetWordText() = 0;
    // The word last set by the program, else the typed text.
    virtual __tnstrW GetWordKey() = 0;
    virtual void RecallWord() = 0;
    virtual bool IsActive() = 0;
    virtual void EnableMain(bool enable) = 0;
    // Null when the dialog cannot be made.
    virtual std::unique_ptr<ISearchingDlg> CreateSearchingDialog(QObject* owner, bool restart_mode) = 0;
    virtual bool BringToFront() = 0;
    virtual void EnableMainForSearch(bool enable) = 0;
    virtual void SubSearch(const char16_t* text, bool use_text) = 0;
    virtual void StopSubSearch() = 0;
    // Another page became the active one.
    virtual void PageChanged() {}
    // The progress display of the main window (a web search's, kind 2).
    virtual void ShowProgress(int /*value*/, int /*kind*/) {}
    virtual QObject* OpenPopupSearchWindow() = 0;
    // The Popup Search Window when it exists, without opening it.
    virtual QObject* GetPopupSearchWindowHandle() { return nullptr; }
    virtual QObject* GetPopupEditHandle() = 0;
    virtual void SetPopupText(const char16_t* text) = 0;
    // Kind 1 or 2; kind 1 without a text takes the word input's.
    virtual void OpenSearchDialog(int kind, const char16_t* text) = 0;
    // Posts the settings command (0 edit the current entry, 1 options).
    virtual void PostOpenCommand(int kind) = 0;
    // The view fonts changed (a page zoomed them): MarkViewChanged notes it,
    // ApplyViewChanges then has every page and the word input read them.
    virtual void MarkViewChanged() = 0;
    virtual void ApplyViewChanges() = 0;
    // The active page's status, as its engine set it (the page frame calls
    // it for the active page only); by default the status line.
    virtual void ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) {
        SetStatus(text, elapsed, count, percent);
    }
};

class TSquUIWord {
public:
    virtual ~TSquUIWord() = default;
    // Keeps `text` as the key text and shows its display form.
    virtual void SetText(const char16_t* text) = 0;
    // What the input shows.
    virtual __tnstrW GetText() = 0;
    // The key text when there is one, else what the input shows.
    virtual __tnstrW GetKeyText() = 0;
    virtual int GetLength() = 0;
    virtual bool IsRecallable() = 0;
};
