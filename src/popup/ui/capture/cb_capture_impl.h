// TCBCaptureImpl: the clipboard capture bound to the main window. It is the
// window's IClipCapture: the window's commands turn its mode, WM_USER+33
// command 11 captures once, and the deferred message 0x803A comes back to
// it, whereupon it waits the capture delay on a single-shot timer (the
// window keeps running) and processes the oldest change.
//
// Clipboard changes come from the X11 watcher's thread (XFixes), handed to
// the GUI thread as queued calls; without a watcher (no display) the
// toolkit's clipboard signal stands in. A text is read from the toolkit's
// clipboard while this program owns the clipboard (the GUI thread would
// otherwise have to answer its own request while it waits), else from the
// watcher, at most 500 ms.
//
// Routing: the word input and its search, the pop-up request 0x8038, the
// word registration 0x8014, and the Popup Search Window's text through a
// settable function (none until that window exists).
//
// Ownership: made by InstallTextCapture after the main window's
// FormCreate, deleted by UninstallTextCapture; borrows the form.
// Threads: GUI thread, but for the watcher's notify, which only queues.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "popup/cb_capture.h"
#include "program/ui/main_services.h"

class QWidget;
class TQarnMainForm;

class TCBCaptureImpl final : public QObject, public TCBCapture, public IClipCapture {
    Q_OBJECT
public:
    // `x11`: watch and read the X11 clipboard (false: the toolkit's only).
    TCBCaptureImpl(TQarnMainForm& form, bool x11);
    ~TCBCaptureImpl() override;

    bool Watching() const { return watcher_ != nullptr; }
    X11ClipboardWatcher* Watcher() const { return watcher_.get(); }

    // IClipCapture.
    int GetMode() override { return static_cast<int>(TCBCapture::GetMode()); }
    void SetMode(int mode) override { TCBCapture::SetMode(static_cast<uint32_t>(mode)); }
    void SetAutoMode(int target) override { TCBCapture::SetAutoMode(static_cast<uint32_t>(target)); }
    void CaptureOnce(int target) override;
    bool ReadText(std::u16string* text) override;
    void OnClipboardChange() override;
    void ProcessQueued() override;

    // The Popup Search Window's text sink; null (the default) answers false.
    static void SetSearchWindowTextSink(std::function<bool(const std::u16string&)> sink);

protected:
    bool HasDictionaries() override;
    void RegisterWordAndTranslation(const std::u16string& word, const Japa* entry) override;
    bool PopupText(const std::u16string& text, uint64_t window, bool noMenu) override;
    bool PopupTextUsesWindow() const override { return false; }
    void MainSearch(const std::u16string& text, bool remember) override;
    void BringUp() override;
    void ForceForeground() override;
    bool SearchWindowText(const std::u16string& text) override;

private:
    class Reader;
    void Changed();

    // The form while its window lives.
    TQarnMainForm* Form() const { return window_ ? form_ : nullptr; }

    TQarnMainForm* form_;
    QPointer<QWidget> window_;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<X11ClipboardWatcher> watcher_;
};

// Mode bit 0x80 of the capture that asked for the pending pop-up (the
// program's pop-up launcher reads it); false without a capture.
bool CaptureWantsNoMenu();
