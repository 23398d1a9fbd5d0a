// A private X server with openbox on it for the widget tests that need a
// window manager (stacking and activation): the suite's display is shared
// by every test process ctest runs at once, and one display holds one
// window manager. Started by the test program's main before the
// application connects; killed at exit.
#pragma once

#include <string>

// Starts Xvfb (one screen of `screen`, "<width>x<height>x<depth>") and
// openbox and points DISPLAY at them; false (DISPLAY kept) when either
// cannot be started.
bool StartPrivateDisplayWithWindowManager(const char* screen = "1280x1024x24");
