// What the page's entry commands ask of other parts of the program: the
// makers of new objects, the clipboard's offer, the dictionary choice of a
// new object's entry, the registration dialog's object kind, the objects
// dialog, the title question, speech and the cloud translation. The
// defaults make nothing and offer nothing (no speech, no translation), so
// the commands that need them do nothing and the menus leave them out; the
// application installs the dialogs at start-up (InstallEntryCommands).
//
// SquPageSetup: what each new page is given at start-up (its dictionary
// choice and batch dialog); the page interface runs it for every page.
//
// Ownership: the installed services belong to the installer and outlive
// their installation. Threads: GUI thread only.
#pragma once

#include <functional>

#include "foundation/strings.h"

class DicOwner;
class JLink;
class JLinks;
class MultiQarn;
class QObject;
class Squre;

class SquEntryServices {
public:
    // Object sources.
    static constexpr int kFromClipboard = 1;
    static constexpr int kNewOle = 4;
    static constexpr int kNewFileLink = 5;
    static constexpr int kNewEmbeddedFile = 6;

    virtual ~SquEntryServices() = default;
    // A new object of `dictionary` from a source above (with `link` the
    // clipboard's OLE link); the caller owns it. Null: nothing was made
    // (cancelled, or nothing on offer).
    virtual JLink* MakeObject(QObject* /*owner*/, int /*source*/, bool /*link*/, DicOwner* /*dictionary*/) {
        return nullptr;
    }
    // Whether the clipboard offers an object to paste (with `link`: an OLE
    // link).
    virtual bool CanPaste(bool /*link*/) { return false; }
    // The dictionary that takes a new object of `key` when not exactly one
    // holds it; `preset` is the one offered first. -1 when cancelled or
    // when no dictionary qualifies.
    virtual int ChooseDictionary(QObject* /*owner*/, MultiQarn* /*group*/, const char16_t* /*key*/, int /*preset*/) {
        return -1;
    }
    // The registration dictionary the word editor remembers, -1 when that
    // option is off.
    virtual int RememberedDictionary() { return -1; }
    // The object kind the next registration dialog adds (1 new OLE object,
    // 2 file link, 3 embedded file, 5 paste, 6 paste a link, 0 none).
    virtual void SetPendingObjectKind(int /*kind*/) {}
    // The objects dialog over an entry's objects with `selected` chosen;
    // true when it changed something.
    virtual bool EditObjects(QObject* /*owner*/, JLinks* /*objects*/, DicOwner* /*dictionary*/, int /*selected*/) {
        return false;
    }
    // The one-line question for an object's title; false when cancelled.
    virtual bool EditObjectTitle(QObject* /*owner*/, __tnstrW& /*title*/) { return false; }
    virtual bool SpeechAvailable() { return false; }
    // 0 when the text is spoken, else a failure code.
    virtual int SpeakText(QObject* /*owner*/, const char16_t* /*text*/) { return 16; }
    virtual bool TranslationAvailable() { return false; }
    // Translates the text into a pop-up of the page at a screen point.
    virtual void TranslateToPopup(Squre* /*page*/, const char16_t* /*text*/, int /*x*/, int /*y*/) {}
    // A wrapper that adds to the services installed before it answers
    // those (the wiring check looks through it); null for the others.
    virtual SquEntryServices* Wrapped() { return nullptr; }
};

// The installed services, or the defaults; never null.
SquEntryServices& EntryServices();
// Null restores the defaults; answers the previous services (null for the
// defaults).
SquEntryServices* SetEntryServices(SquEntryServices* services);

using SquPageSetup = std::function<void(Squre& page)>;
void SetSquPageSetup(SquPageSetup setup);
// Gives a new page what SetSquPageSetup installed (nothing without it).
void RunSquPageSetup(Squre& page);
