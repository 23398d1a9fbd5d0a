// TCBCapture: the clipboard capture of the main window. Each clipboard
// change is queued (at most 8 pending) and a deferred message asks for its
// processing; after the capture delay the change is recorded in the
// clipboard history, and, when capture is allowed (automatic mode on, a
// group with dictionaries, another program in front whose title passes the
// restriction list, text on the clipboard), the text is read, shaped and
// routed by the mode bits: the main window's word input, a pop-up search,
// the Popup Search Window, or the word registration.
//
// The clipboard itself is a TClipboardSource (platform/clipboard_x11.h on
// the desktop): one bounded read per change, so a hung selection owner
// costs at most the source's time-out. The foreground window, its title and
// its process come from the desktop layer.
//
// This class is the capture's core and has no toolkit; TCBCaptureImpl
// (popup/ui/capture/) binds it to the main window: it posts the deferred
// message, waits the delay on a timer and implements the routing
// operations, which answer "nothing done" here.
//
// Ownership: owns its history and the queue; borrows the clipboard source.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard_x11.h"
#include "popup/clip_history.h"

class Japa;

// The clipboard as the capture reads it.
using TClipboardSource = ClipboardReader;

// Mode bits of Common\CBMode.
inline constexpr uint32_t kCbAuto = 0x1;
inline constexpr uint32_t kCbBringUp = 0x2;
inline constexpr uint32_t kCbTrim = 0x4;
inline constexpr uint32_t kCbLower = 0x8;
inline constexpr uint32_t kCbSkipNonWord = 0x10;
inline constexpr uint32_t kCbSearchWindow = 0x20;
inline constexpr uint32_t kCbRegister = 0x40;
inline constexpr uint32_t kCbNoMenu = 0x80;
inline constexpr uint32_t kCbRemember = 0x200;
inline constexpr uint32_t kCbPopup = 0x400;
inline constexpr uint32_t kCbSkipRepeat = 0x1000;
inline constexpr uint32_t kCbDefaultMode = 0x404;

class TCBCapture {
public:
    static constexpr size_t kQueueSize = 8;
    static constexpr size_t kMaxWordUnits = 1024;
    // Read bound of a text that has no limit of its own (main search,
    // registration): more than the word input ever takes.
    static constexpr size_t kUnboundedRead = 65536;

    using ModeListener = std::function<void(int)>;

    // `ownPid`: the main window's process; `clipboard` may be null (no text).
    TCBCapture(uint32_t ownPid, TClipboardSource* clipboard);
    virtual ~TCBCapture();
    TCBCapture(const TCBCapture&) = delete;
    TCBCapture& operator=(const TCBCapture&) = delete;

    void LoadSettings();
    void SaveSettings();
    uint32_t GetMode() const { return mode_; }
    void SetMode(uint32_t mode);
    // target 0 (main search), kCbPopup or kCbSearchWindow.
    void SetAutoMode(uint32_t target);
    void AddModeListener(ModeListener listener) { listeners_.push_back(std::move(listener)); }
    const std::u16string& Restriction() const { return restriction_; }
    void SetRestriction(const std::u16string& list) { restriction_ = list; }
    int DelayMs() const { return delayMs_; }

    // A clipboard change: queued with its time; true when the caller must
    // post the deferred processing message.
    bool OnClipboardChange();
    // The deferred work of the oldest queued change (after the delay).
    void ProcessQueued();
    size_t Pending() const { return queue_.size(); }
    // A one-time capture into a pop-up: no queue, no delay, no CanCapture.
    int CaptureOnce();
    // The shaped clipboard text (null-free); false when there is none.
    // `maxLength` 0: no limit of its own. `entry` (may be null) gets the
    // translation of a two-line text with mode bit 0x40.
    bool ReadText(size_t maxLength, std::u16string* text, Japa* entry);
    // Writes the history's queue (the main window's idle step).
    bool FlushHistory() { return history_.Save(); }
    TClipHistory& History() { return history_; }

    // Shapes `source` by the mode bits into `out`; a second part after a
    // line break becomes `entry` with bit 0x40 (when entry is not null).
    static void ShapeText(uint32_t mode, std::u16string_view source, std::u16string* out, Japa* entry);

    bool CanCapture();
    bool IsExcludedWindow(uint64_t window);
    int Process(uint32_t mode);

    // Milliseconds of a monotonic clock (tests may replace it).
    static void SetClock(int64_t (*clock)());

protected:
    void SetClipboard(TClipboardSource* clipboard) { clipboard_ = clipboard; }
    virtual bool MayCapture() { return true; }
    virtual bool HasDictionaries() { return false; }
    virtual void RegisterWordAndTranslation(const std::u16string& word, const Japa* entry) {}
    virtual bool PopupText(const std::u16string& text, uint64_t window, bool noMenu) { return false; }
    // Whether PopupText uses its window (asking the desktop for the
    // foreground window costs a round trip to the display server).
    virtual bool PopupTextUsesWindow() const { return true; }
    virtual void MainSearch(const std::u16string& text, bool remember) {}
    virtual void BringUp() {}
    virtual void ForceForeground() {}
    virtual bool SearchWindowText(const std::u16string& text) { return false; }

private:
    bool CaptureFromQueue();
    bool ReadShaped(uint32_t mode, size_t maxLength, std::u16string* text, Japa* entry);

    uint32_t ownPid_;
    TClipboardSource* clipboard_;
    uint32_t mode_ = kCbDefaultMode;
    std::u16string restriction_;
    int delayMs_ = 50;
    std::deque<int64_t> queue_;
    int64_t lastCapture_ = 0;
    std::u16string lastCaptured_;
    std::vector<ModeListener> listeners_;
    TClipHistory history_;
    // The text of the change being processed, handed over by the history.
    bool haveChangeText_ = false;
    std::u16string changeText_;
};

// Common\QPNChar: the pop-up text limit in characters, 0 none.
int PopupTextLimit();
