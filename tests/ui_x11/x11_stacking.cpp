/*
 * Asks the X server for a window's place in the stacking order and for its frame, and starts a
 * private Xvfb with openbox. The two query functions each open a connection at their first call
 * and keep it for the life of the process. The private display must therefore be started before
 * either is called, since a later change of DISPLAY does not reach them. A first attempt that
 * fails is kept too.
 */
#include "ui_x11/x11_stacking.h"

#include <X11/Xlib.h>

#include <functional>

int X11StackingIndex(unsigned long window) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    Window win = window, root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    // Climbs from the window to its ancestor directly below the root. With a frame the path is
    // client, frame, root, and `win` ends as the frame.
    for (;;) {
        if (!XQueryTree(display, win, &root, &parent, &kids, &n)) return -1;
        // Xlib allocates the list of children even though only the parent is wanted here.
        if (kids) XFree(kids);
        if (parent == root) break;
        win = parent;
    }
    // XQueryTree lists children from bottom to top, so the position in the list is the stacking
    // height.
    if (!XQueryTree(display, root, &root, &parent, &kids, &n)) return -1;
    int index = -1;
    for (unsigned i = 0; i < n; ++i)
        if (kids[i] == win) index = static_cast<int>(i);
    if (kids) XFree(kids);
    return index;
}

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/child_process.h"
#include "ui_x11/private_display.h"
#include "platform/event_wait.h"

namespace {

bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

bool RootHasProperty(Display* d, const char* name) {
    Atom atom = XInternAtom(d, name, False), type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                       &data);
    if (data) XFree(data);
    // A property that exists but is empty counts as absent.
    return items > 0;
}

}  // namespace

bool StartPrivateDisplayWithWindowManager(const char* screen) {
    // Static, so that both processes outlive this call.
    static auto server = std::make_unique<ChildProcess>();
    static auto wm = std::make_unique<ChildProcess>();
    // With -displayfd the server picks a free display number itself and writes it to its standard
    // output once it is ready; "99" becomes ":99".
    if (!server->Start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}))
        return false;
    std::string number;
    if (!server->ReadLine(&number)) return false;
    std::string name = ":" + number;
    Display* probe = XOpenDisplay(name.c_str());
    if (!probe) return false;
    // Copied into a string, because setenv may invalidate the pointer from getenv.
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    // Must come before openbox starts, since it finds its display through this variable.
    setenv("DISPLAY", name.c_str(), 1);
    bool ok = wm->Start({"/usr/bin/openbox", "--sm-disable"}) &&
              WaitFor([&] { return RootHasProperty(probe, "_NET_SUPPORTING_WM_CHECK"); }, kEventWaitMs) &&
              // Managed once it lists its clients (the list exists, maybe empty, after the first window).
              WaitFor([&] {
                  // An empty client list would count as absent, so a window has to be mapped. Each
                  // try maps a new one and gives it 300 ms.
                  Window w = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 10, 10, 0, 0, 0);
                  XMapWindow(probe, w);
                  XSync(probe, False);
                  bool listed = WaitFor([&] { return RootHasProperty(probe, "_NET_CLIENT_LIST"); }, 300);
                  XDestroyWindow(probe, w);
                  XSync(probe, False);
                  return listed;
              }, 10000);
    XCloseDisplay(probe);
    if (!ok) setenv("DISPLAY", saved.c_str(), 1);
    return ok;
}

bool X11IsFramed(unsigned long window) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, window, &root, &parent, &kids, &n)) return false;
    if (kids) XFree(kids);
    // A window without a frame is a direct child of the root.
    return parent != root;
}
