// x_window_peer: a second program's window for the desktop tests. Shows one
// top-level window with a title, _NET_WM_PID and a place, prints "mapped
// <window id>" once it is on screen, and runs until killed.
//
// Usage: x_window_peer TITLE X Y WIDTH HEIGHT
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: x_window_peer TITLE X Y WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window_peer: cannot open the display\n");
        return 1;
    }
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    unsigned w = static_cast<unsigned>(std::atoi(argv[4])), h = static_cast<unsigned>(std::atoi(argv[5]));
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0,
                                        WhitePixel(display, DefaultScreen(display)));
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(w);
    hints.height = static_cast<int>(h);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, argv[1]);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(argv[1]), static_cast<int>(std::strlen(argv[1])));
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            std::printf("mapped %lu\n", static_cast<unsigned long>(window));
            std::fflush(stdout);
        }
    }
}
