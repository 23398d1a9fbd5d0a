/*
 * Connects a pop-up's entry frame to the shared mouse state machine. TPopupMouse feeds it moves,
 * presses and releases, and the machine asks TPopupMouseViewIF what lies under the mouse, which
 * the frame answers.
 */
#include "popup/ui/popup_mouse.h"

#include "dictionary/japa.h"
#include "popup/ui/japa_frame.h"

namespace {
constexpr int kObjectPart = 16;  // part 16 + n: attached object n
}  // namespace

bool TPopupMouseViewIF::HitTest(int, TMouseHitInfo* hit) {
    // Only the attached objects take part: text gives no part, so a press
    // there goes on to the frame.
    if (!hit) return false;
    const int index = frame_->ObjectAt(hit->x, hit->y, &hit->objLeft, &hit->objTop);
    // Object 2 gives part 18; a miss gives part -1 and the answer false.
    hit->part = index >= 0 ? kObjectPart + index : -1;
    return index >= 0;
}

int TPopupMouseViewIF::HitArea(int, int, int mask, DrawRect*) { return (mask & kAreaItem) ? kAreaItem : 0; }

JLink* TPopupMouseViewIF::GetObject(int, int index) {
    const Japa* e = frame_->Entry();
    return e && index >= 0 && index < e->objects.Count() ? e->objects.Get(index) : nullptr;
}

void TPopupMouseViewIF::RedrawObject(int, int) { frame_->PaintBox()->update(); }

void TPopupMouseViewIF::OpenObject(int, int index, int) { frame_->OpenObject(index); }

DrawContext* TPopupMouseViewIF::BeginDraw() { return nullptr; }

void TPopupMouseViewIF::EndDraw() {}

void TPopupMouseViewIF::InvalidateItem(int) { frame_->PaintBox()->update(); }

int TPopupMouseViewIF::LinkAt(int, int x, int y) { return frame_->LinkAt(x, y); }

void TPopupMouseViewIF::SetCursor(int kind) {
    if (kind == kCursorHand) frame_->PaintBox()->setCursor(Qt::PointingHandCursor);
    else frame_->PaintBox()->unsetCursor();
}

QObject* TPopupMouseViewIF::GetWindowHandle() { return frame_; }

// The base gets just the address: viewIF_ is a member and is constructed after it.
TPopupMouse::TPopupMouse(TJapaFrame* frame) : TMouseCaptureCommon(&viewIF_), viewIF_(frame) {}

bool TPopupMouse::Move(const QPoint& p, int keys) {
    MouseMove(p.x(), p.y(), keys);
    return Holding();
}

bool TPopupMouse::Down(const QPoint& p, int keys) {
    MouseDown(p.x(), p.y(), keys);
    return Holding();
}

bool TPopupMouse::Up(const QPoint& p, int keys) {
    // Read before MouseUp, which may bring the machine back to idle; the frame must still learn
    // that this release belonged to the capture.
    const bool held = Holding();
    MouseUp(p.x(), p.y(), keys);
    return held;
}
