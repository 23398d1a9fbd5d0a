// TQarnMain: the rows' shown state, suspend and resume, activation, the
// hand-back of the foreground after a capture, the keyboard hook's keys and
// the mouse wheel.
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWheelEvent>

#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "desktop/ui/window_utils.h"
#include "foundation/debug_trace.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
// Capture mode: remember the window the capture took the foreground from.
constexpr uint32_t kCaptureRememberPrevious = 0x200;

bool g_suspended = false;
int64_t g_resumeTick = 0;

}  // namespace

bool IsAppSuspended() { return g_suspended; }

bool TQarnMain::GetUIState(UIState* state) const {
    state->wordCaption = pnlWordCaption_->isVisibleTo(this);
    state->messageBar = pnlStatus_->isVisibleTo(this) && !statusTemporary_;
    return state->messageBar;
}

void TQarnMain::SetUIState(const UIState& state) {
    pnlWordCaption_->setVisible(state.wordCaption);
    ShowStatusRow(state.messageBar);
    AppProfile().WriteInteger(kCommon, u"MsgBar", state.messageBar ? 1 : 0);
}

void TQarnMain::Suspend() {
    DebugTrace("Entering suspend:%d", IdleProgressMarker());
    g_suspended = true;
    tmBackup_->stop();
    TempClose(false);
    DebugTrace("Entered suspend:%d", IdleProgressMarker());
}

void TQarnMain::Resume() {
    DebugTrace("Exiting suspend:%d", IdleProgressMarker());
    TempReopen(true);
    g_suspended = false;
    g_resumeTick = QDateTime::currentMSecsSinceEpoch();
    DebugTrace("Exited suspend:%d", IdleProgressMarker());
}

bool TQarnMain::QuerySuspend() {
    TSquareIF* page = ActivePage();
    return !page || !page->IsOpen() || page->CloseDictionary(true);
}

void TQarnMain::NoteBroughtUpByCapture(DesktopWindow below, DesktopWindow foreground, uint32_t captureMode) {
    broughtUpByCapture_ = true;
    prevBelow_ = below;
    prevForeground_ = foreground;
    captureMode_ = captureMode;
}

void TQarnMain::GiveBackForeground() {
    if (!broughtUpByCapture_ || !(captureMode_ & kCaptureRememberPrevious)) return;
    Desktop& desktop = CurrentDesktop();
    if (prevBelow_ && desktop.IsWindow(prevBelow_)) desktop.PlaceWindowBelow(winId(), prevBelow_);
    if (prevForeground_ && desktop.IsWindow(prevForeground_)) desktop.ActivateWindow(prevForeground_);
    broughtUpByCapture_ = false;
}

void TQarnMain::OnAppActivation(bool active) {
    // Losing the foreground to a window the program itself brought up does
    // not end the capture's claim on the Esc hand-back.
    if (!active && !IsForegroundInProgress()) broughtUpByCapture_ = false;
    appActive_ = active;
    if (active && !alwaysOnTop_) {
        QWidget* window = QApplication::activeWindow();
        if (window && window != this) RaiseWindowOnce(window);
    }
}

void TQarnMain::HookKey(int virtualKey, int mask) {
    // The program's own keys reach the word input directly.
    if (appActive_ && QApplication::activeWindow()) return;
    if (!isVisible() || isMinimized()) return;
    switch (hookKeys_.Key(virtualKey, mask)) {
        case THookKeyBuffer::Action::kEsc:
            EscHandling();
            break;
        case THookKeyBuffer::Action::kClear:
            ClearWordInput(false);
            break;
        case THookKeyBuffer::Action::kSearch:
            SetWordAndSearch(hookKeys_.Text().c_str(), true);
            break;
        case THookKeyBuffer::Action::kNone:
            break;
    }
}

bool TQarnMain::WheelCommand(int delta, Qt::KeyboardModifiers shift) {
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen() || delta == 0) return false;
    const bool down = delta < 0;
    if (shift == Qt::ShiftModifier) {
        page->LinkMove(!down);
    } else if (shift == Qt::ControlModifier) {
        down ? page->PageDown() : page->PageUp();
    } else if (shift == Qt::NoModifier) {
        if (AppProfile().ReadInteger(kCommon, u"WheelScroll", 0) != 0) {
            down ? page->CursorDown() : page->CursorUp();
        } else {
            down ? page->WheelDown() : page->WheelUp();
        }
    } else {
        return false;
    }
    return true;
}

void TQarnMain::wheelEvent(QWheelEvent* e) {
    if (WheelCommand(e->angleDelta().y(), e->modifiers())) {
        e->accept();
        return;
    }
    QMainWindow::wheelEvent(e);
}
