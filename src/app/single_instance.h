// Single instance and hand-over: a second start looks for the main window
// of a running instance, passes on the group to select and brings it to the
// front, then ends without a window.
//
// The finder and the hand-over travel over WM_COPYDATA to the main window
// "TQarnMain.UnicodeClass"; until that window answers them these find no
// running instance and hand nothing over, so every start runs on its own.
//
// Threads: the GUI thread, during start-up.
#pragma once

#include "platform/winmsg.h"

// The main window of a running instance of this program, or 0.
WindowHandle FindRunningInstance();
// Sends the group name (WM_COPYDATA 17, no time limit); true when the
// running instance answered other than 0.
bool SendSelectGroup(WindowHandle window, const char16_t* group_name);
// Hands the start over to the running instance (brings it to the front as
// this start's show command says).
void ActivateRunningInstance(WindowHandle window);
