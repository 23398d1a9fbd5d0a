/*
 * Connects the shared mouse state machine to one page of the word list. Questions and drawing
 * requests from the state machine go through the view interface to the page, while presses, drags
 * and clicks come back to the capture, which keeps the selection, and to the offer, which follows
 * links. The selection's band is drawn by inverting pixels, so the stored range and the screen
 * have to change together: each change first inverts the difference and then stores the new end.
 * Lines are counted from the page's top, so `page->top` is added before the pool or an entry is
 * read.
 */
#include "wordlist/mouse_capture.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

#include "dictionary/jlink.h"
#include "render/draw4_params.h"
#include "render/hit_info.h"
#include "render/squ_font.h"
#include "wordlist/squre.h"

namespace {

constexpr int kAreaChosen = 15;
// Object n of an entry is area 16 + n, so area 18 is object 2. A test for `>= kObjectArea`
// therefore covers all objects at once.
constexpr int kObjectArea = 16;

// Relies on the field constants being consecutive. Area 15 and the object areas must stay outside
// this range, because they have no character range to invert.
bool IsTextArea(int area) { return area >= kSquItemWord && area <= kSquItemExample; }

}  // namespace

// --- the view interface ------------------------------------------------------

bool TMouseViewIF::HitTest(int item, TMouseHitInfo* hit) {
    // A line outside the pool leaves the hit as the caller initialised it, so InitHitInfo has to
    // run before this call.
    if (!page->IsPoolLine(item)) return false;
    Draw4PosInfo& record = hit->text;
    InitHitInfo(&record, -1, hit->x, hit->y);
    const bool exact = page->HitTestItem(item, &record, Squre::kLineExactHit);
    const int area = record.hitItem;
    if (area >= kObjectArea) {
        hit->part = area;
        hit->pos = 0;
        // The corner is read after the page's hit test. Callers subtract it from the pointer
        // position, so objects receive coordinates relative to their own corner.
        hit->objLeft = page->objectCornerX;
        hit->objTop = page->objectCornerY;
        return true;
    }
    if (exact && IsTextArea(area) && record.pos >= 0) {
        hit->part = area;
        hit->pos = record.pos;
        return true;
    }
    if (IsTextArea(area) || area == kSquItemLevel) {
        // Beside a field's text: the nearest end of the line.
        hit->nearPart = area;
        // Takes the first usable value in the order character, line end, line start. With pos -1
        // and lineEnd 12 the result is 12; with both at -1 and lineStart 4 it is 4; if all three
        // are negative the next line makes it 0.
        hit->nearPos = record.pos >= 0 ? record.pos : record.lineEnd >= 0 ? record.lineEnd : record.lineStart;
        if (hit->nearPos < 0) hit->nearPos = 0;
        // The level field counts as a full hit even beside its text. Its position is 0, so a press
        // there starts with an empty range and its release is handled as a click.
        if (area == kSquItemLevel) {
            hit->part = area;
            hit->pos = 0;
            return true;
        }
        return false;
    }
    // No field is near, yet the near part is set: MouseDown then still chooses the line instead of
    // giving up, and ExtendSelection can pick a field later in the drag.
    hit->nearPart = kAreaChosen;
    hit->nearPos = 0;
    return false;
}

int TMouseViewIF::HitArea(int x, int y, int mask, DrawRect* rect) { return page->HitTest(x, y, mask, rect); }

void TMouseViewIF::ItemSelected(int item) {
    // A fresh press (not a Ctrl+press that extends): its record anchors
    // the drag that may follow.
    if (TMouseCapture* capture = page->capture) capture->pressRecord = capture->hit.text;
    if (item != page->cursor) page->SelectLine(item);
}

// The coordinates passed in are relative to the object and are ignored. The menu uses the point
// RButtonDown stored on the page before it passed the press on.
void TMouseViewIF::ObjectPressed(JLink* object, int, int) {
    page->ShowObjectMenu(object, page->menuPointX, page->menuPointY);
}

// Gives null for a line outside the pool, a line without an entry and an index out of range, so
// callers have to test the result. With top 40, item 3 is entry 43.
JLink* TMouseViewIF::GetObject(int item, int index) {
    Japa* entry = page->IsPoolLine(item) ? page->EntryOf(page->top + item) : nullptr;
    if (!entry || index < 0 || index >= entry->objects.Count()) return nullptr;
    return entry->objects.Get(index);
}

void TMouseViewIF::RedrawObject(int item, int index) {
    if (!page->IsPoolLine(item)) return;
    Draw4PosInfo record;
    InitHitInfo(&record, kObjectArea + index);
    page->DrawLine(item, page->pool.Word(page->top + item), item == page->cursor, page->EntryOf(page->top + item),
                   Squre::kLineDraw | Squre::kLineItemOnly, &record);
}

// EditObject takes an area, so 16 is added to the index; OpenObject below takes the plain index.
void TMouseViewIF::ActivateObject(int item, int index) { page->EditObject(item, kObjectArea + index); }

const char16_t* TMouseViewIF::GetItemText(int item) {
    return page->IsPoolLine(item) ? page->pool.Word(page->top + item) : u"";
}

void TMouseViewIF::OpenObject(int item, int index, int flag) { page->OpenObject(item, index, flag); }

// Calls may nest, as when MouseDown opens a scope and ObjectPress opens another inside it. Each
// call adds a scope and EndDraw removes the newest, so every BeginDraw needs its EndDraw or the
// page's scope stays open.
DrawContext* TMouseViewIF::BeginDraw() {
    scopes_.push_back(std::make_unique<Squre::DrawScope>(page));
    return page->dc;
}

void TMouseViewIF::EndDraw() {
    if (!scopes_.empty()) scopes_.pop_back();
}

void TMouseViewIF::InvalidateItem(int item) {
    page->ClearHeight(item);
    page->InvalidateView();
}

void TMouseViewIF::InvertButton(int id, int flags, const DrawRect& rect) {
    page->InvertBox(id, flags, rect);
}

void TMouseViewIF::InvertRect(const DrawRect& rect, const DrawRect*, int) { page->InvertRectangle(rect); }

int TMouseViewIF::LinkAt(int item, int x, int y) { return page->FindLinkAt(item, x, y); }

bool TMouseViewIF::SetTimer(int id, int milliseconds) {
    // The false result matters to ArmAutoRepeat, which then clears its direction instead of
    // waiting for a tick that cannot come.
    if (!page->view) return false;
    page->view->SetTimer(id, milliseconds);
    return true;
}

void TMouseViewIF::KillTimer(int id) {
    if (page->view) page->view->KillTimer(id);
}

void TMouseViewIF::SetCursor(int kind) {
    if (page->view) page->view->SetPointerShape(kind == kCursorHand ? kPointerHand : kPointerDefault);
}

QObject* TMouseViewIF::GetWindowHandle() { return page->view ? page->view->Window() : nullptr; }

bool TMouseViewIF::AutoLinkEnabled() { return page->autoLinkEnabled; }

// --- the offer ----------------------------------------------------------------

int TAutoLink::Offer(int x, int y, int keys, bool delayed) {
    if (!HasOffer()) return 0;
    view->page->hoverActive = view->page->HoverLink(x, y, false, capture->AutoLinkApplies((keys & kMkControl) != 0));
    pointX = x;
    pointY = y;
    const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // With a double-click interval of 400 ms the delayed offer waits 400 / 4 + 10 = 110 ms;
    // otherwise the timer is set to 0 ms.
    view->SetTimer(kTimerLinkConfirm, delayed ? doubleClick / 4 + 10 : 0);
    return 1;
}

void TAutoLink::Start(const THyperLink& offered, int x, int y) {
    started = view->SetTimer(kTimerLinkStart, 1);
    linkValue = offered.ref1;
    pointX = x;
    pointY = y;
}

bool TAutoLink::Click(int x, int y, int keys) {
    if (!HasOffer()) {
        if (view->page->ClickLink(capture->item, x, y)) {
            capture->CancelCapture();
            return true;
        }
        return false;
    }
    // The press ends before anything is opened. Cancelling leaves the offer's own fields alone, so
    // `line`, `link` and `record` can still be read below.
    capture->CancelCapture();
    view->KillTimer(kTimerLinkConfirm);
    if (link >= 0) {
        if (THyperLink* offered = view->page->GetLinkItem(line, link)) {
            view->KillTimer(kTimerLinkStart);
            view->page->OpenLink(offered, x, y, line);
        }
    } else if (capture->AutoLinkApplies((keys & kMkControl) != 0)) {
        view->page->FollowWordLink(record.target.c_str());
    }
    // With an offer present the click counts as handled even if the link is gone or Ctrl turned
    // the automatic word off. DoubleClick then stops here and does not start editing.
    return true;
}

bool TAutoLink::IsSame(int atLine, int atArea, int atLink, int atStart) const {
    return HasOffer() && line == atLine && area == atArea && (atLink == -2 || atLink == link) &&
           (atStart == -2 || atStart == start);
}

void TAutoLink::Redraw() {
    if (!HasOffer()) return;
    Squre::DrawScope scope(view->page);
    view->page->DrawLinkRange(area, start, start, start, end, line);
}

// --- the capture ----------------------------------------------------------------

TMouseCapture::TMouseCapture(Squre* owner) : TMouseCaptureCommon(&viewIF), viewIF(owner), autoLink(&viewIF, this), page(owner) {}

bool TMouseCapture::ValidSelection() const {
    return part >= 0 && page->IsPoolLine(item) && page->IsVisibleLine(item);
}

void TMouseCapture::InvertRange(int from, int oldTo, int newTo) {
    // The chosen line without a field (15) and objects have no band, so they are skipped here and
    // callers need not test for them.
    if (!page->IsPoolLine(item) || !IsTextArea(part)) return;
    Squre::DrawScope scope(page);
    Draw4PosInfo record;
    InitHitInfo(&record, part);
    // Both ranges share one start, so just the part between the two ends changes. From 3, with the
    // end going from 7 to 10, the stretch 7 to 10 is inverted; a new end equal to the start
    // removes the whole band.
    record.selFrom = record.oldFrom = from;
    record.oldTo = oldTo;
    record.selTo = newTo;
    page->DrawLine(item, page->pool.Word(page->top + item), item == page->cursor, page->EntryOf(page->top + item),
                   Squre::kLineDraw | Squre::kLineSelOnly | Squre::kLineItemOnly, &record);
}

void TMouseCapture::EndSelection() {
    if (ValidSelection() && (part >= kObjectArea || anchor != end)) {
        if (part >= kObjectArea) {
            const int n = part - kObjectArea;
            // The part is cleared before the redraw, so the object is painted while it no longer
            // counts as selected. Its index has to be saved first.
            part = -1;
            viewIF.RedrawObject(item, n);
        } else {
            InvertRange(anchor, end, anchor);
        }
    }
    // Reset even when the line has scrolled out of view and nothing was redrawn. It must come
    // after the drawing above, which still reads these fields.
    item = anchor = end = part = -1;
    page->CloseEditedObjects();
}

void TMouseCapture::SetSelectionEnd(int position) {
    if (position == end) return;
    InvertRange(anchor, end, position);
    // Stored after the inversion, which needs the old end to know which part of the band is
    // already on screen.
    end = position;
}

void TMouseCapture::OnPendingTimer() {
    viewIF.KillTimer(pendingTimer);
    pendingTimer = 0;
    viewIF.ReleaseCapture();
}

void TMouseCapture::ExtendSelection(int x, int y) {
    if (!page->IsPoolLine(item)) return;
    Squre::DrawScope scope(page);
    Draw4PosInfo record;
    // While no field is chosen the test is open to any area (-1); afterwards it is made for the
    // field the drag began in.
    InitHitInfo(&record, part == kAreaChosen ? -1 : part, x, y);
    page->HitTestItem(item, &record, Squre::kLineExactHit);
    // The press's record is the anchor: where the drag began, or which
    // line ends it lay beside.
    const Draw4PosInfo& pressed = pressRecord;
    if (part == kAreaChosen) {
        // No field yet: one begins where the pointer comes beside a line
        // end the press also lay beside.
        if (ResolveOutsideHit(&record, pressed) && IsTextArea(record.hitItem)) {
            part = record.hitItem;
            // The range starts empty at the new anchor, so SetSelectionEnd inverts the full
            // stretch up to the other end.
            anchor = end = record.selFrom;
            SetSelectionEnd(record.selTo);
        }
        return;
    }
    // A character of another field cannot end this field's selection.
    if (record.pos >= 0 && record.hitItem != part) record.pos = -1;
    const bool onCharacter = record.pos >= 0;
    if (!UpdateSelection(&record, pressed, anchor, end)) {
        // Nowhere to end: the band goes and the line stays chosen.
        SetSelectionEnd(anchor);
        // Set after the band is removed, because InvertRange draws nothing for area 15 and the old
        // band would stay on screen.
        part = kAreaChosen;
        return;
    }
    int position = record.selTo;
    if (position < 0) return;
    // The moving end stands after the character under the pointer when the
    // drag runs forward.
    if (onCharacter && position >= anchor) position += 1;
    SetSelectionEnd(position);
}

void TMouseCapture::ButtonPressed(int code, const DrawRect& rect) {
    // The whole code is kept: its area bits tell later events which kind of icon is pressed, and
    // its low 16 bits which one.
    state = code;
    buttonId = code & 0xFFFF;
    viewIF.SetCapture();
    DrawRect icon;
    page->InvertArea(rect, &icon, code & kAreaButtons);
    // The rectangle actually inverted is kept, because MouseMove and MouseUp must invert exactly
    // the same pixels to show or remove the pressed look.
    buttonRect = icon;
}

void TMouseCapture::StepUp(int area) {
    // Tries a scroll by one line height of the field, then a scroll by the page. Once neither
    // moves the list, the selection runs to the start of the field.
    if (page->ScrollBackPixels(SquFontLineHeight(area))) return;
    if (page->top > 0 && page->ScrollUp(false)) return;
    SetSelectionEnd(0);
}

void TMouseCapture::StepDown(int area) {
    if (page->CanScrollForward()) {
        page->ScrollForwardPixels(SquFontLineHeight(area));
        return;
    }
    // At the end of the list the selection runs to the end of the field's text, the counterpart of
    // position 0 in StepUp.
    SetSelectionEnd(static_cast<int>(__tnstrW::StrLen(page->GetAreaText(item, area))));
}

void TMouseCapture::Clicked(int x, int y, int keys, int) { autoLink.Click(x, y, keys); }

void TMouseCapture::Hover(int x, int y, int keys, int code) {
    TMouseCaptureCommon::Hover(x, y, keys, code);
    StartHoverTimer();
}

void TMouseCapture::StartHoverTimer() {
    if (!page->IsPopupVisible()) viewIF.SetTimer(kTimerHoverCheck, 30);
}

bool TMouseCapture::IsWordLinkOffer() const {
    // An automatic word has link -1 and is not counted here, although it is an offer too.
    if (!autoLink.HasOffer() || autoLink.link < 0) return false;
    const THyperLink* l = page->GetLinkItem(autoLink.line, autoLink.link);
    return l && (l->kind == kLinkWord || l->kind == kLinkArrow);
}

void TMouseCapture::RedrawSelection(int line) {
    if (line != item || !IsTextArea(part) || anchor == end) return;
    // The paint has wiped the band, so the old range is given as empty and all of it is inverted.
    // Calling this without a fresh paint would remove the band instead.
    InvertRange(anchor, anchor, end);
}

void TMouseCapture::RButtonDown(int x, int y, int keys) {
    DrawRect rect;
    const int code = page->HitTest(x, y, kAreaItem | kAreaButtons, &rect);
    const int line = code & 0xFFFF;
    if (code & kAreaItem) {
        // A right press on the line that holds a text range keeps the range and goes straight to
        // the menu, wherever on that line it falls.
        if (!(ValidSelection() && IsTextArea(part) && anchor != end && line == item)) {
            Squre::DrawScope scope(page);
            page->SelectLine(line);
            if (line != item) EndSelection();
            TMouseHitInfo record;
            InitHitInfo(&record, 0, x, y);
            if (viewIF.HitTest(line, &record)) {
                if (record.part >= kObjectArea) {
                    // The hit, the state and the menu point are set before the press is passed on:
                    // the object's answer may open the menu at that point, and RButtonUp finds the
                    // line in the state.
                    hit = record;
                    state = kAreaItem | line;
                    page->menuPointX = x;
                    page->menuPointY = y;
                    ObjectPressAt(line, record.part - kObjectArea, x - record.objLeft, y - record.objTop, keys);
                    if (item != line || part != record.part) {
                        // The object left the press to the view: it becomes
                        // the selected object and shows its menu.
                        item = line;
                        part = record.part;
                        anchor = end = 0;
                        page->ShowObjectMenu(viewIF.GetObject(line, record.part - kObjectArea), x, y);
                    }
                    return;
                }
                // A selected object must be redrawn as unselected while `item` and `part` still
                // name it.
                if (part >= kObjectArea) EndSelection();
                item = line;
                part = record.part;
                anchor = end = record.pos;
            }
        } else {
            page->ShowContextMenu(item, x, y);
            return;
        }
    } else if (code & kAreaButtons) {
        page->SelectLine(line);
    } else {
        return;
    }
    page->ShowContextMenu(line, x, y);
}

void TMouseCapture::RButtonUp(int x, int y, int) {
    if ((state & kAreaItem) && part >= kObjectArea) {
        TMouseHitInfo record;
        InitHitInfo(&record, 0, x, y);
        viewIF.HitTest(state & 0xFFFF, &record);
        // The object gets the release if the pointer is still over it; the test is made against
        // the line that was pressed, not the line now under the pointer.
        if (record.part == part) ObjectReleaseAt(state & 0xFFFF, part - kObjectArea, x - record.objLeft, y - record.objTop);
    }
    state = kIdle;
}

void TMouseCapture::DoubleClick(int x, int y, int keys) {
    const int code = page->HitTest(x, y, kAreaItem | kAreaButtons, nullptr);
    if (!(code & (kAreaItem | kAreaButtons))) return;
    const int line = code & 0xFFFF;
    TMouseHitInfo record;
    // MouseUp clears the part after a plain click, so the second press of a double click usually
    // has to find its field again here.
    if (part < 0) {
        item = line;
        page->SelectLine(line);
        InitHitInfo(&record, 0, x, y);
        if (viewIF.HitTest(line, &record)) {
            part = record.part;
            anchor = end = record.pos;
        }
    }
    if (!(code & kAreaItem)) return;
    InitHitInfo(&record, 0, x, y);
    const bool exact = viewIF.HitTest(line, &record);
    if (part >= 0 && autoLink.HasOffer() && autoLink.Click(x, y, keys)) return;
    if (!exact || record.part < kObjectArea) {
        CancelCapture();
        page->EditCurrentWord();
        return;
    }
    // An object opens if it is the selected one, and the capture is dropped only when the page did
    // open it.
    if (record.part == part && page->OpenObject(line, part - kObjectArea, 0)) CancelCapture();
}
