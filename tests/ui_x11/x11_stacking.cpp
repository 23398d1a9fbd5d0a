#include "ui_x11/x11_stacking.h"

#include <X11/Xlib.h>

int X11StackingIndex(unsigned long window) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    Window win = window, root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    for (;;) {
        if (!XQueryTree(display, win, &root, &parent, &kids, &n)) return -1;
        if (kids) XFree(kids);
        if (parent == root) break;
        win = parent;
    }
    if (!XQueryTree(display, root, &root, &parent, &kids, &n)) return -1;
    int index = -1;
    for (unsigned i = 0; i < n; ++i)
        if (kids[i] == win) index = static_cast<int>(i);
    if (kids) XFree(kids);
    return index;
}
