// Focus back to the owner: when a modal dialog or box closes and leaves no
// window of the program active, its owner's window is activated. Without
// it, a window manager (or the offscreen platform) may leave the program
// with no active window after a wizard and the question it asked are gone,
// and the keys the user types then reach nothing.
//
// Threads: install on the GUI thread after the QApplication exists.
#pragma once

void InstallFocusReturn();
