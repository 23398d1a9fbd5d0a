// Window geometry as pure functions over rectangles, so that centring,
// clamping and default placement are the same for every window and can be
// tested without screens. Rectangles are QRect in screen pixels; "right"
// and "bottom" below mean the first pixel past the rectangle (left + width,
// top + height). Halves round toward zero; "rounded down to a multiple of
// 8" rounds toward minus infinity.
//
// No state; any thread.
#pragma once

#include <QRect>

// The rectangle moved to the centre of `screen`: left = ((screen width -
// width) / 2 + 4) rounded down to a multiple of 8, top = (screen height -
// height) / 2, both from the screen's origin.
QRect CenterRectOnScreen(const QRect& rect, const QRect& screen);

// `window` centred on `reference`, then kept inside `work`: left and top
// raised to the work area's, then a window reaching past its right or
// bottom edge moved back to end there (that rule wins for a window larger
// than the work area); finally the left edge rounded down to a multiple of 8.
QRect CenterOnReference(const QRect& window, const QRect& reference, const QRect& work);

// A restored form pulled back inside `work`: a form whose right edge
// reaches or passes the work area's right edge is moved left to end there,
// then one left of the work area moved to its left edge; the same
// vertically.
QRect KeepFormInWorkArea(const QRect& form, const QRect& work);

// The default window rectangle when nothing is stored: the work area's
// size from (0, 0), or, when the work area's right edge is above 700, two
// thirds of it wide and width * 122 / 178 high; centred on `primary` with
// its left edge rounded to the nearest multiple of 8.
QRect DefaultWindowRect(const QRect& work, const QRect& primary);
// A stored rectangle limited in size only: wider than the work area, cut to
// its width from the left edge; taller, cut to its height from the top.
QRect LimitWindowRect(const QRect& stored, const QRect& work);

// Show state of a restored window: `startup_show` is the show request the
// program was started with (-1: none), `hint` -1 ignores it. Answers
// 3 (maximized), 1 (normal) or -2 (keep the current state).
int PlacementShowState(int hint, int startup_show, bool stored_maximized);
