// What happens when the X server goes away under a connection of our own
// (the clipboard watcher's, the desktop layer's, the key hook's).
//
// Xlib's default answer to a broken connection is exit(), on whichever
// thread met the error. exit() from a reader thread runs the static
// destructors under the feet of the main thread, and the program crashes
// instead of ending. A display marked here survives the loss: Xlib's error
// exit returns, the owner's flag is set, and later calls on the display
// fail without touching the process. Connections not marked (the toolkit's
// own) keep Xlib's default.
//
// Thread-safe; the flag must outlive the display.
#pragma once

#include <atomic>

struct _XDisplay;

void SurviveConnectionLoss(_XDisplay* display, std::atomic<bool>* lost);
// Forgets a display before XCloseDisplay.
void ForgetConnection(_XDisplay* display);
