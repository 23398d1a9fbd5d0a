// Monitors and work areas from the screens the desktop reports
// (QScreen::availableGeometry is the work area), and the window helpers
// that need them. A window's monitor is the screen that holds its centre,
// else the nearest one.
//
// Threads: the GUI thread.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

// The main window: the default owner of boxes and the reference of
// centring. Set when the main window is made; null before.
void SetMainWindowHandle(QWidget* window);
QWidget* MainWindowHandle();

// The screen nearest to a rectangle / to a window (null: the main window,
// else the active window); the primary screen when nothing is known.
QScreen* ScreenOfRect(const QRect& rect);
QScreen* ScreenOfWindow(QWidget* window);

// Work area (and full area) of the monitor nearest to the window.
void GetMonitorRects(QWidget* window, QRect* work_area, QRect* monitor_area);
// The monitor's work area; for a null or unknown monitor the primary
// screen's work area and false.
bool GetMonitorWorkArea(QScreen* monitor, QRect* out);
bool GetRectWorkArea(const QRect& rect, QRect* out);

// The window's frame rectangle in screen coordinates.
QRect WindowRect(QWidget* window);

// Centres `window` (keeping its size) on the owner (null: the main window;
// neither: the work area of the window's monitor; a minimised owner: the
// work area of the owner's monitor), kept inside the work area of the
// window's monitor, left edge a multiple of 8. The stacking is not changed.
void CenterWindowOnOwner(QWidget* window, QWidget* owner);
// Centres the next top-level window shown on this thread on the owner's
// rectangle (halves toward zero), without resizing, restacking or
// activating it; then forgets the request.
void CenterNextWindow(QWidget* owner);

// CenterRectOnScreen on the primary screen.
QRect CenterRectOnPrimaryScreen(const QRect& rect);

// The window itself, or its outermost parent.
QWidget* GetTopLevelWindow(QWidget* window);
