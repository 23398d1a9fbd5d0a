// The pop-up window list and the Z-order guard. While a pop-up search
// shows its result windows, the program's other top-level windows must not
// come in front of them when they are shown, moved, resized or activated.
// The desktop gives no way to veto a stacking change beforehand, so the
// guard, an application event filter, watches those events of every other
// top-level window and, after them, raises the registered pop-ups again,
// through the desktop layer too (a window manager may refuse a program's
// own raise).
//
// The guarded list keeps the pop-ups in the order of registration; the
// guard is installed by the first registration and removed when
// PopLastPopupWindow empties the list. Two counters are read: the pop-up
// searches running (raised for the duration of each pop-up loop) and the
// main window's explicit activations in progress; the exemption rule
// (ZOrderGuardApplies) lets a window be when an activation is in progress,
// when no search runs, or when it is a pop-up itself or not a top-level
// window.
//
// Threads: the GUI thread.
#pragma once

class QWidget;

void RegisterPopupWindow(QWidget* window);
// Removes the first occurrence; the guard stays installed.
void UnregisterPopupWindow(QWidget* window);
// Removes and answers the last registered window (null when none); an
// emptied list removes the guard.
QWidget* PopLastPopupWindow();
bool IsRegisteredPopupWindow(QWidget* window);
int RegisteredPopupCount();
bool IsZOrderGuardInstalled();

// The program-wide counters the guard reads.
int& ZOrderGuardHook();         // pop-up searches running
int& MainActivationCounter();   // main-window activations in progress

// True when a stacking change of the window must be undone.
bool ZOrderGuardApplies(bool registered, bool top_level, int searches_running, int activations);
