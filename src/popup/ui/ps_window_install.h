// InstallPopupSearchWindow: connects the Popup Search Window to the main
// window's commands at start-up - opening, showing, closing and deleting
// the window, opening a file or a position in it, and the text-bookmark
// file that the shared open and close name.
//
// Threads: GUI thread; once, before the main window is made.
#pragma once

void InstallPopupSearchWindow();
