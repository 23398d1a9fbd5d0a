// Desktop: what the program asks of the desktop about top-level windows,
// its own and other programs': the foreground window, its title and process,
// the window at a point and its rectangle, the pointer, the work area;
// activating a window, putting one just below another, maximising another
// process's window.
//
// Two implementations: X11 over Xlib on a connection of its own, speaking
// EWMH to the window manager (a window is activated with
// _NET_ACTIVE_WINDOW sent as a pager sends it, so that focus-stealing rules
// let it through), and FakeDesktop (desktop_fake.h) for offscreen tests.
// CurrentDesktop() picks X11 when a display can be opened and Qt is not
// running offscreen (QT_QPA_PLATFORM=offscreen), else a process-wide fake.
//
// A DesktopWindow is an X window id of a client (top-level) window, 0 for
// none. A WindowHandle from another process names a window-message
// endpoint, not an X window: WindowHandleRect answers the foreground
// window's rectangle for it.
//
// Rectangles are left/top inclusive, right/bottom exclusive, in root
// (screen) coordinates, and include the window manager's frame.
//
// Threads: every call may come from any thread (the X11 implementation
// serialises on its connection). SetDesktop is for start-up and tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winmsg.h"

using DesktopWindow = uint64_t;

struct DesktopRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const DesktopRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct DesktopPoint {
    int x = 0, y = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The active window (_NET_ACTIVE_WINDOW), 0 when none.
    virtual DesktopWindow ForegroundWindow() = 0;
    // Its title (_NET_WM_NAME, else WM_NAME), UTF-16.
    virtual std::u16string WindowTitle(DesktopWindow window) = 0;
    // The process that made it (_NET_WM_PID), 0 when unknown.
    virtual uint32_t WindowProcess(DesktopWindow window) = 0;
    // The top-most visible client window under a point, 0 when none.
    virtual DesktopWindow WindowAtPoint(DesktopPoint point) = 0;
    virtual bool WindowRect(DesktopWindow window, DesktopRect* rect) = 0;
    virtual bool IsWindow(DesktopWindow window) = 0;
    virtual DesktopPoint CursorPos() = 0;
    // The area not taken by panels (_NET_WORKAREA of the current desktop,
    // else the whole screen).
    virtual DesktopRect WorkArea() = 0;
    // The client windows of a process, in the window manager's list order.
    virtual std::vector<DesktopWindow> WindowsOfProcess(uint32_t pid) = 0;

    // Asks the window manager to activate (and raise, de-iconify) a window.
    // True when the request went out, which it does only for a window the
    // window manager manages (one not yet mapped, or gone, is not named);
    // it takes effect asynchronously.
    virtual bool ActivateWindow(DesktopWindow window) = 0;
    // Restacks `window` just below `above`. `above` must stay managed until
    // the window manager has read the request: some window managers (openbox
    // 3.6) crash on a request that names a sibling they no longer manage.
    virtual bool PlaceWindowBelow(DesktopWindow window, DesktopWindow above) = 0;
    // Brings `window` to the top of the stack as a pager does (without a
    // sibling, so a window that is gone meanwhile only makes the request
    // void).
    virtual bool RaiseWindow(DesktopWindow window) = 0;
    virtual bool MaximiseWindow(DesktopWindow window) = 0;

    // Maximises the first window of a process; false when it has none.
    bool MaximiseWindowOfProcess(uint32_t pid);
};

// The desktop of this process (see above); never null.
Desktop& CurrentDesktop();
// Replaces it (tests); null goes back to the automatic choice. The object
// must outlive every use.
void SetDesktop(Desktop* desktop);
// A desktop over the X display `display_name` (null: $DISPLAY); null when
// it cannot be opened.
std::unique_ptr<Desktop> OpenX11Desktop(const char* display_name = nullptr);

// The rectangle that stands for a window-message handle: the foreground
// window's (an endpoint has no rectangle of its own).
bool WindowHandleRect(WindowHandle handle, DesktopRect* rect);
