// The main of the widget tests: a QApplication on the offscreen platform
// (or, for the tests built with QARN_X11_TESTS when an X server is there, on
// a private X server with openbox), the private test home, and the
// program's message texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include <QApplication>

#include "ui_support/ui_env.h"
#ifdef QARN_X11_TESTS
#include "ui_x11/private_display.h"
#endif

int main(int argc, char** argv) {
#ifdef QARN_X11_TESTS
    // A display of its own with a window manager, when X is there at all.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    bool x11 = !listing && ::getenv("DISPLAY") && StartPrivateDisplayWithWindowManager();
    ::setenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen", 1);
#else
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);
    return RUN_ALL_TESTS();
}
