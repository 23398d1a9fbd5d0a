// The desktop layer: the X11 implementation against a real window manager
// and a second program's windows, and the fake used offscreen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <sys/wait.h>

#include "platform/child_process.h"
#include "platform/desktop.h"
#include "platform/desktop_fake.h"
#include "platform/event_wait.h"

// Xlib last: its macros (None, Bool...) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kEventWaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::string TestProgram(const char* name) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// A private X server with openbox on it. The suite's display is shared by
// every test process that ctest runs at once, and one display holds only
// one window manager, so stacking and focus are tested on a server of our
// own.
class DesktopX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(server_.Start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                   "tcp"}));
        std::string number;
        ASSERT_TRUE(server_.ReadLine(&number));
        display_name_ = ":" + number;
        saved_display_ = std::getenv("DISPLAY");
        setenv("DISPLAY", display_name_.c_str(), 1);
        ASSERT_TRUE(wm_.Start({"/usr/bin/openbox", "--sm-disable"}));
        probe_ = XOpenDisplay(display_name_.c_str());
        ASSERT_NE(probe_, nullptr);
        Atom check = XInternAtom(probe_, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(WaitUntil([&] {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(probe_, DefaultRootWindow(probe_), check, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &after, &data);
            if (data) XFree(data);
            return items == 1;
        }, 10000)) << "openbox did not start";
        // The check window comes before openbox manages new windows: wait
        // until a window of ours is in its client list.
        Atom clients = XInternAtom(probe_, "_NET_CLIENT_LIST", False);
        ASSERT_TRUE(WaitUntil([&] {
            Window w = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(probe_, w);
            XSync(probe_, False);
            bool managed = WaitUntil([&] {
                Atom type;
                int format;
                unsigned long items = 0, after;
                unsigned char* data = nullptr;
                XGetWindowProperty(probe_, DefaultRootWindow(probe_), clients, 0, 64, False, AnyPropertyType, &type,
                                   &format, &items, &after, &data);
                bool listed = false;
                for (unsigned long i = 0; data && i < items; ++i) listed |= reinterpret_cast<Window*>(data)[i] == w;
                if (data) XFree(data);
                return listed;
            }, 300);
            XDestroyWindow(probe_, w);
            XSync(probe_, False);
            return managed;
        }, 10000)) << "openbox does not manage windows";
        desktop_ = OpenX11Desktop(display_name_.c_str());
        ASSERT_NE(desktop_, nullptr);
    }
    void TearDown() override {
        desktop_.reset();
        if (probe_) XCloseDisplay(probe_);
        for (auto& p : peers_) p->Kill();
        wm_.Kill();
        server_.Kill();
        if (!saved_display_.empty()) setenv("DISPLAY", saved_display_.c_str(), 1);
    }

    // Starts a peer window; answers its X window once the window manager lists it.
    DesktopWindow StartPeer(const char* title, pid_t* pid) {
        peers_.push_back(std::make_unique<ChildProcess>());
        ChildProcess& peer = *peers_.back();
        if (!peer.Start({TestProgram("x_window_peer"), title, "100", "100", "400", "300"})) return 0;
        if (!peer.WaitFor("mapped ")) return 0;
        *pid = peer.Pid();
        DesktopWindow window = 0;
        WaitUntil([&] {
            std::vector<DesktopWindow> windows = desktop_->WindowsOfProcess(static_cast<uint32_t>(*pid));
            window = windows.empty() ? 0 : windows[0];
            return window != 0;
        });
        return window;
    }

    DesktopWindow Foreground() { return desktop_->ForegroundWindow(); }
    DesktopWindow AtCentre(DesktopWindow window) {
        DesktopRect r;
        if (!desktop_->WindowRect(window, &r)) return 0;
        return desktop_->WindowAtPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    ChildProcess server_, wm_;
    std::vector<std::unique_ptr<ChildProcess>> peers_;
    std::string display_name_, saved_display_;
    Display* probe_ = nullptr;
    std::unique_ptr<Desktop> desktop_;
};

}  // namespace

TEST_F(DesktopX11Test, ForegroundActivationPlacementAndMaximiseByPid) {
    pid_t pid_one = 0, pid_two = 0;
    DesktopWindow one = StartPeer("peer one", &pid_one);
    DesktopWindow two = StartPeer("peer two", &pid_two);
    ASSERT_NE(one, 0u);
    ASSERT_NE(two, 0u);

    ASSERT_TRUE(desktop_->ActivateWindow(one));
    ASSERT_TRUE(WaitUntil([&] { return Foreground() == one; }));
    EXPECT_EQ(desktop_->WindowProcess(Foreground()), static_cast<uint32_t>(pid_one));
    EXPECT_EQ(desktop_->WindowTitle(Foreground()), u"peer one");
    EXPECT_TRUE(WaitUntil([&] { return AtCentre(one) == one; }));

    // Another window takes the foreground; the saved one gets it back.
    DesktopWindow saved = Foreground();
    ASSERT_TRUE(desktop_->ActivateWindow(two));
    ASSERT_TRUE(WaitUntil([&] { return Foreground() == two; }));
    EXPECT_TRUE(WaitUntil([&] { return AtCentre(one) == two; }));  // the two overlap
    ASSERT_TRUE(desktop_->ActivateWindow(saved));
    EXPECT_TRUE(WaitUntil([&] { return Foreground() == one && AtCentre(one) == one; }));

    // Just below another: the other shows at the point, the foreground stays.
    ASSERT_TRUE(desktop_->PlaceWindowBelow(one, two));
    EXPECT_TRUE(WaitUntil([&] { return AtCentre(one) == two; }));

    EXPECT_EQ(desktop_->WindowAtPoint({5, 1020}), 0u);  // the bare root
    DesktopRect frame;
    ASSERT_TRUE(desktop_->WindowRect(two, &frame));
    EXPECT_GE(frame.Width(), 400);
    EXPECT_GE(frame.Height(), 300);
    DesktopRect area = desktop_->WorkArea();
    EXPECT_GT(area.Width(), 0);
    EXPECT_LE(area.Width(), 1280);
    ASSERT_TRUE(desktop_->MaximiseWindowOfProcess(static_cast<uint32_t>(pid_two)));
    EXPECT_TRUE(WaitUntil([&] {
        DesktopRect r;
        return desktop_->WindowRect(two, &r) && r.Width() >= area.Width() - 2 && r.Height() >= area.Height() - 2;
    })) << "not maximised";
    EXPECT_FALSE(desktop_->MaximiseWindowOfProcess(static_cast<uint32_t>(getpid())));  // we have no window

    XWarpPointer(probe_, None, DefaultRootWindow(probe_), 0, 0, 0, 0, 33, 44);
    XSync(probe_, False);
    DesktopPoint cursor = desktop_->CursorPos();
    EXPECT_EQ(cursor.x, 33);
    EXPECT_EQ(cursor.y, 44);
}

// A window the window manager does not manage (one never mapped, or one
// that went) is never named in a restack or an activation request:
// openbox 3.6 crashes on a restack below one, and an activation of a window
// not yet mapped is left to the toolkit, which activates it once it shows.
// A raise names no sibling, so one of a window that is gone is void.
TEST_F(DesktopX11Test, RequestsNameOnlyManagedWindowsAndARaiseOfAGoneWindowIsVoid) {
    pid_t pid = 0, other_pid = 0;
    DesktopWindow peer = StartPeer("peer", &pid);
    DesktopWindow other = StartPeer("other", &other_pid);
    ASSERT_NE(peer, 0u);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(desktop_->ActivateWindow(other));
    ASSERT_TRUE(WaitUntil([&] { return Foreground() == other; }));
    const Window unmanaged = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
    const Window gone = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(probe_, gone);
    XSync(probe_, False);
    EXPECT_FALSE(desktop_->PlaceWindowBelow(peer, unmanaged));
    EXPECT_FALSE(desktop_->PlaceWindowBelow(peer, gone));
    EXPECT_FALSE(desktop_->ActivateWindow(unmanaged));
    EXPECT_FALSE(desktop_->ActivateWindow(gone));
    EXPECT_TRUE(desktop_->RaiseWindow(gone));
    EXPECT_TRUE(desktop_->RaiseWindow(peer));
    // Requests of ours are read in order: one answered after them shows the
    // window manager read them and lives on.
    ASSERT_TRUE(desktop_->ActivateWindow(peer));
    EXPECT_TRUE(WaitUntil([&] { return Foreground() == peer; }));
    int status = 0;
    EXPECT_EQ(waitpid(wm_.Pid(), &status, WNOHANG), 0) << "the window manager ended";
    XDestroyWindow(probe_, unmanaged);
}

TEST(FakeDesktop, StacksActivatesAndMaximisesLikeAWindowManager) {
    FakeDesktop fake;
    fake.SetWorkArea({0, 0, 1000, 700});
    DesktopWindow a = fake.AddWindow(u"a", 10, {0, 0, 100, 100});
    DesktopWindow b = fake.AddWindow(u"b", 20, {50, 50, 150, 150});
    EXPECT_EQ(fake.WindowAtPoint({60, 60}), b);
    EXPECT_TRUE(fake.ActivateWindow(a));
    EXPECT_EQ(fake.ForegroundWindow(), a);
    EXPECT_EQ(fake.WindowAtPoint({60, 60}), a);
    EXPECT_TRUE(fake.PlaceWindowBelow(a, b));
    EXPECT_EQ(fake.WindowAtPoint({60, 60}), b);
    EXPECT_TRUE(fake.MaximiseWindowOfProcess(20));
    DesktopRect r;
    ASSERT_TRUE(fake.WindowRect(b, &r));
    EXPECT_EQ(r, (DesktopRect{0, 0, 1000, 700}));
    EXPECT_FALSE(fake.MaximiseWindowOfProcess(30));

    // A handle of another process stands for the foreground window.
    SetDesktop(&fake);
    ASSERT_TRUE(WindowHandleRect(0x0000123400000001ull, &r));
    EXPECT_EQ(r, (DesktopRect{0, 0, 100, 100}));
    SetDesktop(nullptr);
}
