// The real program on a private X server with openbox: the window's place,
// size and maximised state come back at the next start; with the tray
// setting on, a close hides the window into the tray host's icon, a new
// tray host gets the icon again, and the icon menu's exit ends the program;
// without a tray host the same close minimises the window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "app/startup_env.h"
#include "platform/desktop.h"
#include "platform/temp_home.h"
#include "platform/winmsg.h"
#include "settings/reg_key_r.h"
#include "ui_x11/private_display.h"

namespace {

using namespace startup_env;

void WriteSetting(const char16_t* key, const char16_t* name, int value) {
    std::u16string path = u"Software\\Velmora\\QARN2\\";
    path += key;
    std::unique_ptr<TRegKeyR> k(TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), path.c_str(), true));
    ASSERT_NE(k, nullptr);
    k->WriteInteger(name, value);
    k->Flush();
}

// Errors on the connection of an X11 reader are answers, not the end of
// the test: the windows it reads belong to other programs and may go at
// any moment (a tray icon made anew, a menu that closed). Errors of other
// connections go on to the handler before.
Display* g_reader = nullptr;
int (*g_previous_handler)(Display*, XErrorEvent*) = nullptr;
int OnReaderError(Display* d, XErrorEvent* e) {
    if (d == g_reader) return 0;
    return g_previous_handler ? g_previous_handler(d, e) : 0;
}

// Reads X properties of other programs' windows.
class X11 {
public:
    X11() : d_(XOpenDisplay(nullptr)) {
        static const bool installed = [] {
            g_previous_handler = XSetErrorHandler(&OnReaderError);
            return true;
        }();
        (void)installed;
        g_reader = d_;
    }
    ~X11() {
        g_reader = nullptr;
        if (d_) XCloseDisplay(d_);
    }
    Display* display() const { return d_; }
    long Cardinal(Window w, const char* name) {
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            items > 0 && data)
            value = format == 32 ? *reinterpret_cast<long*>(data) : -1;
        if (data) XFree(data);
        return value;
    }
    // A window of the process anywhere below `top` (the tray icon inside the
    // tray host); 0 when none.
    Window FindOfProcess(Window top, long pid) {
        if (Cardinal(top, "_NET_WM_PID") == pid) return top;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, top, &root, &parent, &kids, &n)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) found = FindOfProcess(kids[i], pid);
        if (kids) XFree(kids);
        return found;
    }
    bool HasTrayHost() {
        return XGetSelectionOwner(d_, XInternAtom(d_, "_NET_SYSTEM_TRAY_S0", False)) != None;
    }
    // The tray icon of the process docked in the tray host's window.
    Window TrayIcon(long host_pid, long pid) {
        std::unique_ptr<Desktop> desktop = OpenX11Desktop();
        for (DesktopWindow host : desktop->WindowsOfProcess(static_cast<uint32_t>(host_pid))) {
            if (Window icon = FindOfProcess(static_cast<Window>(host), pid)) return icon;
        }
        return 0;
    }
    bool HasType(Window w, const char* type) {
        Atom actual;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = nullptr;
        bool has = false;
        const Atom wanted = XInternAtom(d_, type, False);
        if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &actual,
                               &format, &items, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < items; ++i) has = has || reinterpret_cast<Atom*>(data)[i] == wanted;
        if (data) XFree(data);
        return has;
    }
    // A shown pop-up of the process other than a tool tip (the tray icon's
    // menu carries no menu type), 0 when none.
    Window PopupOf(long pid) {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &kids, &n)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d_, kids[i], &a) && a.override_redirect && a.map_state == IsViewable &&
                a.width > 10 && a.height > 10 && Cardinal(kids[i], "_NET_WM_PID") == pid &&
                !HasType(kids[i], "_NET_WM_WINDOW_TYPE_TOOLTIP"))
                found = kids[i];
        }
        if (kids) XFree(kids);
        return found;
    }
    // WM_STATE: 1 normal, 3 iconic, -1 none.
    long WmState(Window w) { return Cardinal(w, "WM_STATE"); }
    bool Centre(Window w, int* x, int* y) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w, &a)) return false;
        Window child;
        return XTranslateCoordinates(d_, w, DefaultRootWindow(d_), a.width / 2, a.height / 2, x, y, &child);
    }
    // The centre of a viewable window once two looks in a row find it at
    // the same place (a tray host lays a docked icon out after embedding
    // it); false when that takes over 10 s (the window may be gone).
    bool SettledCentre(Window w, int* x, int* y) {
        int last_x = -1, last_y = -1;
        return WaitUntil([&] {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable || a.width < 2 || a.height < 2 ||
                !Centre(w, x, y))
                return false;
            const bool same = *x == last_x && *y == last_y;
            last_x = *x;
            last_y = *y;
            if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return same;
        }, 10000);
    }

private:
    Display* d_;
};

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        home_ = std::make_unique<Home>(std::string("shell-x11-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Settings and documents of their own; the runtime folder (where the
        // window endpoints are found) stays the test program's.
        ::setenv("XDG_CONFIG_HOME", (home_->dir + "/config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (home_->dir + "/Documents").c_str(), 1);
        MarkVersionSeen();
        folder_ = std::make_unique<ProgramFolder>("shell-x11-prog");
        LinkOrCopy(BinProgram("qarnu"), folder_->Program());
        desktop_ = OpenX11Desktop();
        ASSERT_NE(desktop_, nullptr);
    }
    void TearDown() override {
        if (program_) program_->Kill();
    }
    // Starts the program and waits for its main window.
    DesktopWindow Start(const std::vector<std::string>& args = {}) {
        program_ = std::make_unique<ChildProcess>();
        std::vector<std::string> argv{folder_->Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        {
            ScopedEnv env({{"QT_QPA_PLATFORM", "xcb"}});
            EXPECT_TRUE(program_->Start(argv));
        }
        DesktopWindow w = 0;
        EXPECT_TRUE(WaitUntil([&] {
            auto windows = desktop_->WindowsOfProcess(static_cast<uint32_t>(program_->Pid()));
            w = windows.empty() ? 0 : windows.front();
            return w != 0 && Endpoint() != 0;
        })) << "window " << w << ", endpoint " << Endpoint();
        return w;
    }
    WindowHandle Endpoint() {
        for (const WindowInfo& i : EnumWindowsOfClass(kMainWindowClass))
            if (i.pid == static_cast<uint32_t>(program_->Pid())) return i.handle;
        return 0;
    }
    bool Alive() { return ::kill(program_->Pid(), 0) == 0 && waitpid(program_->Pid(), nullptr, WNOHANG) == 0; }
    // A close as the window's close button gives it.
    void AskToClose() { ASSERT_TRUE(PostWindowMessage(Endpoint(), kWmClose, 0, 0)); }
    void CloseAndWait() {
        AskToClose();
        EXPECT_TRUE(WaitUntil([&] { return !Alive(); }));
        program_.reset();
    }
    DesktopRect Rect(DesktopWindow w) {
        DesktopRect r;
        desktop_->WindowRect(w, &r);
        return r;
    }
    void Run(const char* program, std::vector<std::string> args) {
        ChildProcess tool;
        args.insert(args.begin(), program);
        ASSERT_TRUE(tool.Start(args));
        tool.Wait();
    }

    // The titles of the process's top-level windows, once `count` show.
    std::vector<std::u16string> TitlesOnce(size_t count) {
        std::vector<std::u16string> titles;
        WaitUntil([&] {
            titles.clear();
            for (DesktopWindow w : desktop_->WindowsOfProcess(static_cast<uint32_t>(program_->Pid())))
                titles.push_back(desktop_->WindowTitle(w));
            return titles.size() >= count;
        });
        return titles;
    }
    static bool Has(const std::vector<std::u16string>& titles, const std::u16string& title) {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    std::unique_ptr<Home> home_;
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<ChildProcess> program_;
};

TEST_F(ProgramWindowTest, PlaceSizeAndMaximisedStateComeBack) {
    DesktopWindow w = Start();
    ASSERT_NE(w, 0u);
    const std::string id = std::to_string(w);
    Run("/usr/bin/xdotool", {"windowsize", id, "640", "420"});
    Run("/usr/bin/xdotool", {"windowmove", id, "150", "130"});
    // The rectangle holds the frame: the client's corner is at 150,130.
    DesktopRect placed, previous;
    ASSERT_TRUE(WaitUntil([&] {
        previous = placed;
        placed = Rect(w);
        return placed == previous && placed.left > 100 && placed.left <= 150 && placed.top > 80 && placed.top <= 130 &&
               placed.Width() >= 640 && placed.Width() < 700;
    })) << placed.left << "," << placed.top << " " << placed.Width() << "x" << placed.Height();
    CloseAndWait();

    w = Start();
    ASSERT_NE(w, 0u);
    DesktopRect again;
    EXPECT_TRUE(WaitUntil([&] {
        again = Rect(w);
        return again == placed;
    })) << again.left << "," << again.top << " " << again.Width() << "x" << again.Height();

    ASSERT_TRUE(desktop_->MaximiseWindow(w));
    const DesktopRect area = desktop_->WorkArea();
    ASSERT_TRUE(WaitUntil([&] { return Rect(w).Width() >= area.Width() - 2; }));
    CloseAndWait();
    w = Start();
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitUntil([&] { return Rect(w).Width() >= area.Width() - 2; })) << Rect(w).Width();
    CloseAndWait();
}

TEST_F(ProgramWindowTest, TrayHidesTheWindowAndSurvivesATrayHostRestart) {
    WriteSetting(u"Common", u"TaskTray", 1);
    X11 x;
    ASSERT_NE(x.display(), nullptr);
    auto host = std::make_unique<ChildProcess>();
    const std::vector<std::string> trayer{"/usr/bin/trayer", "--edge", "bottom", "--align", "right",
                                          "--widthtype", "pixel", "--width", "120", "--height", "32"};
    ASSERT_TRUE(host->Start(trayer));
    ASSERT_TRUE(WaitUntil([&] { return x.HasTrayHost(); }));
    DesktopWindow w = Start();
    ASSERT_NE(w, 0u);
    const long pid = program_->Pid();
    EXPECT_TRUE(WaitUntil([&] { return x.TrayIcon(host->Pid(), pid) != 0; }));

    // A new tray host gets the icon again.
    host->Kill();
    ASSERT_TRUE(WaitUntil([&] { return !x.HasTrayHost(); }));
    host = std::make_unique<ChildProcess>();
    ASSERT_TRUE(host->Start(trayer));
    ASSERT_TRUE(WaitUntil([&] { return x.HasTrayHost(); }));
    Window icon = 0;
    EXPECT_TRUE(WaitUntil([&] { return (icon = x.TrayIcon(host->Pid(), pid)) != 0; }));

    // A close hides the window; the program stays.
    AskToClose();
    EXPECT_TRUE(WaitUntil([&] { return desktop_->WindowsOfProcess(static_cast<uint32_t>(pid)).empty(); }));
    EXPECT_TRUE(Alive());

    // The icon's menu: its exit ends the program.
    // The click is made again while no menu came: on a loaded machine the
    // icon may have moved in the tray after the place was read.
    int cx = 0, cy = 0;
    ASSERT_NE(icon, 0u);
    Window menu = 0;
    ASSERT_TRUE(WaitUntil([&] {
        if (const Window now = x.TrayIcon(host->Pid(), pid)) icon = now;  // the toolkit may make it anew
        if (!x.SettledCentre(icon, &cx, &cy)) return false;
        Run("/usr/bin/xdotool", {"mousemove", std::to_string(cx), std::to_string(cy), "click", "3"});
        return WaitUntil([&] { return (menu = x.PopupOf(pid)) != 0; }, 10000);
    }));
    int mx = 0, my = 0;
    ASSERT_TRUE(x.Centre(menu, &mx, &my));
    Run("/usr/bin/xdotool", {"mousemove", std::to_string(mx), std::to_string(my), "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return !Alive(); }));
    program_.reset();
    host->Kill();
}

TEST_F(ProgramWindowTest, TrayCloseWithoutATrayHostMinimises) {
    WriteSetting(u"Common", u"TaskTray", 1);
    X11 x;
    ASSERT_FALSE(x.HasTrayHost());
    DesktopWindow w = Start();
    ASSERT_NE(w, 0u);
    AskToClose();
    EXPECT_TRUE(WaitUntil([&] { return x.WmState(static_cast<Window>(w)) == IconicState; }));
    EXPECT_TRUE(Alive());
}

// A text file, "-sp", and a plain word that names no file each open the
// Popup Search Window at the first idle; the word is reported as no file.
TEST_F(ProgramWindowTest, TheCommandLineOpensThePopupSearchWindow) {
    const std::string notes = home_->dir + "/notes.txt";
    std::ofstream(notes) << "some notes\n";
    struct Case {
        std::vector<std::string> args;
        size_t windows;  // the main window, the Popup Search Window, a box
    };
    for (const Case& c : {Case{{notes}, 2}, Case{{"-sp"}, 2}, Case{{home_->dir + "/apple"}, 3}}) {
        SCOPED_TRACE(c.args[0]);
        ASSERT_NE(Start(c.args), 0u);
        const std::vector<std::u16string> titles = TitlesOnce(c.windows);
        EXPECT_TRUE(Has(titles, u"Popup Search Window")) << titles.size();
        EXPECT_EQ(titles.size(), c.windows);
        program_->Kill();
        program_.reset();
    }
}

// Without a group and without the default dictionary the first idle asks;
// Cancel ends the program.
TEST_F(ProgramWindowTest, AFirstStartWithoutTheDefaultDictionaryAsksAndCancelEndsIt) {
    folder_ = std::make_unique<ProgramFolder>("shell-x11-bare", false);
    LinkOrCopy(BinProgram("qarnu"), folder_->Program());
    ASSERT_NE(Start(), 0u);
    const std::vector<std::u16string> titles = TitlesOnce(2);
    ASSERT_TRUE(Has(titles, u"起動時の確認")) << titles.size();
    for (DesktopWindow w : desktop_->WindowsOfProcess(static_cast<uint32_t>(program_->Pid())))
        if (desktop_->WindowTitle(w) == u"起動時の確認") desktop_->ActivateWindow(w);
    Run("/usr/bin/xdotool", {"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return !Alive(); }));
    program_.reset();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TempHome);
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    // A display of its own with openbox: one display holds one window
    // manager and one tray host.
    if (!listing && ::getenv("DISPLAY") && !StartPrivateDisplayWithWindowManager()) ::unsetenv("DISPLAY");
    return RUN_ALL_TESTS();
}
