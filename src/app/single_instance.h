// Single instance and hand-over: a second start looks for the main window
// of a running instance, passes on the group to select and brings it to the
// front, then ends without a window. The migration wizard uses the same
// finder for the older ANSI edition.
//
// Everything travels over WM_COPYDATA and WM_USER+33 to the main window's
// endpoint ("TQarnMain.UnicodeClass"). Each wait is bounded: the alive and
// group tests 500 ms (a window that does not answer in time still counts
// as running, so a hung instance is not started twice), the group to
// select 10 s (after which the second start ends as after an answer, so
// one hung instance never hangs every later start).
//
// Threads: the GUI thread, during start-up (no toolkit needed).
#pragma once

#include <string>
#include <vector>

#include "platform/winmsg.h"
#include "program/running_instances.h"

// Hands the start over to the running instance as this start's show
// command says: a normal start brings it to the front, a maximised one
// maximises it first, a hidden or minimised one leaves it alone.
void ActivateRunningInstance(WindowHandle window);

// Whether a start's arguments (after the program) hold no option: no token
// that begins with '-' and no blank or double quote that the parser could
// read as a token boundary. Such a start hands over whatever its words or
// files are, because the running instance is looked for before they count.
bool ArgumentsHoldNoOption(const std::vector<std::string>& args);
// The hand-over before the toolkit starts: for a start whose arguments hold
// no option, under the start-up lock, the running instance is found and
// brought forward as the sequence's second phase would, without a toolkit
// application, settings or logs. 1: handed over, or the lock was not had
// in time (the process ends then, as the full sequence would end it); 0: go
// on with the full start-up (no instance, or options to read first).
int HandOverBeforeStartup(const std::vector<std::string>& args);
