// What the pop-up search needs of the rest of the program, installed at
// start-up: the active group and its settings key, whether the main form
// takes commands, the word registration of launch flag 1, the search
// history, the main window's notices, and the web services (the web-search
// sites, the translation key and the cloud translation, speech, search
// suggestions, the web search window). The
// program fills every member in its composition root (the main window's
// members with the pop-up wiring, the web ones with the web services); an
// empty member answers "nothing": no site, no key, no voice.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class MultiQarn;
class QObject;
class QWidget;
class TRegKey;

// The speech service's progress message to the window that asked for a
// line (speakLine).
inline constexpr uint32_t kMsgSpeechProgress = 0x8221;

struct TPopupServices {
    std::function<MultiQarn*()> activeGroup;
    // The active group's settings key (the caller owns it) and Uniq bits.
    std::function<TRegKey*(int* uniq)> openGroupKey;
    std::function<bool()> mainEnabled;
    // Launch flag 1: the word registration dialog with the text.
    std::function<void(const std::u16string& text)> registerWord;
    std::function<void(const std::u16string& word, const std::u16string& extra)> recordHistory;
    std::function<void(uint32_t id, int slot)> setNotice;
    // The web-search sites, the translation key, speech.
    std::function<int()> webSiteCount;
    std::function<std::u16string(int site)> webSiteName;
    std::function<std::u16string()> translationKey;
    std::function<void(const std::u16string& text)> speak;
    // Reading aloud line by line (the Popup Search Window's editor):
    // whether a voice is there, and its message when not; one line spoken
    // with its progress told to `notify` as message kMsgSpeechProgress
    // (0 when accepted); where that line's speech is (-1 finished, 1 with
    // the offset of the word now spoken, 0 between words); whether a line
    // handed to cloud speech still plays (cloud speech tells no progress);
    // and the stop.
    std::function<bool()> speechAvailable;
    std::function<void(QWidget* owner)> showSpeechUnavailable;
    std::function<int(const std::u16string& line, QObject* notify)> speakLine;
    std::function<int(int* offset)> speechPosition;
    std::function<bool()> cloudSpeechPlaying;
    std::function<void()> stopSpeaking;
    // Cloud translation of a text into a pop-up at a screen point.
    std::function<void(QObject* owner, int x, int y, const std::u16string& text)> translate;
    // Search suggestions for the not-found menu's text, when they are
    // switched on: the list comes to `reply` as message 0x8230 (the
    // texts, then the text asked for), on the GUI thread.
    std::function<void(const std::u16string& text, QObject* reply)> suggest;
    // The word of a shown pop-up for the web search window, which searches
    // it when the window is on and open.
    std::function<void(const std::u16string& word)> webWindowSearch;
};

TPopupServices& PopupServices();
// The group of the main window (TUIMain's active page), or the installed
// provider's; null before the main window exists.
MultiQarn* GetActiveDicGroup();

// The option record from the active group's key or "PSWindow", and the
// Popup Search Window's values; the word list calls them at every group
// change and when it saves its settings (SetSquPopupSettings).
void LoadPopupSettings();
void SavePopupSettings();
