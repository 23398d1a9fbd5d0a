// The keys and characters that pop-up result windows, the word-edit dialog
// and the pop-up edit frame hand to a page (messages 0x8201 and 0x8203),
// the word look-up message 0x8200, and the helpers that open one
// dictionary of a group, find a dictionary file that moved, convert a
// group dictionary's options to and from the property dialog's record, and
// three small tables of the view.
//
// Key word of 0x8201: bits 0-7 the key code; with bit 31 set, bit 8 is Ctrl
// and bit 9 Shift (Alt up); with bit 31 clear the modifiers are read from
// the keyboard when the message is handled. Bit 12 is the sender's mark on
// G. Character word of 0x8203: bits 0-7 the command character, bit 8 the
// Ctrl variant, bits 8-15 a web-search site + 2 for 'w', bit 12 passed on
// with 'G'.
//
// What the commands need of the pop-up windows and of the history, web,
// speech and help parts is TSquKeyServices; each part installs its share
// at start-up. The default finds no pop-up window and does nothing.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "foundation/strings.h"
#include "groups/dic_prop_record.h"

class DICNAME;
class MultiQarn;
class QObject;
class Qarn;
class Squre;
class TDicBackup;

inline constexpr uint32_t kMsgLookupWord = 0x8200;
inline constexpr uint32_t kMsgSquKeyCommand = 0x8201;
inline constexpr uint32_t kMsgPopupLink = 0x8202;
inline constexpr uint32_t kMsgSquCharCommand = 0x8203;
inline constexpr uint32_t kMsgDicEdit = 0x8250;
inline constexpr uint32_t kMsgOpenSettings = 0x8039;

// Bits of the key word.
inline constexpr uint32_t kKeyCtrl = 0x100;
inline constexpr uint32_t kKeyShift = 0x200;
inline constexpr uint32_t kKeySenderMark = 0x1000;
inline constexpr uint32_t kKeyExplicitModifiers = 0x80000000u;

// One pop-up result window as the key commands use it.
class TSquPopupWindow {
public:
    static constexpr uint32_t kFlagNavigation = 0x4000;
    static constexpr uint32_t kFlagClipboardText = 0x800000;

    virtual ~TSquPopupWindow() = default;
    virtual uint32_t Flags() = 0;
    // The headword as stored (a key text or a plain word).
    virtual __tnstrW Headword() = 0;
    virtual void SetNavigationMode(int mode) = 0;
    // Shows the mark state byte of its word.
    virtual void ShowMarkState(uint8_t state) = 0;
    // Copy forms: bit sets of 1 headword, 2 pronunciation, 4 translation,
    // 16 text objects; 8 selects none of these.
    virtual void CopyForms(int forms) = 0;
    virtual void FollowFirstLink() = 0;
    virtual void RebuildLinks() = 0;

    // The window's pop-up search; the operations below apply only when
    // HasSearch.
    virtual bool HasSearch() = 0;
    virtual __tnstrW SearchText() = 0;
    virtual __tnstrW ContextText() = 0;
    virtual __tnstrW CandidateWord() = 0;
    virtual void CloseSearchWindow() = 0;
    virtual void PrevCandidate() = 0;
    virtual void NextCandidate() = 0;
    // The menu window of web searches and translation, run for a text.
    virtual void RunMenuWindow(const char16_t* text) = 0;
    virtual void Position(int* x, int* y) = 0;
    // Speaks a text with the search's completion callback.
    virtual void Speak(const char16_t* text) = 0;
};

class TSquKeyServices {
public:
    virtual ~TSquKeyServices() = default;
    // The pop-up window of a record of the process-wide map; null for a
    // record that is not in it.
    virtual TSquPopupWindow* FindPopupWindow(intptr_t /*record*/) { return nullptr; }
    // Modifiers now held: bit 1 Ctrl, 2 Shift, 4 Alt.
    virtual int KeyboardModifiers();
    // The pop-up launcher's flags.
    virtual bool ClipboardCapture() { return false; }
    virtual void SetFocusReturn() {}
    virtual void CloseAllPopupSearches() {}
    virtual void ShowPopupConfigDialog(bool /*flag*/) {}
    // Whether the page's own pop-up search shows its window.
    virtual bool PagePopupShowing(Squre* /*page*/) { return false; }
    // History and bookmarks.
    virtual void RecordHistoryWord(const char16_t* /*word*/) {}
    virtual void RemoveWordFromHistory(const char16_t* /*word*/) {}
    // The memory mark of a word toggled (bit 0x20) in the page's group.
    virtual void ToggleMark(Squre* /*page*/, const char16_t* /*key*/, uint8_t /*bit*/) {}
    // Web searches, translation and help.
    virtual void RunWebSearch(int /*site*/, const char16_t* /*word*/) {}
    virtual void TranslateToPopup(const char16_t* /*text*/, int /*x*/, int /*y*/) {}
    virtual void DiscardWebSiteCache() {}
    virtual void ShowHelpTopic(int /*topic*/) {}
    // A wrapper that adds to the services installed before it answers
    // those (the wiring check looks through it); null for the others.
    virtual TSquKeyServices* Wrapped() { return nullptr; }
};

TSquKeyServices& SquKeyServices();
// Null restores the default; answers the previous one (null for the default).
TSquKeyServices* SetSquKeyServices(TSquKeyServices* services);

// The window of the one page frame of the program, where deferred commands
// are posted (the page's view when there is none).
QObject* SquareFrameWindow();
void SetSquareFrameWindow(QObject* window);
// The main window, which dictionaries with an automatic name report to
// (message 0x8250).
QObject* SquareMainWindow();
void SetSquareMainWindow(QObject* window);

int SquareLookupWord(Squre* page, const char16_t* text);
intptr_t SquareKeyCommand(Squre* page, uint32_t key, intptr_t record);
int SquareCharCommand(Squre* page, uint32_t character, intptr_t lparam);
// The mark state of a word: its attribute byte in the group with bit 0x20
// the bookmark state (only added for bookmarked words while the profile
// keeps the dictionaries' own marks).
uint8_t SquareMarkState(Squre* page, const char16_t* key, const char16_t* display);

// --- opening a dictionary of a group ---------------------------------------
// The process-wide backup service that every dictionary opened into a
// group is handed to (none: not handed on). Not owned.
void SetSquDicBackup(TDicBackup* backup);
TDicBackup* SquDicBackup();
// The callback given to dictionaries with an automatic name.
using SquDicCallback = void (*)(int dicIndex);
void SetDicCallback(SquDicCallback callback);
// A dictionary with an automatic name reports itself: its callback runs
// with its index in the group. False for a dictionary that has none.
bool ReportAutoNamedDic(const Qarn* dictionary);
// 0 when the dictionary opened (appended to the group), else nonzero with
// the group's error code kept.
int OpenDictionaryWithBackup(MultiQarn* group, const DICNAME& name);
// Which dictionary of the group holds a linked file: the index of the first
// whose folders find `text`, with `name` the link's name as that dictionary
// keeps it (relative to its folders where the path lies inside them); -1
// when none does, `name` then being `text` itself.
int ResolveFileLinkInGroup(MultiQarn* group, __tnstrW* name, const char16_t* text);

// --- tables (0 for any other input) -----------------------------------------
// 2 -> 1, 3 -> 2, 5 -> 3, 6 -> 4, 7 -> 5.
int CodeBaseIndex(int n);
// n -> 1 << n for 0..7.
int ItemBit(int n);
// 1 -> 0x204, 2 -> 16, 3 -> 8, 4 -> 4, 5 -> 1, 6 -> 2, 7 -> 256.
int ItemCopyMask(int item);
