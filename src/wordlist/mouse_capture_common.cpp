/*
 * Runs the mouse state machine shared by views that show lines of text and embedded objects. A
 * press stores its area bits and line number in `state`, moves extend the selection, step the list
 * or track a button, and the release turns an empty range into a click and returns to idle. The
 * selection fields outlive the press, so a finished range stays until something resets it. The
 * view interface supplies hit tests, drawing and timers, and derived captures decide how a range
 * grows. Drawing is bracketed by BeginDraw and EndDraw, which must balance on every path, early
 * returns included.
 */
#include "wordlist/mouse_capture_common.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include "dictionary/jlink.h"
#include "platform/ui/app_message.h"

namespace {

constexpr int kObjectPart = 16;
constexpr uint8_t kKindEPWing = 7;
constexpr uint32_t kMsgWindowTimer = 0x0113;

// One setting for the whole process, shared by every capture and read in SelectionActive.
std::atomic<bool> g_ctrl_toggle{false};

bool IsTextPart(int part) { return part >= 0 && part < kObjectPart; }
// The text parts whose press steps the list while held above or below it.
bool IsSteppingPart(int part) { return part == 2 || part == 3 || part == 5 || part == 6; }

// The name is the sole link between an id and its timer, so SetTimer and KillTimer must build it
// the same way.
QString TimerName(int id) { return QStringLiteral("qarn-capture-timer-%1").arg(id); }

}  // namespace

void SetSelectionCtrlToggle(bool on) { g_ctrl_toggle.store(on); }
bool SelectionCtrlToggle() { return g_ctrl_toggle.load(); }

void InitHitInfo(TMouseHitInfo* info, int mode, int x, int y) {
    *info = TMouseHitInfo{};
    info->mode = mode;
    info->x = x;
    info->y = y;
    InitHitInfo(&info->text, -1, x, y);
}

bool TMouseViewIFCommon::SetTimer(int id, int milliseconds) {
    QObject* window = GetWindowHandle();
    if (window == nullptr) return false;
    // An id has at most one timer per window. Setting it again restarts the same timer with the
    // new interval instead of adding a second one.
    auto* timer = window->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly);
    if (timer == nullptr) {
        timer = new QTimer(window);
        timer->setObjectName(TimerName(id));
        // Single shot, so anything periodic has to arm itself again after each tick, as the
        // auto-repeat does.
        timer->setSingleShot(true);
        QPointer<QObject> target(window);
        QObject::connect(timer, &QTimer::timeout, window, [target, id] {
            // The tick arrives as a window timer message carrying the id, not as a direct call.
            // The timer is a child of the window and is destroyed with it.
            if (target) SendAppMessage(target, kMsgWindowTimer, static_cast<uintptr_t>(id));
        });
    }
    timer->start(milliseconds < 0 ? 0 : milliseconds);
    return true;
}

void TMouseViewIFCommon::KillTimer(int id) {
    QObject* window = GetWindowHandle();
    if (window == nullptr) return;
    if (auto* timer = window->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly)) timer->stop();
}

void LinkCursor::Update(bool overLink) {
    // The cursor is set only on a change, so repeated moves over one link do not set it again.
    if (overLink && !handShown) {
        handShown = true;
        view->SetCursor(kCursorHand);
    } else if (!overLink && handShown) {
        handShown = false;
        view->SetCursor(kCursorDefault);
    }
}

TMouseCaptureCommon::TMouseCaptureCommon(TMouseViewIFCommon* view) : view(view), linkCursor(view) {
    hit.mode = -1;
}

void TMouseCaptureCommon::ToIdle() {
    // Tested before the state is cleared, so the mouse is released just when a press was in
    // progress. The selection fields stay as they are.
    if (state != kIdle) view->ReleaseCapture();
    state = kIdle;
}

void TMouseCaptureCommon::MouseDown(int x, int y, int keys) {
    DrawRect rect;
    const int code = view->HitArea(x, y, kAreaAll, &rect);
    // The low 16 bits carry the line or button number, the higher bits the area flags.
    const int at = code & 0xFFFF;
    if (code & kAreaButtons) {
        ButtonPressed(code, rect);
        return;
    }
    if (!(code & kAreaItem)) return;
    state = code;
    view->SetCapture();
    view->BeginDraw();
    view->ItemPressed(at);
    // Ctrl with an existing range moves its end. The return comes before `hit` and ItemSelected
    // are touched, so the anchor and the record of the original press survive.
    if ((keys & kMkControl) && IsTextPart(part) && anchor != end) {
        ExtendSelection(x, y);
        view->EndDraw();
        return;
    }
    TMouseHitInfo record;
    InitHitInfo(&record, 0, x, y);
    const bool exact = view->HitTest(at, &record);
    // Stored before the calls below, since ObjectPress and ItemSelected read it.
    hit = record;
    // Must run while `item` and `part` still describe the previous selection: ObjectPress compares
    // them with the new hit to see whether another object was pressed.
    if (exact && record.part >= kObjectPart)
        ObjectPress(at, record.part - kObjectPart, x, y, keys);
    else
        ResetSelection();
    int position;
    if (!exact) {
        // Nothing lies at or near the point, so the press is given up and no line is chosen.
        if (record.nearPart == -1) {
            ToIdle();
            part = -1;
            view->EndDraw();
            return;
        }
        part = record.nearPart;
        position = record.nearPos;
    } else {
        part = record.part;
        position = record.pos;
    }
    item = at;
    // The range starts empty. If it is still empty on release, MouseUp treats the press as a
    // click.
    anchor = end = position;
    view->ItemSelected(at);
    view->EndDraw();
}

void TMouseCaptureCommon::ObjectPress(int at, int index, int x, int y, int keys) {
    // Pressing the object that is already selected keeps the selection; any other one resets it
    // first.
    if (at != item || hit.part != part) {
        ResetSelection();
        ObjectPressBegins(at, hit, true);
    }
    JLink* object = view->GetObject(at, index);
    if (object == nullptr) return;
    DrawContext* dc = view->BeginDraw();
    // Objects work in their own coordinates: with the pointer at x 130 and the object's left edge
    // at 100, it is told 30.
    const int answer = object->MousePress(dc, objValue1, objValue2, x - hit.objLeft, y - hit.objTop, keys, false);
    if (answer == kObjPressActivate) {
        if (object->kind() != kKindEPWing) view->ActivateObject(at, index);
    } else if (answer == kObjPressRedraw) {
        view->RedrawObject(at, index);
    } else if (answer == kObjPressInvalidate) {
        view->InvalidateItem(at);
    }
    view->EndDraw();
}

void TMouseCaptureCommon::MouseMove(int x, int y, int keys) {
    if (state == kIdle) IdleMove();
    const int code = view->HitArea(x, y, kAreaAll, nullptr);
    const int at = code & 0xFFFF;
    TMouseHitInfo record;
    InitHitInfo(&record, 0, x, y);
    if (code != 0) {
        view->BeginDraw();
        view->HitTest(at, &record);
        view->EndDraw();
    }
    // Overwritten by each move, so whatever a drag needs from its press has to be copied elsewhere
    // beforehand.
    hit = record;
    const int over = (code & kAreaItem) ? at : -1;
    if (state == kIdle) {
        Hover(x, y, keys, code);
        ObjectHover(x, y, over);
        return;
    }
    if (state & kAreaItem) {
        if (code & kAreaItem) {
            // Back over a line, the pointer itself drives the selection again and the stepping
            // timer must not move it as well.
            StopAutoRepeat();
            if (part < 0) return;
            if (part >= kObjectPart) {
                ObjectHover(x, y, over);
                return;
            }
            if (anchor != end) view->HideSelection();
            view->BeginDraw();
            ExtendSelection(x, y);
            view->EndDraw();
        } else if (code & (kAreaAbove | kAreaBelow)) {
            // Stepping is already under way and its timer does the rest; otherwise each small move
            // outside would scroll the list once more.
            if (direction != 0) return;
            if (part >= kObjectPart) {
                ObjectHover(x, y, over);
                return;
            }
            if (!IsSteppingPart(part)) return;
            // Set before arming, because ArmAutoRepeat does nothing while the direction is 0.
            direction = code & (kAreaAbove | kAreaBelow);
            if (direction == kAreaAbove)
                StepUp(part);
            else
                StepDown(part);
            ArmAutoRepeat();
        } else {
            StopAutoRepeat();
        }
        return;
    }
    if (state & kAreaButtons) {
        // Both the kind of icon and its number must match, so sliding onto the neighbouring icon
        // counts as leaving.
        const bool overButton =
            (code & kAreaButtons) == (state & kAreaButtons) && (code & 0xFFFF) == buttonId;
        view->BeginDraw();
        if (overButton && (state & kOffButton)) {
            // The flag records whether the pressed look is currently removed. Inverting twice
            // restores the pixels, so the flag and the inversion must change together, once per
            // crossing.
            state &= ~kOffButton;
            view->InvertRect(buttonRect, nullptr, 0);
        } else if (!overButton && !(state & kOffButton)) {
            state |= kOffButton;
            view->InvertRect(buttonRect, nullptr, 0);
        }
        view->EndDraw();
    }
}

void TMouseCaptureCommon::ArmAutoRepeat() {
    if (direction == 0) return;
    // Without a timer the direction is cleared, so a later move outside the list can try again
    // instead of being taken for stepping under way.
    if (!view->SetTimer(kTimerAutoRepeat, kAutoRepeatMs)) direction = 0;
}

void TMouseCaptureCommon::ObjectHover(int x, int y, int at) {
    int index = -1;
    int px = x;
    int py = y;
    if (at >= 0 && hit.part >= kObjectPart) {
        px = x - hit.objLeft;
        py = y - hit.objTop;
        index = hit.part - kObjectPart;
    }
    // Over no object both values become -1. That equals the stored state when nothing was hovered,
    // and the call then ends without drawing.
    if (index < 0) at = -1;
    DrawContext* dc = nullptr;
    bool drawing = false;
    // Opens the drawing scope on first use, so a move that concerns no object costs no scope.
    // `drawing` also ensures a single EndDraw.
    auto begin = [&] {
        if (!drawing) {
            dc = view->BeginDraw();
            drawing = true;
        }
        return dc;
    };
    bool redraw = false;
    if (at == hoverItem && index == hoverObject) {
        if (index >= 0) {
            if (JLink* object = view->GetObject(at, index)) redraw = object->MouseHover(begin(), px, py, true);
        }
    } else {
        // The old object is told of the leave, and redrawn if it asks, before the new one is told
        // of the entry.
        if (hoverObject >= 0) {
            if (JLink* old = view->GetObject(hoverItem, hoverObject)) {
                if (old->MouseHover(begin(), px, py, false)) view->RedrawObject(hoverItem, hoverObject);
            }
        }
        // Cleared before the new lookup, so if the view has no such object none is left recorded
        // as hovered.
        hoverItem = -1;
        hoverObject = -1;
        if (index >= 0) {
            if (JLink* object = view->GetObject(at, index)) {
                redraw = object->MouseHover(begin(), px, py, true);
                hoverItem = at;
                hoverObject = index;
            }
        }
    }
    if (redraw) {
        begin();
        view->RedrawObject(at, index);
    }
    if (drawing) view->EndDraw();
}

void TMouseCaptureCommon::MouseUp(int x, int y, int keys) {
    if (state == kIdle) return;
    view->ReleaseCapture();
    // A release while the pending timer still runs drops the selection and ends the press without
    // a click.
    if (pendingTimer != 0) {
        view->KillTimer(pendingTimer);
        pendingTimer = 0;
        ResetSelection();
        state = kIdle;
        return;
    }
    const int code = view->HitArea(x, y, kAreaAll, nullptr);
    if (state & kAreaButtons) {
        // The icon acts only if the pointer is over it on release. After leaving it, the pressed
        // look is already gone and nothing needs inverting.
        if (!(state & kOffButton)) view->InvertButton(buttonId, (state & kAreaButtonB) ? 0x20 : 0x40, buttonRect);
        state = kIdle;
        StopAutoRepeat();
        return;
    }
    if (state & kAreaItem) {
        // Idle before the click is reported, so a CancelCapture called from the click handler
        // returns at once and the mouse is not released twice.
        state = kIdle;
        if (part >= 0) {
            view->BeginDraw();
            if (part >= kObjectPart) {
                TMouseHitInfo record;
                InitHitInfo(&record, 0, x, y);
                view->HitTest(code & 0xFFFF, &record);
                // ObjectRelease compares `hit` with the pressed part, so it needs the record of
                // the release point. Over text the index passed becomes negative and is refused
                // there.
                hit = record;
                if (code & kAreaItem) ObjectRelease(x, y, code & 0xFFFF, record.part - kObjectPart, keys);
            } else if (anchor == end) {
                TMouseHitInfo record;
                InitHitInfo(&record, 0, x, y);
                if ((code & kAreaItem) && view->HitTest(code & 0xFFFF, &record) && record.part == part && part == 4)
                    view->TextClicked(item, x, y);
                Clicked(x, y, keys, ClickValue());
                // A plain click leaves no selection, while a range with two different ends skips
                // this branch and stays.
                anchor = end = part = -1;
            }
            view->EndDraw();
        }
    }
    state = kIdle;
    StopAutoRepeat();
}

void TMouseCaptureCommon::ObjectRelease(int x, int y, int at, int index, int keys) {
    // The release must fall on the same object of the same line as the press; dragging off an
    // object cancels its action.
    if (at != item || hit.part != part || index < 0) return;
    JLink* object = view->GetObject(at, index);
    if (object == nullptr) return;
    if (object->kind() == kKindEPWing) Clicked(x, y, keys, 0);
    DrawContext* dc = view->BeginDraw();
    if (object->MouseRelease(dc, x - hit.objLeft, y - hit.objTop, view->GetItemText(at)) > 0)
        view->RedrawObject(at, index);
    view->EndDraw();
    if (object->IsInlineAudio()) view->OpenObject(at, index, 0);
}

void TMouseCaptureCommon::OnTimer(int id) {
    if (id == kTimerHoverCancelA || id == kTimerHoverCancelB) CancelCapture();
    // Zero stands for no pending timer, so it must not match an id of 0.
    if (id != 0 && id == pendingTimer) OnPendingTimer();
    // A tick that arrives after StopAutoRepeat finds the direction at 0 and is ignored.
    if (id == kTimerAutoRepeat && direction != 0) {
        if (!(state & kAreaItem)) {
            direction = 0;
            return;
        }
        if (direction == kAreaAbove)
            StepUp(part);
        else
            StepDown(part);
        // Each step arms the next one; without this the list would move once and stop.
        ArmAutoRepeat();
    }
}

void TMouseCaptureCommon::CancelCapture() {
    // Ends the press but keeps the selected range, which needs ResetSelection to go.
    if (state == kIdle) return;
    ToIdle();
}

void TMouseCaptureCommon::CancelAndNotify() {
    // The view is notified even if no press was in progress.
    CancelCapture();
    view->CaptureCancelled();
}

void TMouseCaptureCommon::StopAutoRepeat() {
    if (direction == 0) return;
    view->KillTimer(kTimerAutoRepeat);
    direction = 0;
}

void TMouseCaptureCommon::Hover(int x, int y, int keys, int code) {
    const int index = (code & kAreaItem) ? view->LinkAt(code & 0xFFFF, x, y) : -1;
    linkCursor.Update(index >= 0);
}

bool TMouseCaptureCommon::SelectionActive(bool ctrlDown) const {
    bool mode = view->SelectionMode();
    // Ctrl reverses the mode when the toggle is on: mode off with Ctrl held gives on. An existing
    // text selection still makes the result false.
    if (ctrlDown && SelectionCtrlToggle()) mode = !mode;
    return mode && !HasTextSelection();
}

bool TMouseCaptureCommon::AutoLinkApplies(bool ctrlDown) const {
    if (HasTextSelection()) return false;
    // Ctrl reverses the setting: on without Ctrl gives true, on with Ctrl false, off with Ctrl
    // true.
    return view->AutoLinkEnabled() != ctrlDown;
}

void TMouseCaptureCommon::ObjectPressAt(int at, int index, int x, int y, int keys) {
    const int objectPart = kObjectPart + index;
    if (at != item || objectPart != part) {
        ResetSelection();
        ObjectPressBegins(at, hit, true);
    }
    JLink* object = view->GetObject(at, index);
    if (object == nullptr) return;
    DrawContext* dc = view->BeginDraw();
    // The point is already relative to the object here, unlike in ObjectPress, which subtracts the
    // corner itself.
    const int answer = object->MousePress(dc, objValue1, objValue2, x, y, keys, true);
    if (answer == kObjPressActivate) {
        // ResetSelection may just have cleared both fields. Setting them before the view shows its
        // menu makes this object the selected one, which RButtonDown checks to avoid a second
        // menu.
        item = at;
        part = objectPart;
        view->ObjectPressed(object, x, y);
    } else if (answer == kObjPressHold) {
        // The object keeps the press, so the state records its line for the matching release. The
        // mask keeps the number out of the area bits.
        state = kAreaItem | (at & 0xFFFF);
    } else if (answer == kObjPressInvalidate) {
        view->InvalidateItem(at);
    }
    view->EndDraw();
}

void TMouseCaptureCommon::ObjectReleaseAt(int at, int index, int x, int y) {
    if (at != item || kObjectPart + index != part) return;
    JLink* object = view->GetObject(at, index);
    if (object == nullptr) return;
    DrawContext* dc = view->BeginDraw();
    // An answer of -1 invalidates the whole line here, whereas ObjectRelease redraws the object on
    // a positive answer.
    if (object->MouseRelease(dc, x, y, view->GetItemText(at)) == -1) view->InvalidateItem(at);
    view->EndDraw();
}

void TMouseCaptureCommon::OpenPressedObject(int at, int index) {
    if (at != item || kObjectPart + index != part) return;
    JLink* object = view->GetObject(at, index);
    // Inline audio is left out because ObjectRelease already opens it on release.
    if (object == nullptr || object->IsInlineAudio()) return;
    view->OpenObject(at, index, 0);
}
