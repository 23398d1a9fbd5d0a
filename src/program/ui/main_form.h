// TQarnMainForm: the main window's form as the rest of the program reaches
// it without knowing the window's class - the application object (its
// widget, handle and shut-down), the commands, the clipboard capture, the
// settings pages and the inter-process interface. The shell's main window
// (app/ui/shell/qarn_main.h) implements it.
//
// Ownership: the form belongs to the program's window; holders borrow it
// and drop it at the form's shut-down. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/strings.h"
#include "platform/desktop.h"
#include "platform/winmsg.h"

class Japa;
class QWidget;
class TSquareIF;

// The rows the view settings page shows or hides.
struct TMainUIState {
    bool wordCaption = true;
    bool messageBar = true;
};

class TQarnMainForm {
public:
    virtual ~TQarnMainForm() = default;
    virtual QWidget* Widget() = 0;
    // The form's window-message handle.
    virtual WindowHandle Handle() = 0;
    // The form's own shut-down (hot keys, saved state).
    virtual void ShutdownForm() = 0;

    // Groups: the selector filled anew, a group selected, the group's
    // dictionaries closed for a while and opened again, and the group's
    // settings read again.
    virtual void FillGroupSelector() = 0;
    virtual void SelectGroup(int index) = 0;
    virtual bool TempClose(bool ask) = 0;
    // With `ownGroup` the view's own group, else the selected one.
    virtual bool TempReopen(bool ownGroup) = 0;
    virtual void LoadGroupSettings(const char16_t* name) = 0;

    // The word input and the page in front.
    virtual void SetWordAndSearch(const char16_t* text, bool search) = 0;
    virtual TSquareIF* ActivePage() const = 0;
    // The recent-word list's maximum (-1: no word input), and a new one
    // (false: no word input, nothing set).
    virtual int WordMaxHistory() const = 0;
    virtual bool SetWordMaxHistory(int maximum) = 0;

    // The clipboard capture brought the window up over `below`, taking the
    // foreground from `foreground`; with bit 0x200 of `captureMode` Esc
    // gives both back.
    virtual void NoteBroughtUpByCapture(DesktopWindow below, DesktopWindow foreground, uint32_t captureMode) = 0;
    // The message dispatch's operations; each does nothing (false) once the
    // dispatch is gone at the shut-down.
    virtual bool SimulateInputWord(std::u16string text, int position, bool longest) = 0;
    virtual void QueueClipWordEdit(const char16_t* word, const Japa* entry) = 0;
    virtual bool RequestPopupSearch(const char16_t* text) = 0;

    // The dictionary the backup service found broken (empty: none).
    virtual __tnstrW BrokenDicPath() const = 0;
    // The menus follow Common\AltEnter again.
    virtual void ApplyAltEnter() = 0;
};
