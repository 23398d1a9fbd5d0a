/*
 * Checks on a real window manager that a registered pop-up stays above other windows while a
 * search runs, and that other windows may rise when none runs or an activation is under way. The
 * fixture shows two overlapping windows and registers one as the pop-up. Each test sets the two
 * global counters, brings a window forward as a user would, and reads the resulting order from the
 * X server. The order changes asynchronously, so the tests wait for it.
 */
#include "foundation/ui/zorder_guard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <functional>

#include "desktop/ui/window_utils.h"
#include "ui_support/ui_env.h"
#include "ui_x11/x11_stacking.h"
#include "platform/event_wait.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

class Stacking {
public:
    bool Above(QWidget* a, QWidget* b) {
        int ia = X11StackingIndex(a->winId()), ib = X11StackingIndex(b->winId());
        // A failed query gives -1, which must not pass as "below"; then neither order is reported.
        return ia >= 0 && ib >= 0 && ia > ib;
    }
};

// Sets the global counters for one scope and puts them to 0 at its end, also when an ASSERT leaves
// the test early. It does not restore earlier values, so two of them must not be nested.
struct Counters {
    Counters(int searches, int activations) {
        ZOrderGuardHook() = searches;
        MainActivationCounter() = activations;
    }
    ~Counters() {
        ZOrderGuardHook() = 0;
        MainActivationCounter() = 0;
    }
};

bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kEventWaitMs); }

class ZOrderGuardX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        popup_.setWindowTitle("popup");
        other_.setWindowTitle("other");
        popup_.setGeometry(100, 100, 240, 160);
        // The windows overlap by 180 x 120 pixels, so their order is visible.
        other_.setGeometry(160, 140, 240, 160);
        popup_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup_, kEventWaitMs));
        other_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other_, kEventWaitMs));
        RegisterPopupWindow(&popup_);
        // A window manager stacks and activates them, as on a desktop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return X11IsFramed(popup_.winId()) && X11IsFramed(other_.winId()); }, kEventWaitMs));
    }
    void TearDown() override {
        // Empties the global list of pop-ups, because popup_ is destroyed with the fixture and
        // must not stay registered.
        while (PopLastPopupWindow()) {
        }
    }
    // What a user does with a window: it comes to the top, moves and
    // becomes active.
    static void RaiseMoveActivate(QWidget* w) {
        w->move(w->x() + 15, w->y() + 10);
        ForceForegroundWindow(w, false);
        // Waiting for activation makes sure the window manager has dealt with the request before
        // the order is read.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kEventWaitMs));
    }
    bool PopupOnTop() { return stacking_.Above(&popup_, &other_); }
    bool OtherOnTop() { return stacking_.Above(&other_, &popup_); }

    QWidget popup_, other_;
    Stacking stacking_;
};

TEST_F(ZOrderGuardX11, OtherWindowsStayBelowThePopupWhileASearchRuns) {
    Counters running(1, 0);
    RaiseMoveActivate(&other_);
    EXPECT_TRUE(WaitUntil([&] { return PopupOnTop(); }));
    other_.resize(300, 200);
    other_.raise();
    // PopupOnTop may still be true from before the raise, so waiting for it would prove nothing;
    // the pause lets the raise take effect first.
    QTest::qWait(100);
    EXPECT_TRUE(PopupOnTop());
    EXPECT_EQ(other_.size(), QSize(300, 200));  // moving and sizing still work
}

TEST_F(ZOrderGuardX11, WithoutASearchOrDuringAnActivationAnyWindowMayRise) {
    // No search at all, then a search with an activation under way; the guard must stand aside in
    // both.
    for (auto [searches, activations] : {std::pair{0, 0}, std::pair{1, 1}}) {
        RaiseMoveActivate(&popup_);
        // The pop-up is brought to the top before the counters are set, so that the other window's
        // rise is a real change in each round.
        ASSERT_TRUE(WaitUntil([&] { return PopupOnTop(); }));
        Counters counters(searches, activations);
        RaiseMoveActivate(&other_);
        EXPECT_TRUE(WaitUntil([&] { return OtherOnTop(); })) << searches << " " << activations;
        QTest::qWait(100);  // nothing queued puts the pop-up back up
        EXPECT_TRUE(OtherOnTop()) << searches << " " << activations;
    }
}

}  // namespace
