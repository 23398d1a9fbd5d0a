// The mouse state machine of the views that show entries (the word list's
// pages and the pop-up's entry frame). TMouseCaptureCommon turns presses,
// moves, releases and timer ticks into operations on a view interface,
// TMouseViewIFCommon: text selection inside an item, presses, hovering and
// releases on attached objects, auto-repeat while the mouse is held above
// or below the items, pressed buttons, and the hand pointer over links.
// Each view derives its own capture (the selection and stepping operations)
// and its own view interface; nothing here knows the word list's page.
//
// Hit-area codes (HitArea): bits 16 to 23 classify a point: kAreaItem an
// item (its index in the low 16 bits), kAreaAbove / kAreaBelow the areas
// above and below the items (auto-repeat), kAreaButtonA / kAreaButtonB a
// button (its id in the low 16 bits); 0 nothing.
//
// Hit record parts: -1 none, 0 to 15 the view's text parts, 16 + index an
// attached object. Object handlers receive points relative to the object's
// top-left corner as the hit record gives it.
//
// State: kIdle, or the hit-area code of the press, with kOffButton set while
// a pressed button is held with the pointer off it.
//
// Timers: ids come back through OnTimer (the view routes its window's
// timers there). Window timers here are single-shot, so the auto-repeat
// timer is set again after every step while it still applies.
//
// Ownership: the capture borrows its view interface, which must outlive it;
// objects answered by GetObject belong to their entries.
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "dictionary/caption_painter.h"
#include "render/hit_info.h"

class JLink;
class QObject;

// Mouse-key flags.
inline constexpr int kMkLButton = 0x01;
inline constexpr int kMkRButton = 0x02;
inline constexpr int kMkShift = 0x04;
inline constexpr int kMkControl = 0x08;
inline constexpr int kMkMButton = 0x10;

inline constexpr int kAreaItem = 0x10000;
inline constexpr int kAreaAbove = 0x80000;
inline constexpr int kAreaBelow = 0x100000;
inline constexpr int kAreaButtonA = 0x400000;
inline constexpr int kAreaButtonB = 0x800000;
inline constexpr int kAreaButtons = kAreaButtonA | kAreaButtonB;
inline constexpr int kAreaAll = 0xFFFFFF;

inline constexpr int kCursorDefault = 0;
inline constexpr int kCursorHand = 32649;

// Timer ids of the capture: 1 the auto-repeat; 143 and 145 (the views'
// hover timers) end a held press.
inline constexpr int kTimerAutoRepeat = 1;
inline constexpr int kTimerHoverCancelA = 143;
inline constexpr int kTimerHoverCancelB = 145;
// The auto-repeat interval: the shortest the system's timers allow.
inline constexpr int kAutoRepeatMs = 10;

// Answers of an object's press handler.
inline constexpr int kObjPressNothing = 0;
inline constexpr int kObjPressActivate = 1;
inline constexpr int kObjPressHold = 2;
inline constexpr int kObjPressRedraw = 3;
inline constexpr int kObjPressInvalidate = -1;

// The hit-test record of a point: the part hit (-1 none), the text position
// hit, the object's top-left corner, and for a miss the nearest text
// position and part. `text` carries the renderer's own record for views
// that select text.
struct TMouseHitInfo {
    int mode = -1;
    int x = 0;
    int y = 0;
    int part = -1;
    int pos = -1;
    int objLeft = 0;
    int objTop = 0;
    int nearPos = -1;
    int nearPart = -1;
    Draw4PosInfo text;
};
// A fresh record for a hit test in `mode` at (x, y).
void InitHitInfo(TMouseHitInfo* info, int mode, int x, int y);

class TMouseViewIFBase {
public:
    virtual ~TMouseViewIFBase() = default;
};

class TMouseViewIFCommon : public TMouseViewIFBase {
public:
    // True when an object or text part was hit exactly; the record says
    // what was hit or, on a miss, what lies nearest.
    virtual bool HitTest(int item, TMouseHitInfo* hit) { return false; }
    // The hit-area code of a point among the classes in `mask`; `rect`
    // (may be null) receives the area's rectangle.
    virtual int HitArea(int x, int y, int mask, DrawRect* rect) { return 0; }
    virtual void ItemPressed(int item) {}
    virtual void ItemSelected(int item) {}
    virtual void TextClicked(int item, int x, int y) {}
    virtual void CaptureCancelled() {}
    virtual JLink* GetObject(int item, int index) = 0;
    virtual void RedrawObject(int item, int index) = 0;
    virtual void ActivateObject(int item, int index) = 0;
    virtual const char16_t* GetItemText(int item) = 0;
    virtual void OpenObject(int item, int index, int flag) = 0;
    virtual void ObjectPressed(JLink* object, int x, int y) = 0;
    virtual bool SelectionMode() { return false; }
    virtual int ViewAnswer() { return 0; }
    virtual void HideSelection() {}
    virtual DrawContext* BeginDraw() = 0;
    virtual void EndDraw() = 0;
    virtual void InvalidateItem(int item) = 0;
    virtual void InvertButton(int id, int flags, const DrawRect& rect) {}
    virtual void InvertRect(const DrawRect& rect, const DrawRect* rect2, int flags) {}
    // The link under the point in an item, -1 none.
    virtual int LinkAt(int item, int x, int y) { return -1; }
    // A single-shot timer on the view's window (an AppMessage 0x0113 with
    // the id reaches the window when it fires); setting an id again first
    // kills it. False without a window.
    virtual bool SetTimer(int id, int milliseconds);
    virtual void KillTimer(int id);
    // The widget that took the press keeps the mouse while a button is
    // down, so the defaults do nothing.
    virtual void SetCapture() {}
    virtual void SetCursor(int kind) {}
    virtual QObject* GetWindowHandle() = 0;
    virtual void ReleaseCapture() {}
    // The view's automatic-link switch.
    virtual bool AutoLinkEnabled() { return false; }
};

// The hand pointer over links, set once when the pointer comes onto a link
// and the default restored once when it leaves.
class LinkCursor {
public:
    explicit LinkCursor(TMouseViewIFCommon* view) : view(view) {}
    void Update(bool overLink);

    TMouseViewIFCommon* view;
    bool handShown = false;
};

class TMouseCaptureBase {
public:
    virtual ~TMouseCaptureBase() = default;
};

class TMouseCaptureCommon : public TMouseCaptureBase {
public:
    static constexpr int kIdle = 0;
    static constexpr int kOffButton = 0x8000;

    explicit TMouseCaptureCommon(TMouseViewIFCommon* view);

    virtual void MouseDown(int x, int y, int keys);
    virtual void MouseUp(int x, int y, int keys);
    virtual void MouseMove(int x, int y, int keys);
    virtual void ResetSelection() = 0;
    virtual void OnPendingTimer() = 0;
    virtual void ExtendSelection(int x, int y) = 0;
    virtual void ButtonPressed(int code, const DrawRect& rect) {}
    virtual void ObjectPressBegins(int item, const TMouseHitInfo& hit, bool flag) = 0;
    virtual void StepUp(int part) {}
    virtual void StepDown(int part) {}
    virtual void Clicked(int x, int y, int keys, int value) {}
    // Keeps the link pointer up to date.
    virtual void Hover(int x, int y, int keys, int code);
    virtual void IdleMove() {}
    virtual int ClickValue() = 0;

    // Ids 143 and 145 end a held press; the pending id runs
    // OnPendingTimer; id 1 steps the auto-repeat.
    void OnTimer(int id);
    // Releases the mouse when a press is held; back to idle.
    void CancelCapture();
    // CancelCapture, then the view's CaptureCancelled.
    void CancelAndNotify();
    void StopAutoRepeat();
    // Whether a press would start a selection: the view's selection mode
    // (inverted while Ctrl is down when the Ctrl toggle is on), and no text
    // selected.
    bool SelectionActive(bool ctrlDown) const;
    // Whether the word under the pointer is offered: with the view's
    // automatic links on unless Ctrl is held, with them off only while it
    // is; never while a non-empty text is selected.
    bool AutoLinkApplies(bool ctrlDown) const;

    // For derived classes: a press on an object whose handler may hold it
    // (answer 1 makes it the pressed part, 2 an item press), its release,
    // and opening the pressed object.
    void ObjectPressAt(int item, int index, int x, int y, int keys);
    void ObjectReleaseAt(int item, int index, int x, int y);
    void OpenPressedObject(int item, int index);

    bool IsIdle() const { return state == kIdle; }
    bool ItemHeld() const { return (state & kAreaItem) != 0; }
    bool ButtonHeld() const { return (state & kAreaButtons) != 0; }
    bool HasTextSelection() const { return part >= 0 && part < 16 && anchor != end; }

    int state = kIdle;
    TMouseViewIFCommon* view;
    LinkCursor linkCursor;
    int item = -1;
    int anchor = -1;
    int end = -1;
    int part = -1;
    TMouseHitInfo hit;
    int pendingTimer = 0;
    int direction = 0;
    DrawRect buttonRect;
    int buttonId = 0;
    int hoverItem = -1;
    int hoverObject = -1;
    int objValue1 = 0;
    int objValue2 = 0;

protected:
    void ToIdle();
    void ObjectPress(int item, int index, int x, int y, int keys);
    void ObjectHover(int x, int y, int item);
    void ObjectRelease(int x, int y, int item, int index, int keys);
    // Starts (or continues) the auto-repeat in the current direction.
    void ArmAutoRepeat();
};

// The main window's switch that lets Ctrl invert the selection mode.
void SetSelectionCtrlToggle(bool on);
bool SelectionCtrlToggle();
