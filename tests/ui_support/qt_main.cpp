// The main of the widget tests: a QApplication on the offscreen platform
// (or, for the tests built with QARN_X11_TESTS when an X server is there, on
// a private X server with openbox), the private test home, and the
// program's message texts. Tests built with QARN_TEST_SCREEN ("1280x800")
// get one screen of that size on either platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>

#include "ui_support/ui_env.h"
#ifdef QARN_X11_TESTS
#include "ui_x11/private_display.h"
#endif

namespace {

// The offscreen platform's name, with a screen of QARN_TEST_SCREEN when the
// test asks for one (a configuration file beside the test's output).
std::string OffscreenPlatform() {
#ifdef QARN_TEST_SCREEN
    const std::string size = QARN_TEST_SCREEN;
    const size_t x = size.find('x');
    const std::string file = std::string(QARN_TEST_OUTPUT_DIR) + "/offscreen-" + size + ".json";
    std::filesystem::create_directories(QARN_TEST_OUTPUT_DIR);
    std::ofstream(file) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                        << size.substr(0, x) << ", \"height\": " << size.substr(x + 1)
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    return "offscreen:configfile=" + file;
#else
    return "offscreen";
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef QARN_X11_TESTS
    // A display of its own with a window manager, when X is there at all.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
#ifdef QARN_TEST_SCREEN
    const std::string screen = std::string(QARN_TEST_SCREEN) + "x24";
#else
    const std::string screen = "1280x1024x24";
#endif
    bool x11 = !listing && ::getenv("DISPLAY") && StartPrivateDisplayWithWindowManager(screen.c_str());
    ::setenv("QT_QPA_PLATFORM", x11 ? "xcb" : OffscreenPlatform().c_str(), 1);
#else
    ::setenv("QT_QPA_PLATFORM", OffscreenPlatform().c_str(), 1);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);
    return RUN_ALL_TESTS();
}
