// What the history and bookmarks ask of the main window, and the services
// of later parts of the program that they call, each with a plain default
// until the part that owns it installs its own.
//
// THistoryUIMain: the main window's adapter as these parts see it; null
// until the main window installs itself (SetHistoryUIMain), and callers
// test it. THistoryServices: word editing, the Popup Search Window, speech,
// web search and playing a sound link; the defaults do nothing (no voice,
// no site) and answer failure.
//
// Ownership: both belong to whoever installs them and must outlive their
// installation. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings.h"

class JLink;
class Japa;
class MultiQarn;

class THistoryUIMain {
public:
    virtual ~THistoryUIMain() = default;
    // The main window's active dictionary group, or null.
    virtual MultiQarn* GetActiveGroup() = 0;
    virtual __tnstrW GetInputWord() = 0;
    // Puts the text into the word input; with `search` it is looked up.
    virtual void SetInputWord(const char16_t* text, bool search) = 0;
    // The sub-search of the word, or of the word input's text for null.
    virtual void SubSearch(const char16_t* word) = 0;
    // Flips attribute bits of the word's entry (0x20: the memory mark,
    // which the word lists write to the bookmarks).
    virtual void ToggleWordAttr(const char16_t* word, uint8_t bits) = 0;
    // The word's attribute bits changed: recompute and redraw it.
    virtual void UpdateWordAttr(const char16_t* word, uint8_t bits, uint8_t value) = 0;
};

THistoryUIMain* GetHistoryUIMain();
// Answers the previous adapter.
THistoryUIMain* SetHistoryUIMain(THistoryUIMain* main);
// The adapter's active group, null without the adapter.
MultiQarn* GetUIMainActiveGroup();

class THistoryServices {
public:
    virtual ~THistoryServices() = default;
    // The word editor; false when nothing was edited.
    virtual bool EditWordDialog(void* owner, const char16_t* word, int dictionary, Japa* entry, bool choose_dictionary,
                                int flag) {
        return false;
    }
    // Opens a text file in the Popup Search Window, selecting the range
    // when position >= 0, else going to the line when line >= 0.
    virtual bool OpenTextInPSWindow(const char16_t* path, int position, int length, int line) { return false; }
    // Speaks the text; 0, or a failure code (16: not started).
    virtual int SpeakText(const char16_t* text, void* owner) { return 16; }
    // The web-search sites' names, in site-index order.
    virtual std::vector<std::u16string> WebSearchSites() { return {}; }
    virtual bool RunWebSearch(void* owner, int site, const char16_t* word) { return false; }
    // Plays a sound file link of an entry (its Execute); false when it did not.
    virtual bool PlaySoundLink(void* owner, JLink* link) { return false; }
    // A wrapper that adds to the services installed before it answers
    // those (the wiring check looks through it); null for the others.
    virtual THistoryServices* Wrapped() { return nullptr; }
};

// The installed services, or the plain defaults. Never null.
THistoryServices& HistoryServices();
THistoryServices* SetHistoryServices(THistoryServices* services);

// The first sound-file link (mp3, wav, wma, ogg, mid) of an entry, or null.
JLink* FindSoundLink(Japa& entry);
// Looks the word up exactly in the group: under its processor's key form
// (key, TAB, word), else under the key part alone (dictionaries imported
// without display parts keep their headwords so); true with the entry
// filled.
bool FindWordEntry(MultiQarn* group, const char16_t* word, Japa* entry);
// Whether a dictionary of the group holds the word, in either of those forms.
bool GroupHoldsWord(MultiQarn* group, const char16_t* word);
