/*
 * Computes new rectangles from given ones and touches no window; callers apply the result. Sizes
 * pass through unchanged except in DefaultWindowRect, which makes one, and LimitWindowRect, which
 * cuts one. Far edges are computed as left + width because QRect::right() is one less.
 */
#include "foundation/ui/geometry.h"

namespace {

// Negative values occur on monitors left of the origin: 13 gives 8, and -3 gives -((3 + 7) & ~7) =
// -8.
int FloorTo8(int v) { return v >= 0 ? v & ~7 : -((-v + 7) & ~7); }

}  // namespace

QRect CenterRectOnScreen(const QRect& rect, const QRect& screen) {
    // Adding 4 first makes it the nearest multiple: 1001 on 1920 gives 459, then 463, then 456.
    int left = FloorTo8((screen.width() - rect.width()) / 2 + 4);
    int top = (screen.height() - rect.height()) / 2;
    return QRect(screen.left() + left, screen.top() + top, rect.width(), rect.height());
}

QRect CenterOnReference(const QRect& window, const QRect& reference, const QRect& work) {
    int w = window.width(), h = window.height();
    int left = reference.left() + (reference.width() - w) / 2;
    int top = reference.top() + (reference.height() - h) / 2;
    int work_right = work.left() + work.width(), work_bottom = work.top() + work.height();
    if (left < work.left()) left = work.left();
    if (top < work.top()) top = work.top();
    if (left + w > work_right) left = work_right - w;
    if (top + h > work_bottom) top = work_bottom - h;
    return QRect(FloorTo8(left), top, w, h);
}

QRect KeepFormInWorkArea(const QRect& form, const QRect& work) {
    int left = form.left(), top = form.top(), w = form.width(), h = form.height();
    int work_right = work.left() + work.width(), work_bottom = work.top() + work.height();
    if (left + w >= work_right) left = work_right - w;
    // The left and top checks come last, so an oversized form keeps its top left corner in view,
    // the reverse of CenterOnReference.
    if (left < work.left()) left = work.left();
    if (top + h >= work_bottom) top = work_bottom - h;
    if (top < work.top()) top = work.top();
    return QRect(left, top, w, h);
}

QRect DefaultWindowRect(const QRect& work, const QRect& primary) {
    int right = work.left() + work.width(), bottom = work.top() + work.height();
    int w = right, h = bottom;
    // A right edge of 1920 gives w = 1280 and h = 1280 * 122 / 178 = 877; multiplying first keeps
    // the integer division precise.
    if (right > 700) {
        w = right * 2 / 3;
        h = w * 122 / 178;
    }
    int left = (primary.width() - w) / 2;
    left = (left + 4) / 8 * 8;
    int top = (primary.height() - h) / 2;
    return QRect(primary.left() + left, primary.top() + top, w, h);
}

QRect LimitWindowRect(const QRect& stored, const QRect& work) {
    QRect r = stored;
    if (r.width() > work.width()) r.setWidth(work.width());
    if (r.height() > work.height()) r.setHeight(work.height());
    return r;
}

int PlacementShowState(int hint, int startup_show, bool stored_maximized) {
    if (hint != -1 && startup_show >= 0) {
        switch (startup_show) {
            case 1:   // normal
            case 9:   // restore
                return stored_maximized ? 3 : 1;
            case 2:   // minimized
            case 6:   // minimize
            case 7:   // minimized, not active
                return -2;
            // Other requests pass through, so 3 maximizes even when the stored flag is false.
            default: return startup_show;
        }
    }
    return stored_maximized ? 3 : 1;
}
