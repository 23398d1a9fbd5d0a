// The X11 desktop: EWMH over an Xlib connection of our own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <set>

#include "foundation/strings.h"
#include "platform/desktop.h"
#include "platform/x11_connection_loss.h"

namespace {

// Errors on our connection (a window that vanished between two calls) are
// recorded and ignored; errors of any other connection go to the handler
// that was there before.
std::mutex g_displays_lock;
// Guarded by g_displays_lock. Xlib has one error handler for the whole process, so this set is how
// the handler tells our connections from others.
std::set<Display*> g_our_displays;
XErrorHandler g_previous_handler = nullptr;

// Xlib ignores the value returned. Without a handler of our own, Xlib's default one would end the
// process on the first error, such as a BadWindow for a window just closed.
int OnXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard<std::mutex> guard(g_displays_lock);
        if (!g_our_displays.count(display)) return g_previous_handler ? g_previous_handler(display, event) : 0;
    }
    return 0;  // the call that caused it answers false or empty
}

// Public methods take lock_ and the private helpers expect it to be held. The mutex is not
// recursive, so a public method must use the helpers and not another public method.
class X11Desktop : public Desktop {
public:
    explicit X11Desktop(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        // Same order as AtomIndex, which indexes the result. The assertion below checks only the
        // count, so two swapped names would go unnoticed and read the wrong properties.
        const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID",
                               "_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
                               "_NET_FRAME_EXTENTS", "WM_STATE", "_NET_RESTACK_WINDOW", "_NET_WM_STATE",
                               "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"};
        static_assert(sizeof names / sizeof names[0] == kAtomCount);
        // Fetches all atoms in one round trip. False creates those the server does not know yet,
        // so a missing window manager still leaves usable atoms whose properties are simply
        // absent.
        XInternAtoms(display_, const_cast<char**>(names), kAtomCount, False, atoms_);
        SurviveConnectionLoss(display_, &lost_);
    }
    ~X11Desktop() override {
        ForgetConnection(display_);
        // The display leaves the set only after the close: XCloseDisplay still syncs, and an error
        // arriving then has to be recognised as ours.
        XCloseDisplay(display_);
        std::lock_guard<std::mutex> guard(g_displays_lock);
        g_our_displays.erase(display_);
    }

    DesktopWindow ForegroundWindow() override {
        std::lock_guard<std::mutex> guard(lock_);
        // The root property holds one window id. Both a missing property and a stored None come
        // out as 0.
        std::vector<unsigned long> v = Cardinals(root_, atoms_[kActiveWindow], XA_WINDOW);
        return v.empty() ? 0 : v[0];
    }

    std::u16string WindowTitle(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window) return std::u16string();
        std::string name = Bytes(window, atoms_[kWmName], atoms_[kUtf8]);
        if (name.empty()) {
            char* legacy = nullptr;
            if (XFetchName(display_, window, &legacy) && legacy) {
                name = legacy;  // Latin-1 by the protocol; titles of ours are ASCII here
                XFree(legacy);
            }
        }
        return Utf8ToU16(name);
    }

    uint32_t WindowProcess(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window) return 0;
        std::vector<unsigned long> v = Cardinals(window, atoms_[kWmPid], XA_CARDINAL);
        return v.empty() ? 0 : static_cast<uint32_t>(v[0]);
    }

    DesktopWindow WindowAtPoint(DesktopPoint point) override {
        std::lock_guard<std::mutex> guard(lock_);
        Window root_ret, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, root_, &root_ret, &parent, &children, &count)) return 0;
        // The children of the root are mostly frames when the window manager reparents, so each
        // hit is passed to ClientOf to find the client within. The loop test decrements after
        // comparing, so i runs from count - 1 down to 0 without wrapping.
        DesktopWindow found = 0;
        // Children come bottom first: look from the top.
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(display_, children[i], &attrs) || attrs.map_state != IsViewable ||
                attrs.c_class == InputOnly) {
                continue;
            }
            // Position is that of the border's outer corner, while the width leaves the border
            // out, hence twice the border. With x 100, width 200 and border 1, the columns 100 to
            // 301 are inside and 302 is not.
            if (point.x < attrs.x || point.y < attrs.y || point.x >= attrs.x + attrs.width + 2 * attrs.border_width ||
                point.y >= attrs.y + attrs.height + 2 * attrs.border_width) {
                continue;
            }
            // A window without a client inside, such as a pop-up menu, gives 0, and the search
            // goes on with the next one below.
            found = ClientOf(children[i], 3);
        }
        if (children) XFree(children);
        return found;
    }

    bool WindowRect(DesktopWindow window, DesktopRect* rect) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window) return false;
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(display_, window, &attrs)) return false;
        // The position in attrs is relative to the parent, which may be a frame, so the window's
        // own origin is translated to root coordinates instead.
        int x = 0, y = 0;
        Window child;
        if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) return false;
        long left = 0, right = 0, top = 0, bottom = 0;
        // The property lists left, right, top, bottom, not the order of DesktopRect. A client of
        // 800x600 at (104, 130) with extents 4, 4, 30, 4 gives left 100, top 100, right 908,
        // bottom 734. Without the property the client area alone is the answer.
        std::vector<unsigned long> extents = Cardinals(window, atoms_[kFrameExtents], XA_CARDINAL);
        if (extents.size() >= 4) {
            left = static_cast<long>(extents[0]);
            right = static_cast<long>(extents[1]);
            top = static_cast<long>(extents[2]);
            bottom = static_cast<long>(extents[3]);
        }
        rect->left = x - static_cast<int>(left);
        rect->top = y - static_cast<int>(top);
        rect->right = x + attrs.width + static_cast<int>(right);
        rect->bottom = y + attrs.height + static_cast<int>(bottom);
        return true;
    }

    bool IsWindow(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        XWindowAttributes attrs;
        return window && XGetWindowAttributes(display_, window, &attrs);
    }

    DesktopPoint CursorPos() override {
        std::lock_guard<std::mutex> guard(lock_);
        Window root_ret, child;
        // Zeroed so that a failed query answers (0, 0) and not stray values.
        int rx = 0, ry = 0, wx, wy;
        unsigned int mask;
        XQueryPointer(display_, root_, &root_ret, &child, &rx, &ry, &wx, &wy, &mask);
        return DesktopPoint{rx, ry};
    }

    DesktopRect WorkArea() override {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<unsigned long> area = Cardinals(root_, atoms_[kWorkArea], XA_CARDINAL);
        std::vector<unsigned long> current = Cardinals(root_, atoms_[kCurrentDesktop], XA_CARDINAL);
        // The work area property has four values for each desktop: x, y, width, height. Desktop 1
        // uses items 4 to 7, so at least 8 must be there; 0, 30, 1920, 1050 becomes the rectangle
        // 0, 30, 1920, 1080. With too few values the whole screen is answered.
        size_t desk = current.empty() ? 0 : current[0];
        if (area.size() >= 4 * (desk + 1)) {
            const unsigned long* a = &area[4 * desk];
            return DesktopRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]),
                               static_cast<int>(a[1] + a[3])};
        }
        Screen* screen = DefaultScreenOfDisplay(display_);
        return DesktopRect{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    }

    std::vector<DesktopWindow> WindowsOfProcess(uint32_t pid) override {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<DesktopWindow> out;
        for (unsigned long w : Cardinals(root_, atoms_[kClientList], XA_WINDOW)) {
            // A window that has closed since the list was read gives an empty result here and is
            // skipped.
            std::vector<unsigned long> p = Cardinals(w, atoms_[kWmPid], XA_CARDINAL);
            if (!p.empty() && p[0] == pid) out.push_back(w);
        }
        return out;
    }

    bool ActivateWindow(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        // Source 2: a pager, which window managers obey without the
        // focus-stealing checks they apply to applications.
        return window && ManagedLocked(window) &&
               SendClientMessage(window, atoms_[kActiveWindow], {2, CurrentTime, 0, 0, 0});
    }

    bool PlaceWindowBelow(DesktopWindow window, DesktopWindow above) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window || !above || window == above) return false;
        // Only a sibling the window manager manages (see desktop.h).
        if (!ManagedLocked(above)) return false;
        // The data is the source (2, a pager), the sibling and the stacking detail. True means
        // that the request was sent, not that the window has moved.
        return SendClientMessage(window, atoms_[kRestackWindow], {2, static_cast<long>(above), Below, 0, 0});
    }

    bool RaiseWindow(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window) return false;
        // Sibling 0 means none, so Above applies to the whole stack and no check for a managed
        // sibling is needed.
        return SendClientMessage(window, atoms_[kRestackWindow], {2, 0, Above, 0, 0});
    }

    bool MaximiseWindow(DesktopWindow window) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!window) return false;
        // Adds the states and does not toggle them, so a window already maximised stays so. Both
        // directions go in one message, followed by the source, 2.
        const long add = 1;
        return SendClientMessage(window, atoms_[kWmState],
                             {add, static_cast<long>(atoms_[kMaxVert]), static_cast<long>(atoms_[kMaxHorz]), 2, 0});
    }

private:
    // Order must match the names in the constructor, with kAtomCount last as it sizes atoms_. Two
    // entries are easy to mix up: kWmStateIcccm is WM_STATE, the mark of a client window, and
    // kWmState is _NET_WM_STATE, which holds the maximised states.
    enum AtomIndex {
        kActiveWindow, kWmName, kUtf8, kWmPid, kClientList, kWorkArea, kCurrentDesktop, kFrameExtents,
        kWmStateIcccm, kRestackWindow, kWmState, kMaxVert, kMaxHorz, kAtomCount
    };

    // Reads a property and hands (data, format, items) to `take` while
    // Xlib's copy is held; nothing is handed over when it is missing.
    template <typename Take>
    void ReadProperty(Window window, Atom property, Atom type, long length, Take take) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts units of 32 bits, so 1024 allows 4096 bytes, and a longer property is
        // cut there. A property that exists with another type still reaches the callback, but with
        // no items.
        if (XGetWindowProperty(display_, window, property, 0, length, False, type, &actual, &format, &items, &after,
                               &data) == Success &&
            actual != None) {
            take(data, format, items);
        }
        if (data) XFree(data);
    }

    // A property of format 32 as unsigned longs (Xlib's form for them).
    std::vector<unsigned long> Cardinals(Window window, Atom property, Atom type) {
        std::vector<unsigned long> out;
        ReadProperty(window, property, type, 1024, [&](unsigned char* data, int format, unsigned long items) {
            // Xlib hands out format 32 as C longs, which take 8 bytes each on 64-bit Linux though
            // only 32 bits carry data. Reading them as uint32_t would mix values with padding.
            const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
            if (data && format == 32) out.assign(v, v + items);
        });
        return out;
    }

    std::string Bytes(Window window, Atom property, Atom type) {
        std::string out;
        ReadProperty(window, property, type, 4096, [&](unsigned char* data, int format, unsigned long items) {
            // For format 8 the item count is the byte count, so the text is taken by length.
            if (data && format == 8) out.assign(reinterpret_cast<const char*>(data), items);
        });
        return out;
    }

    bool HasWmState(Window window) {
        bool has = false;
        // Length 0 and any type: only the existence matters, so no contents are transferred and
        // the callback being run at all is the answer.
        ReadProperty(window, atoms_[kWmStateIcccm], AnyPropertyType, 0,
                     [&](unsigned char*, int, unsigned long) { has = true; });
        return has;
    }

    // The client window inside a frame: the window itself when it carries
    // WM_STATE, else the first descendant that does.
    Window ClientOf(Window window, int depth) {
        if (HasWmState(window)) return window;
        // Bounds the search, and with it the number of round trips: a start depth of 3 looks at
        // the window and three levels below it.
        if (depth == 0) return 0;
        Window root_ret, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root_ret, &parent, &children, &count)) return 0;
        Window found = 0;
        // Goes through the children from the top and finishes each one's subtree before the next,
        // stopping at the first client found.
        for (unsigned int i = count; i-- > 0 && !found;) found = ClientOf(children[i], depth - 1);
        if (children) XFree(children);
        return found;
    }

    // Whether the window manager lists the window among its clients.
    bool ManagedLocked(Window window) {
        // Read from the server on each call and not cached, since windows come and go between
        // calls.
        for (unsigned long w : Cardinals(root_, atoms_[kClientList], XA_WINDOW))
            if (w == window) return true;
        return false;
    }

    bool SendClientMessage(Window window, Atom type, std::initializer_list<long> data) {
        XEvent event;
        // Zeroes the data items that the caller leaves out. The event has room for five longs, so
        // the list may not be longer.
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (long v : data) event.xclient.data.l[i++] = v;
        // Sent to the root window, where the window manager listens with these masks; the window
        // concerned is named inside the event. The status tells only that the event could be sent,
        // not that anyone acted on it.
        Status ok = XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // A round trip, not a flush: the server has handled the request
        // before this returns. A program that sends one and ends at once
        // (a second start handing over to the running instance) lost it
        // now and then under load when only flushed.
        XSync(display_, False);
        return ok != 0;
    }

    std::mutex lock_;
    // Owned: the destructor closes it.
    Display* display_;
    // Set when the server drops the connection; calls then answer empty.
    std::atomic<bool> lost_{false};
    Window root_;
    Atom atoms_[kAtomCount];
};

}  // namespace

std::unique_ptr<Desktop> OpenX11Desktop(const char* display_name) {
    // Without a name Xlib would fall back on DISPLAY; when that is unset too, there is nothing to
    // try.
    if (!display_name && !std::getenv("DISPLAY")) return nullptr;
    Display* display = XOpenDisplay(display_name);
    if (!display) return nullptr;
    static std::once_flag installed;
    // Installed once for all connections. A second installation would store OnXError as its own
    // previous handler, and an error of another connection would then call it without end.
    std::call_once(installed, [] { g_previous_handler = XSetErrorHandler(&OnXError); });
    {
        std::lock_guard<std::mutex> guard(g_displays_lock);
        // Entered before the constructor runs, so errors from its first requests are already taken
        // as ours.
        g_our_displays.insert(display);
    }
    return std::make_unique<X11Desktop>(display);
}
