// Stacking order as the X server has it (XQueryTree), for the tests that
// check which window is on top. Kept apart from Qt headers, which clash with
// Xlib's macros.
#pragma once

// Index among the root's children of the window's outermost ancestor (its
// frame when a window manager reparented it); higher is nearer the top, -1
// when unknown.
int X11StackingIndex(unsigned long window);
// True when a window manager has put the window into a frame of its own.
bool X11IsFramed(unsigned long window);
