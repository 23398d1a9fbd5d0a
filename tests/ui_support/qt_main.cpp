// The main of the widget tests: a QApplication on the offscreen platform
// (or, for the tests built with QARN_X11_TESTS, on the X server named by
// DISPLAY when there is one), the private test home, and the program's
// message texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "ui_support/ui_env.h"

int main(int argc, char** argv) {
#ifdef QARN_X11_TESTS
    ::setenv("QT_QPA_PLATFORM", ::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
#else
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);
    return RUN_ALL_TESTS();
}
