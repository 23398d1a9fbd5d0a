/*
 * Checks the window placement arithmetic on plain rectangles, without a screen or widgets. Work
 * area and screen are passed in, so several monitors can be tried on any machine. The rules differ
 * by function: some also round the left edge to a multiple of 8, and stored window rectangles are
 * limited in size but not moved.
 */
#include "foundation/ui/geometry.h"

#include <gtest/gtest.h>

namespace {

struct CenterCase {
    const char* what;
    QRect window, reference, work, expected;
};

class Centring : public ::testing::TestWithParam<CenterCase> {};

TEST_P(Centring, CentresThenKeepsInsideTheWorkArea) {
    const CenterCase& c = GetParam();
    EXPECT_EQ(CenterOnReference(c.window, c.reference, c.work), c.expected) << c.what;
}

// The plain case gives left 100 + (300 - 101) / 2 = 199, rounded down to 192, and top 100 + (200 -
// 51) / 2 = 174. On the second monitor 3700 - 150 = 3550 exceeds 3840 - 400, so the left becomes
// 3440.
INSTANTIATE_TEST_SUITE_P(Rects, Centring, ::testing::Values(
    // A 400-px window over a 200-px owner at the work area's left edge is
    // pushed right to the edge (13), then its left rounded down to 8.
    CenterCase{"owner at the left edge", QRect(0, 0, 400, 300), QRect(13, 100, 200, 100), QRect(13, 0, 1907, 1040),
               QRect(8, 0, 400, 300)},
    CenterCase{"plain centre, halves toward zero", QRect(0, 0, 101, 51), QRect(100, 100, 300, 200),
               QRect(0, 0, 1920, 1040), QRect(192, 174, 101, 51)},
    CenterCase{"past the right and bottom", QRect(0, 0, 400, 300), QRect(1800, 950, 200, 100),
               QRect(0, 0, 1920, 1040), QRect(1520, 740, 400, 300)},
    CenterCase{"larger than the work area: the right edge wins", QRect(0, 0, 2000, 300),
               QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1040), QRect(-80, 370, 2000, 300)},
    CenterCase{"second monitor right of the primary", QRect(0, 0, 400, 300), QRect(3700, 500, 100, 100),
               QRect(1920, 0, 1920, 1040), QRect(3440, 400, 400, 300)}));

TEST(Placement, DefaultIsTwoThirdsOfTheWorkAreaCentredOnThePrimaryScreen) {
    QRect r = DefaultWindowRect(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(r.size(), QSize(1280, 877));
    // Centring uses the full screen height, not the work area: (1080 - 877) / 2 = 101.
    EXPECT_EQ(r.topLeft(), QPoint(320, 101));
    // A work area no wider than 700 pixels is taken whole.
    EXPECT_EQ(DefaultWindowRect(QRect(0, 0, 640, 480), QRect(0, 0, 640, 480)).size(), QSize(640, 480));
}

TEST(Placement, StoredRectangleIsLimitedInSizeOnly) {
    // Only the size shrinks; the corner stays at (50, 60), so the window may reach past the work
    // area.
    EXPECT_EQ(LimitWindowRect(QRect(50, 60, 2500, 1200), QRect(0, 0, 1920, 1040)), QRect(50, 60, 1920, 1040));
    EXPECT_EQ(LimitWindowRect(QRect(50, 60, 800, 600), QRect(0, 0, 1920, 1040)), QRect(50, 60, 800, 600));
}

TEST(Placement, FormsComeBackOnTheirOwnMonitor) {
    QRect right_monitor(1920, 0, 1920, 1040);
    // Stored beyond the right edge of the monitor right of the primary one.
    EXPECT_EQ(KeepFormInWorkArea(QRect(3800, 100, 300, 200), right_monitor), QRect(3540, 100, 300, 200));
    // Both edges are pulled in, the left to 1920 and the top to 0. There is no rounding to 8 here,
    // as 3540 above shows.
    EXPECT_EQ(KeepFormInWorkArea(QRect(1900, -20, 300, 200), right_monitor), QRect(1920, 0, 300, 200));
    EXPECT_EQ(KeepFormInWorkArea(QRect(100, 100, 300, 200), QRect(0, 0, 1920, 1040)), QRect(100, 100, 300, 200));
}

TEST(Placement, ShowStateFollowsTheStartRequestThenTheStoredFlag) {
    struct Case { int hint, startup; bool maximized; int expected; };
    // With hint 0, a startup value of 3 maximizes even without the stored flag and 7 gives -2
    // despite it; for -1, 1 and 9 the flag decides between 3 and 1. With hint -1 the startup value
    // is ignored.
    for (const Case& c : {Case{0, -1, true, 3}, Case{0, -1, false, 1}, Case{0, 1, true, 3}, Case{0, 9, false, 1},
                          Case{0, 7, true, -2}, Case{0, 3, false, 3}, Case{-1, 3, false, 1}, Case{-1, 2, true, 3}})
        EXPECT_EQ(PlacementShowState(c.hint, c.startup, c.maximized), c.expected) << c.hint << " " << c.startup;
}

TEST(Placement, CentreOnTheScreenRoundsTheLeftEdgeToEight) {
    // (1920 - 401) / 2 is 759 and becomes 760, whereas CenterOnReference would round down to 752.
    EXPECT_EQ(CenterRectOnScreen(QRect(0, 0, 401, 300), QRect(0, 0, 1920, 1080)), QRect(760, 390, 401, 300));
}

}  // namespace
