// The close check of the pop-up windows on a real desktop: a pop-up shown
// without focus closes when another program's window (xterm) is raised
// over one of its corners, not when a corner lies off the work area; an
// activated pop-up stays while the pop-up opened from it is in front and
// closes when another program becomes the foreground window.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "platform/desktop.h"
#include "platform/event_wait.h"
#include "popup/popup_options.h"
#include "popup/ui/japa_frame.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_window.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "ui_support/ui_env.h"
#include "ui_x11/x11_stacking.h"

extern char** environ;

namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

// An xterm at a place of the screen; killed with the test.
class XTerm {
public:
    XTerm(int x, int y) {
        const std::string geometry = "20x4+" + std::to_string(x) + "+" + std::to_string(y);
        std::vector<std::string> args = {"xterm", "-geometry", geometry, "-title", "popup-test-xterm"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "xterm", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~XTerm() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Its client window, once the window manager shows it.
    DesktopWindow Window() {
        Desktop& d = CurrentDesktop();
        DesktopWindow found = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (DesktopWindow w : d.WindowsOfProcess(static_cast<uint32_t>(pid_)))
                    if (d.WindowTitle(w) == u"popup-test-xterm") found = w;
                return found != 0;
            },
            kEventWaitMs);
        return found;
    }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

class PopupCloseCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        InstallRenderer();
        SquFonts() = SquFontTable();
        PopupOptions() = TPopupOptions();
    }
    void TearDown() override {
        CloseAllPopupSearches();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // A result window of a text, shown without activation at (x, y).
    TPopupWindow* Show(TPopupSearch& search, int x, int y, bool activate, const char16_t* translation) {
        search.x = x;
        search.y = y;
        search.flags = activate ? 0 : kPsNoActivate;
        search.linkKind = kPsLinkText;
        search.ShowText(nullptr, nullptr, u"pop-up", translation, u"");
        auto* w = dynamic_cast<TPopupWindow*>(search.ResultAdapter()->Form());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kEventWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return X11IsFramed(w->winId()) || w->isVisible(); }, kEventWaitMs));
        return w;
    }
};

TEST_F(PopupCloseCheck, AnInactivePopupClosesWhenAnotherWindowCoversACorner) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, 200, 200, false, u"a line of text");
    QPointer<TPopupWindow> alive = w;
    ASSERT_FALSE(w->Activated());
    QTest::qWait(100);
    w->RunCloseCheck();
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull()) << "nothing covers it yet";
    const QRect r = w->frameGeometry();
    XTerm xterm(r.right() - 20, r.bottom() - 20);
    ASSERT_TRUE(xterm.Started());
    ASSERT_NE(xterm.Window(), 0u);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (alive.isNull()) return true;
            alive->RunCloseCheck();
            return alive.isNull();
        },
        kEventWaitMs));
}

TEST_F(PopupCloseCheck, ACornerOffTheWorkAreaDoesNotCloseIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TPopupSearch search;
    TPopupWindow* w = Show(search, 0, 0, false, u"near the edge");
    // Half of it past the right edge of the screen.
    w->move(screen.right() - w->width() / 2, screen.top() + 100);
    QPointer<TPopupWindow> alive = w;
    QTest::qWait(200);
    for (int i = 0; i < 3; ++i) {
        w->RunCloseCheck();
        QTest::qWait(50);
    }
    EXPECT_FALSE(alive.isNull());
}

TEST_F(PopupCloseCheck, AnActivatedPopupStaysWhileItsNestedPopupIsInFront) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, 150, 150, true, u"see word:cat here");
    QPointer<TPopupWindow> alive = w;
    // Only the close check is under test: losing the activation (a busy
    // window manager moves it around) must not close it another way.
    w->SetFlags(w->Flags() & ~0x801u);
    CurrentDesktop().ActivateWindow(w->winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isActiveWindow(); }, kEventWaitMs));
    w->RunCloseCheck();
    ASSERT_TRUE(w->Activated());
    // A nested pop-up from its link, in front and active.
    w->Frame()->CollectLinks();
    w->FollowFirstLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.GetChild() && search.GetChild()->IsOpen(); }, kEventWaitMs));
    QWidget* nested = search.GetChild()->GetWindowHandle();
    CurrentDesktop().ActivateWindow(nested->winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentDesktop().ForegroundWindow() == nested->winId(); }, kEventWaitMs));
    w->RunCloseCheck();
    QTest::qWait(50);
    EXPECT_FALSE(alive.isNull());
    // Another program's window in front: it closes.
    XTerm xterm(600, 500);
    ASSERT_TRUE(xterm.Started());
    const DesktopWindow other = xterm.Window();
    ASSERT_NE(other, 0u);
    CurrentDesktop().ActivateWindow(other);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (alive.isNull()) return true;
            alive->RunCloseCheck();
            return alive.isNull();
        },
        kEventWaitMs));
}

}  // namespace
