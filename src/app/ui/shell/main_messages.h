// TMainMessages: the main window's message dispatch. One object on the form
// takes what reaches the window as a message and runs the handler for it:
//
// - from other processes over the window's endpoint: WM_COPYDATA (the
//   command interface, copy_data_commands.cpp), WM_USER+33 (commands of
//   the hook, the hook host and this program) and WM_USER+34 (hook keys);
// - from inside the process as AppMessage events: the same two user
//   messages, and the private messages 0x8005-0x8250 of worker threads and
//   modules. Several of these carry pointers or call functions; they exist
//   only as in-process events, and the endpoint refuses them at the socket;
// - from the desktop as Qt's own events and signals: dropped files (posted
//   on as 0x8240), the back and forward keys and mouse buttons, palette
//   changes, the session's commit-data request (a forced close), clipboard
//   changes and Alt+M (the menu bar shown or hidden); logind's sleep and
//   wake-up (sleep_watch.h) as power broadcasts.
//
// State it keeps for the form: the shared pop-up state of the command
// interface (DdeDicMan), the pending pop-up text and the suggested word.
// The hook key buffer, the history-pending flag (0x802B) and suspend and
// resume are the form's own.
//
// Ownership: owned by the form, made after the form's parts, reset at the
// form's shut-down (before the parts go). Borrows the form.
// Threads: GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winmsg.h"
#include "program/ui/main_services.h"
#include "program/ui/main_window_messages.h"

class AppMessage;
class Japa;
class TQarnMain;
class TSleepWatch;

// 0x8014: a deferred word edit, deleted by its handler.
struct ReturnProcStruct {
    int dictionary = -1;
    std::u16string word;
    std::unique_ptr<Japa> entry;  // null: no entry
};

// 0x8226: a request record whose function is called with the record and
// wParam on the GUI thread.
struct MainThreadCallRecord {
    intptr_t (*function)(MainThreadCallRecord* record, uintptr_t wparam) = nullptr;
};

// The number of the last message the dispatch took (from any source), for
// the crash report (process-wide; written on the GUI thread, read anywhere).
uint32_t LastWindowMessageNumber();

class TMainMessages : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kSimulateInputMax = 1024;
    static constexpr int64_t kBroadcastQueryDeny = 0x424D5144;

    explicit TMainMessages(TQarnMain& form);
    ~TMainMessages() override;

    // A message from the window's endpoint (any process); false when the
    // dispatch does not take it.
    bool HandleWindowMessage(const WindowMessage& message, int64_t* result);
    // An AppMessage of the form; false when the dispatch does not take it.
    bool HandleAppMessage(AppMessage* message);

    int64_t WMUserCommand(uint64_t wparam, uint64_t lparam);
    void WMHookKey(uint64_t key, uint64_t mask);
    int64_t WMPowerBroadcast(uint32_t event, int64_t lparam);
    // The command interface; `sender` is wParam, the sending window or 0.
    int64_t EvCopyData(uint64_t code, const std::vector<uint8_t>& data, WindowHandle sender);

    // The pop-up state for the active group: false without an active group
    // or with an empty one (an existing state is deleted then).
    bool EnsureDdeDicMan();
    void ReleaseDdeDicMan();
    const std::shared_ptr<DdeDicMan>& DicMan() const { return dde_; }
    // Puts the word at `position` of the text (-1: a leading "N," gives it)
    // into the word input and searches; with `longest`, the group's longest
    // match from there when it finds one.
    void SimulateInputWord(std::u16string text, int position, bool longest);

    // Helpers of the clipboard capture: a deferred word edit, a deferred
    // pop-up search (false when the pop-up search refuses the text).
    void QueueClipWordEdit(const char16_t* word, const Japa* entry);
    bool RequestPopupSearch(const char16_t* text);

    const std::u16string& SuggestedWord() const { return suggestedWord_; }
    IClipCapture& Capture();
    TSleepWatch& SleepWatch() { return *sleepWatch_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MainEnabled() const;
    void OnSuggestions(uintptr_t valid, const void* list);
    void OnDroppedFiles(void* list);
    void OnDicEdit(int dictionary);
    void StepView(bool forward);

    TQarnMain& form_;
    std::shared_ptr<DdeDicMan> dde_;
    std::u16string pendingPopupText_;
    std::u16string suggestedWord_;
    QPointer<QWindow> lastActiveWindow_;
    std::unique_ptr<IClipCapture> ownCapture_;
    TSleepWatch* sleepWatch_ = nullptr;  // a child of this object
};
