/*
 * Feeds pointer distances and positions to the zoom and pan gestures and checks the steps they
 * report. A Begin call sets the start, and later calls answer only with the difference from what
 * was already reported, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "wordlist/gestures.h"

namespace {

TEST(ZoomGesture, HundredUnitsAStepAndBackUndoes) {
    ZoomGesture zoom;
    ZoomBegin(zoom, 300);
    EXPECT_EQ(ZoomStep(zoom, 399), 0);
    EXPECT_FALSE(ZoomEnd(zoom));
    // 250 / 100 gives 2 whole steps. At 450 the total is 1, so the answer is 1 - 2 = -1; at 50 the
    // total is -2, so -2 - 1 = -3.
    EXPECT_EQ(ZoomStep(zoom, 550), 2) << "250 units outwards: two steps larger";
    EXPECT_EQ(ZoomStep(zoom, 450), -1) << "back by 100 undoes one";
    EXPECT_EQ(ZoomStep(zoom, 450), 0);
    EXPECT_EQ(ZoomStep(zoom, 50), -3) << "250 inwards is two steps smaller than the start";
    EXPECT_TRUE(ZoomEnd(zoom));
    ZoomBegin(zoom, 100);
    EXPECT_FALSE(ZoomEnd(zoom)) << "a new zoom starts unchanged";
}

TEST(PanGesture, HalfAnInchIsOneWheelStep) {
    struct Case {
        int dpi;
        int step;
    };
    for (const Case& c : {Case{96, 48}, Case{144, 72}}) {
        EXPECT_EQ(PanStepPixels(c.dpi), c.step);
        PanGesture pan;
        PanBegin(pan, 10, 100);
        const int three_quarters = c.dpi * 3 / 4;
        PanStep s = PanUpdate(pan, 12, 100 + three_quarters, false, c.dpi);
        EXPECT_EQ(s.wheel, -1) << "downwards scrolls back";
        EXPECT_EQ(PanUpdate(pan, 12, 100 + three_quarters, false, c.dpi).wheel, 0) << "a quarter inch is left";
        // At 96 dpi the pan has now moved 72 + 24 = 96 pixels, two steps of 48, one of them
        // already reported.
        s = PanUpdate(pan, 12, 100 + three_quarters + c.dpi / 4, false, c.dpi);
        EXPECT_EQ(s.wheel, -1) << "the remaining quarter counts towards the next step";
        s = PanUpdate(pan, 12, 100 + c.dpi / 2, true, c.dpi);
        EXPECT_EQ(s.wheel, 1) << "back up by a step scrolls forward";
        EXPECT_EQ(s.linkMove, 0) << "a pan that moved is no swipe";
    }
}

TEST(PanGesture, AHorizontalPanIsASwipeThroughTheLinks) {
    PanGesture pan;
    PanBegin(pan, 100, 100);
    EXPECT_EQ(PanUpdate(pan, 180, 130, false, 96).wheel, 0) << "more across than down moves nothing";
    PanStep s = PanUpdate(pan, 200, 110, true, 96);
    EXPECT_EQ(s.linkMove, 1);
    EXPECT_EQ(s.wheel, 0);
    PanBegin(pan, 100, 100);
    // Ending 80 to the left gives the opposite link move.
    EXPECT_EQ(PanUpdate(pan, 20, 100, true, 96).linkMove, -1);
}

}  // namespace
