// The seams between a page's engine (Squre, no widgets) and its window.
//
// TSquareViewIF: what the engine asks of its view (the widget TSquareView
// implements it): the paint box's client size, the counted device context
// over the view's backing image, invalidation, pointer shape, background,
// hints, the vertical scroll bar (bar id 1; other ids are ignored, reads
// answer -1), scrolling the contents, window timers, pop-up menus and the
// window that receives the page's in-process messages.
//
// SquViewHandler: what the view hands to its engine - paint, mouse, scroll
// bar, resize, timers, posted commands and gestures. Squre implements it;
// tests may put a recorder in its place.
//
// SquFrameSettingsIF: the page frame's share of the display settings (its
// own values read with the view's options, the item bar's visibility,
// which is the frame's option in the options dialog, and the item bar's
// columns). The page frame implements it.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "render/draw_context.h"
#include "wordlist/squ_menu.h"

class QObject;
class TRegKey;

inline constexpr int kSquScrollBar = 1;
// Pointer shapes of SetPointerShape.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHand = 32649;

class TSquareViewIF {
public:
    virtual ~TSquareViewIF() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Counted: the first acquire opens a painter on the backing image (or
    // lends the paint event's), nested users share it; the release that
    // brings the count to 0 ends it, shows what was drawn and answers true.
    virtual DrawContext* AcquireDC() = 0;
    virtual bool ReleaseDC() = 0;
    // The whole paint box is painted again through the engine's Paint.
    virtual void InvalidatePaintBox() = 0;
    virtual void SetPointerShape(int shape) = 0;
    // -1 is the system window colour.
    virtual void SetBackgroundColor(COLORREF color) = 0;
    // An empty text switches hints off.
    virtual void SetHintText(const char16_t* text) = 0;
    virtual int GetScrollPos(int bar) const = 0;
    virtual void SetScrollPos(int bar, int position) = 0;
    virtual void SetScrollRange(int bar, int minimum, int maximum) = 0;
    virtual void ShowScrollBar(int bar, bool show) = 0;
    // Moves the shown contents by (dx, dy) pixels; the uncovered strip is
    // painted again through the engine's Paint.
    virtual void ScrollContents(int dx, int dy) = 0;
    // One single-shot timer per id; setting an id again first kills it.
    virtual void SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // Shows the menu at a client point; the chosen command comes back as a
    // menu command. The view owns the menu until the next one.
    virtual void ShowPopupMenu(const SquMenu& menu, int x, int y) = 0;
    // The receiver of the page's in-process messages.
    virtual QObject* Window() = 0;
    // A screen point into paint-box coordinates (in place); false when the
    // view cannot tell.
    virtual bool ScreenToClient(int* x, int* y) { return false; }
    virtual bool ClientToScreen(int* x, int* y) { return false; }
};

class SquViewHandler {
public:
    virtual ~SquViewHandler() = default;

    virtual void Paint(DrawContext* dc, const DrawRect& clip) = 0;
    // Codes 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb at
    // *position.
    virtual void OnScrollBar(int code, int* position) = 0;
    // keys: the paint box's key flag (Shift 4, Ctrl 8, left 1, right 2,
    // middle 16, the first that applies); points in client coordinates.
    virtual void LButtonDown(int keys, int x, int y) = 0;
    virtual void RButtonDown(int keys, int x, int y) = 0;
    virtual void MouseMove(int keys, int x, int y) = 0;
    virtual void LButtonUp(int keys, int x, int y) = 0;
    virtual void RButtonUp(int keys, int x, int y) = 0;
    // keys: 8 when Ctrl was down at the double click, else 0.
    virtual void DoubleClick(int keys, int x, int y) = 0;
    virtual void OnTimer(int id) = 0;
    virtual void OnViewResized() = 0;
    // A menu command.
    virtual void Command(int id) = 0;
    // The posted messages 0x0622, 0x8201 and 0x8203; the answer is the
    // message result.
    virtual intptr_t OnOleNotify(int kind, intptr_t ole_item) = 0;
    virtual intptr_t KeyCommand(uintptr_t wparam, intptr_t lparam) = 0;
    virtual intptr_t CharCommand(uintptr_t wparam, intptr_t lparam) = 0;
    // Gestures: a swipe through the link history, a pan step as one wheel
    // step, a zoom step of every font, and the end of a zoom that changed
    // the fonts.
    virtual bool LinkMove(bool forward) = 0;
    virtual void WheelUp() = 0;
    virtual void WheelDown() = 0;
    virtual void FontLarger() = 0;
    virtual void FontSmaller() = 0;
    virtual void FontsZoomed() = 0;
};

class SquFrameSettingsIF {
public:
    virtual ~SquFrameSettingsIF() = default;
    // The frame's own values in the key of the view's display options.
    virtual void ReadFrameSettings(TRegKey* key) = 0;
    virtual bool IsItemBarVisible() = 0;
    virtual void SetItemBarVisible(bool visible) = 0;
    // The visibility of a column of the item bar (ids as the item columns;
    // 5 is taken as the example there).
    virtual void SetHeaderVisible(int id, bool visible, bool rebuild) = 0;
};
