/*
 * Runs the life of a frameless pop-up window, from its first show to its deferred deletion.
 * showEvent counts the window and calls Prepare, which reads the settings, starts the fade and the
 * close check, and registers the window. Timers then drive the fade, the check, web searches and
 * throttled content updates, while keys and commands reach the owner through Notify. RequestClose
 * queues a close; closeEvent runs Cleanup, which reports the close and detaches the search. The
 * shown count, fade step, pending menu and settings cache are shared by all windows without a
 * lock.
 */
#include "popup/ui/popup_base_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "desktop/ui/window_utils.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/zorder_guard.h"
#include "platform/desktop.h"
#include "platform/ui/app_message.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/vk_keys.h"
#include "settings/qn_profile.h"

namespace {

// Windows shown and not yet closed or destroyed. When it falls to zero, g_imeTouched is reset.
int g_shown = 0;
int g_fadeInStep = 25;
bool g_imeTouched = false;
int64_t g_tickOffset = 0;
// A QPointer, so it turns null by itself if the menu is destroyed before another window opens.
QPointer<TPopupBaseWindow> g_pendingMenu;

constexpr int kFrame = TPopupBaseWindow::kFrameWidth;

}  // namespace

namespace {

// Number of live PopupProfileScope objects. Values are cached only while it is above zero.
int g_profileScopes = 0;
// Section, name and default to the value read.
std::map<std::u16string, int> g_profileValues;

// The closing backslash keeps names apart in a prefix search: without it, a search for "FixedX"
// would also match a longer name that begins with "FixedX".
std::u16string ProfileKey(const char16_t* section, const char16_t* name) {
    std::u16string key(section);
    key += u'\\';
    key += name;
    key += u'\\';
    return key;
}

}  // namespace

PopupProfileScope::PopupProfileScope() { ++g_profileScopes; }

// Scopes may nest; the outermost one to end drops the cache, so later reads go to the profile
// again.
PopupProfileScope::~PopupProfileScope() {
    if (--g_profileScopes == 0) g_profileValues.clear();
}

int PopupProfileInteger(const char16_t* section, const char16_t* name, int def) {
    if (g_profileScopes == 0) return AppProfile().ReadInteger(section, name, def);
    // The default is part of the key, as in "PSWindow\FixedX\-1", because a missing setting yields
    // the caller's default and callers with different defaults must not share that result.
    const std::u16string key = ProfileKey(section, name) + Utf8ToU16(std::to_string(def));
    const auto found = g_profileValues.find(key);
    if (found != g_profileValues.end()) return found->second;
    const int value = AppProfile().ReadInteger(section, name, def);
    g_profileValues.emplace(key, value);
    return value;
}

void PopupProfileWriteInteger(const char16_t* section, const char16_t* name, int value) {
    AppProfile().WriteInteger(section, name, value);
    // Every default of the name reads the stored value from now on.
    const std::u16string prefix = ProfileKey(section, name);
    // The map is sorted, so the entries for this name lie together from lower_bound on, and the
    // first key without the prefix ends the loop.
    for (auto it = g_profileValues.lower_bound(prefix);
         it != g_profileValues.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        it->second = value;
}

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two results mean anything.
int64_t PopupTickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           g_tickOffset;
}

void SetPopupTickOffset(int64_t offset) { g_tickOffset = offset; }

int TPopupBaseWindow::ShownCount() { return g_shown; }
int& TPopupBaseWindow::FadeInStep() { return g_fadeInStep; }
bool& TPopupBaseWindow::ImeTouched() { return g_imeTouched; }
// The constructor of the next pop-up window asks this one to close.
void TPopupBaseWindow::SetPendingMenu(TPopupBaseWindow* window) { g_pendingMenu = window; }

// The widget gets no Qt parent: owner is only the target of notifications and does not delete the
// window.
TPopupBaseWindow::TPopupBaseWindow(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    // closeEvent schedules the deletion itself, so Qt must not do it too.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setMouseTracking(true);
    storedLeft_ = x();
    storedTop_ = y();
    if (!PopupOptions().SetFocus) flags_ = 0x1000;
    owner_ = owner;
    // As children, the timers can be found by object name. They are also members, destroyed before
    // the QWidget base, so they leave the child list before Qt would delete it.
    for (QTimer* t : {&tmCheckTimer, &tmFadeIn, &tmWebSearch, &tmUpdate}) t->setParent(this);
    tmCheckTimer.setObjectName("tmCheckTimer");
    tmFadeIn.setObjectName("tmFadeIn");
    tmWebSearch.setObjectName("tmWebSearch");
    tmUpdate.setObjectName("tmUpdate");
    tmCheckTimer.setInterval(1000);
    tmFadeIn.setInterval(10);
    tmWebSearch.setInterval(500);
    tmWebSearch.setSingleShot(true);
    tmUpdate.setInterval(2000);
    connect(&tmCheckTimer, &QTimer::timeout, this, &TPopupBaseWindow::CheckTick);
    connect(&tmFadeIn, &QTimer::timeout, this, &TPopupBaseWindow::FadeTick);
    connect(&tmWebSearch, &QTimer::timeout, this, &TPopupBaseWindow::OnWebSearchTimer);
    connect(&tmUpdate, &QTimer::timeout, this, &TPopupBaseWindow::UpdateTick);
    // The application losing its activation closes windows with 0x800.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && (flags_ & 0x800)) RequestClose();
    });
    auto* close = new QAction(this);
    close->setObjectName("actClose");
    // The key is kept as a property rather than a Qt shortcut; KeyDown compares it with the
    // virtual key code.
    close->setProperty("vkShortcut", kVkNonConvert);
    connect(close, &QAction::triggered, this, &TPopupBaseWindow::RequestClose);
    addAction(close);
    if (g_pendingMenu) {
        g_pendingMenu->RequestClose();
        g_pendingMenu = nullptr;
    }
}

TPopupBaseWindow::~TPopupBaseWindow() {
    if (!cleanedUp_) {
        // Deleted without a close (the adapter let it go): the shown
        // count and the guard still see it.
        UnregisterPopupWindow(this);
        // The same bookkeeping as in closeEvent. counted_ keeps a window that was never shown from
        // lowering the count.
        if (counted_ && --g_shown == 0) g_imeTouched = false;
    }
    if (g_pendingMenu == this) g_pendingMenu = nullptr;
}

void TPopupBaseWindow::SetOwner(QObject* control) { owner_ = control; }

// The position is also stored, because the first showEvent moves the window to the stored values.
void TPopupBaseWindow::SetPosition(int x, int y) {
    move(x, y);
    storedLeft_ = x;
    storedTop_ = y;
}

void TPopupBaseWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The setup below belongs to the first show; a window hidden and shown again keeps its count
    // and state.
    if (counted_) return;
    move(storedLeft_, storedTop_);
    counted_ = true;
    ++g_shown;
    SetCheckArmed(flags_ & 0x1);
    activated_ = !(flags_ & 0x1000);
    // While this is set RunCloseCheck returns at once, so the window cannot be judged before
    // Prepare has finished.
    inShow_ = true;
    Prepare();
    inShow_ = false;
}

void TPopupBaseWindow::ShowNoActivate() {
    // The flag must be set before show(), since showEvent reads it to decide whether the window
    // starts as activated.
    flags_ |= 0x1000;
    activationAllowed_ = false;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    activationAllowed_ = true;
}

// May run again on a window already shown. The fade goes on from its current percentage, and the
// registration and the parent's flags are guarded against being done twice.
void TPopupBaseWindow::Prepare() {
    // Fade-in.
    g_fadeInStep = PopupProfileInteger(u"Common", u"FadeInStep", g_fadeInStep);
    // A step of zero or less would never bring the fade to 100, and its timer would run on.
    if (g_fadeInStep <= 0) g_fadeInStep = 1;
    targetAlpha_ = PopupOptions().Alpha;
    if (suspended_) targetAlpha_ /= 2;
    tmFadeIn.setInterval(suspended_ ? 100 : 10);
    // With a target of 200 and a fade of 50 percent the window gets 100. From 0, a step of 25
    // needs four ticks; a step of 100 or more skips the fade.
    if (g_fadeInStep < 100 && fadePercent_ < 100) {
        ApplyAlpha(targetAlpha_ * fadePercent_ / 100);
        tmFadeIn.start();
    } else {
        ApplyAlpha(targetAlpha_);
    }
    updateImmediately_ = PopupProfileInteger(u"PSWindow", u"UpdateImmediately", updateImmediately_ ? 1 : 0) != 0;
    lineHeight_ = GetUILineHeight();
    charWidth_ = GetUICharWidth();
    if (checkArmed_ && !(flags_ & 0x200)) {
        tmCheckTimer.setInterval(1000);
        // A suspended window only notes that the timer is due; SetSuspended(false) starts it.
        if (suspended_) heldBySuspend_ = true;
        else if (!heldBySuspend_) tmCheckTimer.start();
        checkTag_ = PopupTickCount();
    }
    // This follows showEvent's move to the stored position, so the fixed one wins. A FixedX of -1
    // means that none is set.
    if (!(flags_ & 0x200) && (flags_ & 0x400000)) {
        const int fx = PopupProfileInteger(u"PSWindow", u"FixedX", -1);
        const int fy = PopupProfileInteger(u"PSWindow", u"FixedY", -1);
        if (fx != -1) move(fx, fy);
    }
    if (!IsRegisteredPopupWindow(this)) RegisterPopupWindow(this);
    // Bit 0, which arms the close check, is cleared in the parent while this window is open, so
    // 0x1001 becomes 0x1000. Cleanup restores the saved value. Zero in parentFlags_ means nothing
    // is saved, which keeps a second Prepare from saving the reduced flags.
    if (search_ && search_->GetParent() && parentFlags_ == 0) {
        parentFlags_ = search_->GetParent()->GetWindowFlags();
        search_->GetParent()->SetWindowFlags(parentFlags_ & ~1u);
    }
    ScheduleWebSearch();
}

void TPopupBaseWindow::ApplyAlpha(int alpha) {
    appliedAlpha_ = alpha;
    SetWindowAlpha(this, alpha);
}

void TPopupBaseWindow::FadeTick() {
    // The cap matters for steps that do not divide 100: with 30, the fade goes from 90 to 100, not
    // 120.
    fadePercent_ = std::min(100, fadePercent_ + g_fadeInStep);
    ApplyAlpha(targetAlpha_ * fadePercent_ / 100);
    if (fadePercent_ >= 100) tmFadeIn.stop();
}

// Without force, a running fade is left to climb to the new target; with force, it ends at once.
void TPopupBaseWindow::MakeOpaque(bool force) {
    targetAlpha_ = 256;
    if (force) {
        tmFadeIn.stop();
        fadePercent_ = 100;
    } else if (tmFadeIn.isActive()) {
        return;
    }
    ApplyAlpha(256);
}

// heldBySuspend_ remembers that the check was stopped or put off, so that only such a check
// restarts on resume. The halved alpha is not touched here; it follows at the next Prepare.
void TPopupBaseWindow::SetSuspended(bool on) {
    if (on) {
        suspended_ = true;
        if (tmCheckTimer.isActive() && checkArmed_) {
            tmCheckTimer.stop();
            heldBySuspend_ = true;
        }
        return;
    }
    suspended_ = false;
    if (heldBySuspend_) {
        heldBySuspend_ = false;
        tmCheckTimer.stop();
        tmCheckTimer.start();
    }
}

// Arms the check whatever the flags say and shortens the first wait to 300 ms. If the window is
// suspended, the start waits for the resume.
void TPopupBaseWindow::StartCheck() {
    const bool held = heldBySuspend_;
    checkArmed_ = true;
    tmCheckTimer.setInterval(300);
    if (!held) {
        if (suspended_) heldBySuspend_ = true;
        else tmCheckTimer.start();
    }
    checkTag_ = PopupTickCount();
}

// Arming alone does not start the timer; Prepare or StartCheck does. Disarming also forgets a held
// start, so a resume cannot revive the check.
void TPopupBaseWindow::SetCheckArmed(bool on) {
    if (on == checkArmed_) return;
    checkArmed_ = on;
    heldBySuspend_ = false;
    if (!on) tmCheckTimer.stop();
}

void TPopupBaseWindow::CheckTick() {
    if (!checkArmed_) {
        tmCheckTimer.stop();
        heldBySuspend_ = false;
        return;
    }
    tmCheckTimer.setInterval(300);
    const int64_t now = PopupTickCount();
    // A long gap since the stamp only renews it, so a tick that arrives after a stall does not
    // close the window. With a stamp at 0 and ticks every 300 ms, those at 300, 600 and 900 run
    // the check, and the one at 1200 just restamps.
    if (now - checkTag_ > 1000) {
        checkTag_ = now;
        return;
    }
    RunCloseCheck();
}

// Finds this program's own window for a native id, or null for a foreign one. The created
// attribute is tested first because winId() would otherwise create a native window as a side
// effect.
QWidget* OwnTopLevelWindow(uint64_t id) {
    if (!id) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created) && static_cast<DesktopWindow>(w->winId()) == id) return w;
    return nullptr;
}

// Uses two tests. A window that has been active closes when the foreground passes to a window its
// search does not own; one never activated closes when another window covers one of its corners.
void TPopupBaseWindow::RunCloseCheck() {
    if (inShow_ || closing_) return;
    Desktop& desktop = CurrentDesktop();
    const DesktopWindow fg = desktop.ForegroundWindow();
    const DesktopWindow me = testAttribute(Qt::WA_WState_Created) ? static_cast<DesktopWindow>(winId()) : 0;
    // This is never set back here: once the window has been in front or had a child open, the
    // focus test applies.
    if (!activated_ && ((fg && fg == me) || HasChildOpen())) activated_ = true;
    bool close = false;
    if (activated_) {
        if (fg && fg != me) {
            QWidget* own = OwnTopLevelWindow(fg);
            // A foreign foreground window has no own widget, which closes the pop-up without
            // asking the search. No foreground window at all leaves it open.
            close = !(search_ && own && search_->OwnsWindow(own, true, own));
        }
    } else {
        QRect r = frameGeometry();
        QRect work;
        GetMonitorRects(this, &work, nullptr);
        // QRect::right() is already the last pixel inside, so these points lie one pixel further
        // in: for left 0 and width 100 the probe is at x 98.
        const QPoint corners[4] = {r.topLeft(), QPoint(r.right() - 1, r.top()), QPoint(r.left(), r.bottom() - 1),
                                   QPoint(r.right() - 1, r.bottom() - 1)};
        for (const QPoint& p : corners) {
            // A corner outside the work area says nothing about being covered and is skipped.
            if (!work.contains(p)) continue;
            const DesktopWindow at = desktop.WindowAtPoint({p.x(), p.y()});
            if (at && at == me) continue;
            // When the desktop names no window at the point, Qt's own lookup decides.
            if (!at && QApplication::topLevelAt(p) == this) continue;
            if (at && OwnTopLevelWindow(at) == this) continue;
            close = true;
            break;
        }
    }
    if (close) {
        RequestClose();
        tmCheckTimer.stop();
        heldBySuspend_ = false;
    }
}

// Queued so that the key, timer or message handler that asked can return first. Several requests
// may be waiting; closeEvent ignores those after the first, and Qt drops them once the window is
// gone.
void TPopupBaseWindow::RequestClose() {
    if (closing_) return;
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TPopupBaseWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    if (closing_) return;
    // Set before hide() and Cleanup(), which can lead back here. Deletion is deferred at the end
    // because the window's own code is still on the stack.
    closing_ = true;
    hide();
    Cleanup();
    if (counted_ && --g_shown == 0) g_imeTouched = false;
    counted_ = false;
    TPopupSearch::WakeWaits();
    deleteLater();
}

// The order counts: the parent's flags are restored while search_ is still set, and the close is
// reported before the search is detached.
void TPopupBaseWindow::Cleanup() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    CloseChild();
    if (parentFlags_ != 0 && search_ && search_->GetParent()) search_->GetParent()->SetWindowFlags(parentFlags_);
    UnregisterPopupWindow(this);
    if (IPopupSearch* child = GetChildSearch()) child->SetParent(nullptr);
    Notify(kPopupClosed);
    if (search_) {
        IPopupSearch* search = search_;
        // Cleared before Detach, so code that Detach calls back into finds no search on this
        // window.
        search_ = nullptr;
        search->Detach();
    }
}

void TPopupBaseWindow::PostSpeechRequest() { PostAppMessage(this, kMsgPopupSpeech); }

void TPopupBaseWindow::ScheduleWebSearch() {
    // A repeated Prepare with the same word starts no new search. A new word restarts the 500 ms
    // wait, so quick changes end in one search for the last word.
    if (word_ == lastWebWord_) return;
    lastWebWord_ = word_;
    tmWebSearch.start();
}

void TPopupBaseWindow::OnWebSearchTimer() {
    tmWebSearch.stop();
    // A suspended window still shows "Searching...", not a word.
    if (word_.empty() || suspended_) return;
    // A headword is searched as it reads: the part after its key.
    const size_t tab = word_.find(u'\t');
    const std::u16string word = tab == std::u16string::npos ? word_ : word_.substr(tab + 1);
    auto& s = PopupServices();
    // A word that ends at its tab leaves nothing to search for.
    if (s.webWindowSearch && !word.empty()) s.webWindowSearch(word);
}

void TPopupBaseWindow::SetWord(const std::u16string& text, bool quiet) {
    const bool same = word_ == text;
    std::u16string folded;
    folded.reserve(text.size());
    for (char16_t c : text) {
        // A run of line breaks becomes one space, and none is added at the start or after a space:
        // "a\r\nb" gives "a b", and "\na" gives "a".
        if (c == u'\r' || c == u'\n') {
            if (folded.empty() || folded.back() == u' ') continue;
            folded += u' ';
        } else {
            folded += c;
        }
    }
    word_ = folded;
    // The same word is not spoken twice, but one first set quietly can still be requested by a
    // later call.
    if (quiet || (same && speechRequested_)) return;
    speechRequested_ = true;
    PostSpeechRequest();
}

// Once the stop mark is set, code 3 no longer replaces the result. Waits are woken after the
// store, so they see the new value.
void TPopupBaseWindow::SetResult(int code) {
    if (code == 3 && stopMark_) return;
    modalResult_ = code;
    TPopupSearch::WakeWaits();
}

// The callback receives the argument; without a callback, the owner gets the window pointer in its
// place. With neither, the result is 0.
intptr_t TPopupBaseWindow::Notify(int code, intptr_t argument) {
    if (callback_) return callback_(owner_, code, this, argument);
    if (!owner_) return 0;
    return SendAppMessage(owner_, kMsgPopupNotify, static_cast<uintptr_t>(code), reinterpret_cast<intptr_t>(this));
}

void TPopupBaseWindow::NotifyAndClose(int code) {
    if (owner_ && Notify(code) != 0) RequestClose();
}

// Without an owner no command has an effect, not even 303, which otherwise just closes.
void TPopupBaseWindow::Command(int id) {
    if (!owner_) return;
    uint32_t code = 0;
    switch (id) {
        case 1: code = 0x80000147; break;
        case 2: code = 0x80000153; break;
        case 114: code = 0x70; break;
        case 160: code = 0x80000320; break;
        case 168: code = 0x8000080D; break;
        case 169: code = 0x80000152; break;
        case 302: code = 0x8000010D; break;
        case 303: RequestClose(); return;
        default:
            if (id >= 1400 && id <= 1500) {
                // The offset goes into the second byte and up: 1400 gives 2 << 8, so the code is
                // 0x80000277, and 1500 gives 0x80006677.
                code = 0x80000077u + (static_cast<uint32_t>(id - 1398) << 8);
                break;
            }
            // An id outside the table is posted unchanged, and the window closes without waiting
            // for an answer.
            PostAppMessage(owner_, 0x0111, static_cast<uintptr_t>(id), 0);  // WM_COMMAND
            RequestClose();
            return;
    }
    NotifyAndClose(static_cast<int>(code));
}

// Enabled actions come before HandleKey. The modifier bits are joined to the key, so a shortcut
// matches only with exactly those modifiers.
bool TPopupBaseWindow::KeyDown(int key, int shiftCode) {
    const int code = key | shiftCode;
    for (QAction* a : findChildren<QAction*>()) {
        if (a->property("vkShortcut").toInt() == code && a->isEnabled()) {
            a->trigger();
            return true;
        }
    }
    return HandleKey(key, shiftCode);
}

void TPopupBaseWindow::KeyUp(int, int) {}

bool TPopupBaseWindow::CharTyped(char16_t) { return true; }

bool TPopupBaseWindow::HandleKey(int, int) { return false; }

void TPopupBaseWindow::keyPressEvent(QKeyEvent* e) {
    const int vk = QtKeyToVk(e->key());
    bool consumed = false;
    if (vk) consumed = KeyDown(vk, QtModifiersToShift(e->modifiers()));
    // Text is passed on only if no action or handler took the key. Just the first UTF-16 unit is
    // sent.
    if (!consumed && !e->text().isEmpty()) CharTyped(e->text().at(0).unicode());
    e->accept();
}

void TPopupBaseWindow::keyReleaseEvent(QKeyEvent* e) {
    const int vk = QtKeyToVk(e->key());
    if (vk) KeyUp(vk, QtModifiersToShift(e->modifiers()));
    e->accept();
}

bool TPopupBaseWindow::event(QEvent* e) {
    if (e->type() == AppMessage::EventType()) {
        auto* m = static_cast<AppMessage*>(e);
        intptr_t result = 0;
        // An unhandled message keeps the result it came with.
        if (OnAppMessage(m->code, m->wParam, m->lParam, &result)) m->result = result;
        return true;
    }
    return QWidget::event(e);
}

bool TPopupBaseWindow::OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    switch (code) {
        case kMsgPopupUpdate:
            if (wparam == 0) RequestUpdate();
            return true;
        case kMsgPopupCall:
            // Here lparam is a function pointer and wparam its one argument, so the sender must
            // pass a function of exactly this signature.
            if (lparam) *result = reinterpret_cast<intptr_t (*)(intptr_t)>(lparam)(static_cast<intptr_t>(wparam));
            return true;
        case kMsgPopupSpeech:
            OnSpeechRequest();
            return true;
        default:
            return false;
    }
}

void TPopupBaseWindow::RequestUpdate() {
    if (closing_) return;
    // The first request updates at once, and those in the next 2000 ms are merged: requests at 0,
    // 500 and 900 ms update at 0 and about 2000. The timer starts before UpdateContent, so a
    // request raised inside it is merged too.
    if (tmUpdate.isActive()) {
        updatePending_ = true;
        return;
    }
    tmUpdate.start();
    UpdateContent();
}

void TPopupBaseWindow::UpdateTick() {
    tmUpdate.stop();
    if (!updatePending_) return;
    updatePending_ = false;
    // Restarting keeps the spacing after a delayed update. With updateImmediately_ set, the next
    // request runs without a wait.
    if (!updateImmediately_) tmUpdate.start();
    UpdateContent();
}

void TPopupBaseWindow::changeEvent(QEvent* e) {
    // From now on RunCloseCheck uses the focus test instead of the corners.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) activated_ = true;
    QWidget::changeEvent(e);
}

void TPopupBaseWindow::paintEvent(QPaintEvent*) {
    // The frame: the window's colour with a line at its outer edge, as a
    // sizing border without a title looks.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // drawRect with a thin pen reaches one pixel past the given width and height, so the rectangle
    // is reduced to keep the right and bottom lines visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A point in a corner yields two edges, which resizes both ways; inside the frame the result is
// empty.
Qt::Edges TPopupBaseWindow::FrameEdgesAt(const QPoint& p) const {
    Qt::Edges edges;
    if (p.x() < kFrame) edges |= Qt::LeftEdge;
    if (p.x() >= width() - kFrame) edges |= Qt::RightEdge;
    if (p.y() < kFrame) edges |= Qt::TopEdge;
    if (p.y() >= height() - kFrame) edges |= Qt::BottomEdge;
    return edges;
}

void TPopupBaseWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const Qt::Edges edges = FrameEdgesAt(e->position().toPoint());
        if (edges) {
            userSizing_ = true;
            // The window system does the resizing if it can. Otherwise the start point and
            // geometry are kept for mouseMoveEvent.
            if (!(windowHandle() && windowHandle()->startSystemResize(edges))) {
                resizeEdges_ = edges;
                resizeStart_ = e->globalPosition().toPoint();
                resizeGeometry_ = geometry();
            }
            return;
        }
        if (flags_ & 0x4) RequestClose();
    }
    QWidget::mousePressEvent(e);
}

void TPopupBaseWindow::mouseMoveEvent(QMouseEvent* e) {
    if (resizeEdges_) {
        const QPoint d = e->globalPosition().toPoint() - resizeStart_;
        // Each move is worked out from the geometry at the press, not from the last step, so
        // errors do not add up.
        QRect g = resizeGeometry_;
        if (resizeEdges_ & Qt::LeftEdge) g.setLeft(g.left() + d.x());
        if (resizeEdges_ & Qt::RightEdge) g.setRight(g.right() + d.x());
        if (resizeEdges_ & Qt::TopEdge) g.setTop(g.top() + d.y());
        if (resizeEdges_ & Qt::BottomEdge) g.setBottom(g.bottom() + d.y());
        setGeometry(g);
        return;
    }
    const Qt::Edges edges = FrameEdgesAt(e->position().toPoint());
    // Both bits of a pair must be present. Top left and bottom right are settled here, so a corner
    // that reaches the next branch is one of the other two.
    if ((edges & (Qt::LeftEdge | Qt::TopEdge)) == (Qt::LeftEdge | Qt::TopEdge) ||
        (edges & (Qt::RightEdge | Qt::BottomEdge)) == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(edges & (Qt::TopEdge | Qt::BottomEdge) ? Qt::SizeBDiagCursor : Qt::SizeHorCursor);
    else if (edges)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void TPopupBaseWindow::mouseReleaseEvent(QMouseEvent* e) {
    resizeEdges_ = {};
    QWidget::mouseReleaseEvent(e);
}

// Keeps a rectangle 16 pixels clear of the work area's edges. In an area from 0 to 1920, the
// limits are 16 and 1904; a rectangle at 1800 with width 200 ends at 2000 and moves left by 96 to
// 1704.
QRect TPopupBaseWindow::ClampToWorkArea(const QRect& rect) {
    QRect area;
    GetRectWorkArea(rect, &area);
    area.adjust(16, 16, -16, -16);
    // Right/bottom exclusive, as the rest of the program counts them.
    int left = rect.left(), top = rect.top(), right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    const int aleft = area.left(), atop = area.top(), aright = area.left() + area.width(),
              abottom = area.top() + area.height();
    // The size is cut before any shift. Afterwards the rectangle fits, so it can overrun at most
    // one side in each direction, and one shift is enough.
    if (area.width() < right - left) right = left + area.width();
    if (area.height() < bottom - top) bottom = top + area.height();
    if (right > aright) {
        left -= right - aright;
        right = aright;
    } else if (left < aleft) {
        right += aleft - left;
        left = aleft;
    }
    if (top < atop) {
        bottom += atop - top;
        top = atop;
    } else if (bottom > abottom) {
        top -= bottom - abottom;
        bottom = abottom;
    }
    return QRect(left, top, right - left, bottom - top);
}
