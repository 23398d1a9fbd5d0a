/*
 * Queues clipboard changes by arrival time, then reads, shapes and routes their text by the mode
 * bits. ProcessQueued offers the text to the history first and keeps it for the capture, so both
 * work from one read. From there CaptureFromQueue asks CanCapture and calls Process, which shapes
 * the text and hands it to one of the virtual routing operations. CaptureOnce enters at Process,
 * past the queue and CanCapture.
 */
#include "popup/cb_capture.h"

#include <chrono>

#include "dictionary/japa.h"
#include "groups/search_pool.h"
#include "langproc/word_char.h"
#include "platform/desktop.h"
#include "settings/qn_profile.h"

namespace {

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shared by all instances; passing null to SetClock restores the steady clock.
int64_t (*g_clock)() = &SteadyMs;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the character at `i` (2 for a whole surrogate pair).
size_t CharUnits(std::u16string_view s, size_t i) {
    // A lone surrogate counts as one unit, so a scan always moves on and never looks past the end.
    return IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1;
}

}  // namespace

int PopupTextLimit() { return AppProfile().ReadInteger(u"Common", u"QPNChar", 0); }

void TCBCapture::SetClock(int64_t (*clock)()) { g_clock = clock ? clock : &SteadyMs; }

// Starting lastCapture_ at the present time means changes in the first 500 ms are not captured.
TCBCapture::TCBCapture(uint32_t ownPid, TClipboardSource* clipboard)
    : ownPid_(ownPid), clipboard_(clipboard), lastCapture_(g_clock()) {}

TCBCapture::~TCBCapture() = default;

void TCBCapture::LoadSettings() {
    SetMode(static_cast<uint32_t>(AppProfile().ReadInteger(u"Common", u"CBMode", static_cast<int>(kCbDefaultMode))));
    restriction_ = AppProfile().ReadString(u"Common", u"ASRest", u"").view();
    delayMs_ = AppProfile().ReadInteger(u"Common", u"CBDelayedTime", 50);
    if (delayMs_ < 0) delayMs_ = 0;
}

void TCBCapture::SaveSettings() {
    AppProfile().WriteInteger(u"Common", u"CBMode", static_cast<int>(mode_));
    AppProfile().WriteString(u"Common", u"ASRest", restriction_.c_str());
}

void TCBCapture::SetMode(uint32_t mode) {
    // Listeners hear only of a flip of the automatic bit: 0x404 to 0x405 notifies, 0x404 to 0x400
    // does not. They run after mode_ is set.
    const bool changed = ((mode ^ mode_) & kCbAuto) != 0;
    mode_ = mode;
    if (changed)
        for (const ModeListener& listener : listeners_) listener(0);
}

// Replaces the two destination bits and keeps the rest: mode 0x404 with target 0x20 becomes 0x25.
void TCBCapture::SetAutoMode(uint32_t target) { SetMode(target | (mode_ & ~(kCbPopup | kCbSearchWindow)) | kCbAuto); }

bool TCBCapture::OnClipboardChange() {
    if (queue_.size() >= kQueueSize) return false;
    queue_.push_back(g_clock());
    return true;
}

void TCBCapture::ProcessQueued() {
    // Recording does not depend on the queue or on automatic mode.
    if (IsClipHistoryEnabled()) {
        const int maxTextSize = ClipHistorySettings().maxTextSize;
        std::u16string text;
        const bool bounded = maxTextSize > 0;
        if (clipboard_ && clipboard_->ReadText(&text, bounded ? static_cast<size_t>(maxTextSize) : kUnboundedRead,
                                               bounded)) {
            history_.Record(text);
            // The capture below uses this same text, without a second read.
            haveChangeText_ = true;
            changeText_ = std::move(text);
        }
    }
    if (queue_.empty()) {
        haveChangeText_ = false;
        changeText_.clear();
        return;
    }
    const int64_t stamp = queue_.front();
    queue_.pop_front();
    // The stamp is the arrival time, so changes that came in during the last capture are dropped
    // too. With lastCapture_ at 10000, a stamp of 10500 is skipped and 10501 goes on. A capture
    // that answers 0 does not restart the pause.
    if (stamp - lastCapture_ > 500 && CaptureFromQueue()) lastCapture_ = g_clock();
    // The kept text belongs to this change alone; left set, it would answer a later ReadText with
    // old content.
    haveChangeText_ = false;
    changeText_.clear();
}

bool TCBCapture::CaptureFromQueue() { return CanCapture() && Process(mode_) != 0; }

bool TCBCapture::CanCapture() {
    // The cheap tests come first, before the desktop is asked for the front window.
    if (!(mode_ & kCbAuto) || !HasDictionaries()) return false;
    Desktop& desktop = CurrentDesktop();
    const DesktopWindow front = desktop.ForegroundWindow();
    if (front && desktop.WindowProcess(front) == ownPid_) return false;
    return MayCapture();
}

bool TCBCapture::IsExcludedWindow(uint64_t window) {
    // The list names titles that may be captured: with "Reader;Notes", a title containing "Notes"
    // answers false and one with neither answers true. An empty list excludes nothing.
    if (restriction_.empty()) return false;
    if (!window) window = CurrentDesktop().ForegroundWindow();
    const std::u16string title = window ? CurrentDesktop().WindowTitle(window) : std::u16string();
    size_t start = 0;
    while (start <= restriction_.size()) {
        size_t end = restriction_.find(u';', start);
        if (end == std::u16string::npos) end = restriction_.size();
        // Empty entries, as in "a;;b", are skipped because an empty string is found in every
        // title.
        if (end > start && title.find(restriction_.substr(start, end - start)) != std::u16string::npos) return false;
        start = end + 1;
    }
    return true;
}

bool TCBCapture::ReadText(size_t maxLength, std::u16string* text, Japa* entry) {
    return ReadShaped(mode_, maxLength, text, entry);
}

bool TCBCapture::ReadShaped(uint32_t mode, size_t maxLength, std::u16string* text, Japa* entry) {
    std::u16string raw;
    const bool bounded = maxLength > 0;
    if (haveChangeText_) {
        // Text over the limit is refused whole, not cut.
        if (bounded && changeText_.size() > maxLength) return false;
        raw = changeText_;
    } else if (!clipboard_ || !clipboard_->ReadText(&raw, bounded ? maxLength : kUnboundedRead, bounded)) {
        return false;
    }
    ShapeText(mode, raw, text, entry);
    return true;
}

void TCBCapture::ShapeText(uint32_t mode, std::u16string_view s, std::u16string* out, Japa* entry) {
    out->clear();
    size_t begin = 0, end = s.size();
    // Skips leading characters only; trailing ones stay.
    if ((mode & kCbSkipNonWord) && !(mode & kCbSearchWindow)) {
        while (begin < end && !IsWordChar(s[begin])) begin += CharUnits(s, begin);
    }
    if (mode & kCbTrim) {
        while (begin < end && s[begin] <= 0x20) ++begin;
        while (end > begin && s[end - 1] <= 0x20) --end;
    }
    const bool keepAll = (mode & (kCbPopup | kCbSearchWindow)) != 0;
    for (size_t i = begin; i < end;) {
        const size_t n = CharUnits(s, i);
        const char16_t c = s[i];
        if ((mode & kCbRegister) && (c == u'\r' || c == u'\n')) {
            size_t rest = i + 1;
            // CR LF counts as one break: "cat\r\nneko" gives "cat" in out and "neko" for the
            // entry.
            if (c == u'\r' && rest < end && s[rest] == u'\n') ++rest;
            if (entry) {
                std::u16string second(s.substr(rest, end - rest));
                // SetJapaText gets a bare pointer, so the terminator is added to the text itself.
                second.push_back(0);
                SetJapaText(second.data(), *entry, true, false);
            }
            return;
        }
        // Outside the pop-up and search window modes, control characters vanish without a space:
        // "a\tb" becomes "ab".
        if (keepAll || c >= 0x20) out->append(s.substr(i, n));
        i += n;
    }
}

int TCBCapture::Process(uint32_t mode) {
    // This check holds for CaptureOnce as well.
    if (IsExcludedWindow(0)) return 0;
    const bool popup = (mode & kCbPopup) != 0;
    const bool withEntry = (mode & kCbRegister) && !(mode & (kCbPopup | kCbSearchWindow));
    const int limit = popup ? PopupTextLimit() : 0;
    std::u16string text;
    Japa entry;
    if (!ReadShaped(mode, limit > 0 ? static_cast<size_t>(limit) : 0, &text, withEntry ? &entry : nullptr)) return 0;
    if (text.empty()) return 0;
    if (mode & kCbSkipRepeat) {
        // Compared before cutting and lowercasing, and remembered before routing, so a text whose
        // pop-up fails still counts as seen.
        if (text == lastCaptured_) return 0;
        lastCaptured_ = text;
    } else {
        // Forgets the last text, so switching the bit on later starts afresh.
        lastCaptured_.clear();
    }
    if (mode & kCbSearchWindow) return SearchWindowText(text) ? 1 : 0;
    if (text.size() > kMaxWordUnits) {
        size_t cut = kMaxWordUnits;
        // Keeps a surrogate pair whole: if units 1023 and 1024 form one, the cut moves back to
        // 1023.
        if (IsLow(text[cut]) && IsHigh(text[cut - 1])) --cut;
        text.resize(cut);
    }
    if (mode & kCbLower)
        for (char16_t& c : text) c = CharLowerW(c);
    if ((mode & kCbRegister) && !popup) {
        if (mode & kCbBringUp) ForceForeground();
        RegisterWordAndTranslation(text, withEntry ? &entry : nullptr);
        // Answers 0 even though the word was handed over, so registration does not start the 500
        // ms pause.
        return 0;
    }
    if (!popup) {
        MainSearch(text, (mode & kCbBringUp) && (mode & kCbRemember));
        if (mode & kCbBringUp) BringUp();
        return 1;
    }
    // The front window is looked up only if the pop-up will use it.
    const uint64_t front = PopupTextUsesWindow() ? CurrentDesktop().ForegroundWindow() : 0;
    return PopupText(text, front, (mode & kCbNoMenu) != 0) ? 1 : 0;
}

int TCBCapture::CaptureOnce() { return Process(mode_ | kCbPopup); }
