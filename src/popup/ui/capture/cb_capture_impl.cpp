/*
 * Joins the capture logic of TCBCapture to the main window and the system clipboard. A change
 * arrives from the watcher or the toolkit and goes through Changed, which posts a message to the
 * window if the base class accepts it. ProcessQueued later lets the base class work on it after a
 * delay, and the overrides carry the text to the form or the search window. The form is reached
 * only through Form(), which gives null once the window is gone.
 */
#include "popup/ui/capture/cb_capture_impl.h"

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include "desktop/ui/window_utils.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "history/history_main.h"
#include "platform/desktop.h"
#include "platform/ui/app_message.h"
#include "program/ui/main_form.h"
#include "program/ui/main_window_messages.h"
#include "wordlist/ui/square_if.h"

namespace {

std::function<bool(const std::u16string&)>& SearchWindowSink() {
    static std::function<bool(const std::u16string&)> sink;
    return sink;
}

// The capture made last; CaptureWantsNoMenu reads its mode.
TCBCaptureImpl* g_capture = nullptr;

void CutToUnits(std::u16string* text, size_t max_units) {
    if (text->size() <= max_units) return;
    size_t cut = max_units;
    // A high surrogate must not be left without its partner: with a limit of 5 and a pair at
    // indexes 4 and 5, the text is cut to 4 units.
    if (cut > 0 && (*text)[cut - 1] >= 0xD800 && (*text)[cut - 1] <= 0xDBFF) --cut;
    text->resize(cut);
}

}  // namespace

QARN_SEAM("TCBCaptureImpl::SetSearchWindowTextSink", [] { return !SearchWindowSink(); });

bool CaptureWantsNoMenu() { return g_capture && (g_capture->TCBCapture::GetMode() & kCbNoMenu) != 0; }

// The toolkit's clipboard while this program owns it (or without a
// display), else the X11 watcher.
class TCBCaptureImpl::Reader final : public TClipboardSource {
public:
    explicit Reader(TCBCaptureImpl& owner) : owner_(owner) {}
    bool ReadText(std::u16string* text, size_t max_units, bool refuse_longer) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Asked for at each read, since the reader is made before the watcher is opened.
        X11ClipboardWatcher* watcher = owner_.Watcher();
        if (watcher && !(clipboard && clipboard->ownsClipboard()))
            return watcher->ReadText(text, max_units, refuse_longer);
        text->clear();
        if (!clipboard) return false;
        const QString value = clipboard->text();
        if (value.isEmpty()) return false;
        // The text was cleared above, so a refusal leaves it empty, not cut short.
        if (refuse_longer && static_cast<size_t>(value.size()) > max_units) return false;
        text->assign(reinterpret_cast<const char16_t*>(value.utf16()), static_cast<size_t>(value.size()));
        CutToUnits(text, max_units);
        return true;
    }

private:
    TCBCaptureImpl& owner_;
};

TCBCaptureImpl::TCBCaptureImpl(TQarnMainForm& form, bool x11)
    : QObject(nullptr),
      TCBCapture(static_cast<uint32_t>(::getpid()), nullptr),
      form_(&form),
      window_(form.Widget()) {
    reader_ = std::make_unique<Reader>(*this);
    SetClipboard(reader_.get());
    if (x11) {
        // The notification runs on the watcher's thread and may still be queued when this object
        // goes. The call is therefore addressed to qApp, and the pointer is tested when it runs on
        // the GUI thread.
        QPointer<TCBCaptureImpl> self(this);
        watcher_ = X11ClipboardWatcher::Open(nullptr, [self] {
            QMetaObject::invokeMethod(
                qApp, [self] { if (self) self->Changed(); }, Qt::QueuedConnection);
        });
    }
    g_capture = this;
}

TCBCaptureImpl::~TCBCaptureImpl() {
    watcher_.reset();  // its thread stops before the object goes
    // Tested so that an older capture going away does not unset a newer one.
    if (g_capture == this) g_capture = nullptr;
}

void TCBCaptureImpl::SetSearchWindowTextSink(std::function<bool(const std::u16string&)> sink) {
    SearchWindowSink() = std::move(sink);
}

void TCBCaptureImpl::Changed() {
    // The qualified name picks the base class's version, which returns whether to post; this
    // class's own override of that name calls Changed.
    if (window_ && TCBCapture::OnClipboardChange()) PostAppMessage(window_, kMsgClipCapture, 0, 0);
}

void TCBCaptureImpl::OnClipboardChange() {
    // The watcher reports the X11 clipboard itself; the toolkit's signal
    // would report the same change a second time.
    if (!watcher_) Changed();
}

void TCBCaptureImpl::ProcessQueued() {
    QPointer<TCBCaptureImpl> self(this);
    // The delay is taken when the message arrives, and a capture deleted while waiting is not
    // processed.
    QTimer::singleShot(DelayMs(), this, [self] {
        if (self) self->TCBCapture::ProcessQueued();
    });
}

void TCBCaptureImpl::CaptureOnce(int) { TCBCapture::CaptureOnce(); }

// An empty clipboard text counts as a failed read.
bool TCBCaptureImpl::ReadText(std::u16string* text) {
    return TCBCapture::ReadText(0, text, nullptr) && !text->empty();
}

bool TCBCaptureImpl::HasDictionaries() {
    MultiQarn* group = GetUIMainActiveGroup();
    return group && group->Count() > 0;
}

void TCBCaptureImpl::RegisterWordAndTranslation(const std::u16string& word, const Japa* entry) {
    if (TQarnMainForm* form = Form()) form->QueueClipWordEdit(word.c_str(), entry);
}

// The window and the no-menu flag are not passed on, as the request carries the text alone; the
// launcher gets the flag from CaptureWantsNoMenu.
bool TCBCaptureImpl::PopupText(const std::u16string& text, uint64_t, bool) {
    TQarnMainForm* form = Form();
    return form && form->RequestPopupSearch(text.c_str());
}

void TCBCaptureImpl::MainSearch(const std::u16string& text, bool remember) {
    TQarnMainForm* form = Form();
    if (!form) return;
    // Ends a search on the active page before the new word replaces it.
    if (TSquareIF* page = form->ActivePage()) page->StopSearch();
    form->SetWordAndSearch(text.c_str(), true);
    if (remember) form->NoteBroughtUpByCapture(0, CurrentDesktop().ForegroundWindow(), TCBCapture::GetMode());
}

void TCBCaptureImpl::BringUp() {
    if (!window_) return;
    ForceForegroundWindowGuarded(window_, true);
    // A disabled window is still forced to the foreground but is not activated.
    if (window_->isEnabled()) window_->activateWindow();
}

void TCBCaptureImpl::ForceForeground() {
    if (window_) ForceForegroundWindowGuarded(window_, true);
}

bool TCBCaptureImpl::SearchWindowText(const std::u16string& text) {
    const auto& sink = SearchWindowSink();
    // Calling an empty std::function throws, so an unset sink answers false here.
    return sink && sink(text);
}
