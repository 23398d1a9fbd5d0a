// exit() called while the program runs: the toolkit does it when the X
// server goes away (its connection broke, there is nothing left to draw
// on). The static destructors exit() would run then race the threads still
// alive and crash the program, and what the idle step had not yet written
// is lost. While armed, such an exit writes what the idle step writes (the
// queued history, the capture's history, the mirrored text dictionaries)
// and ends the process at once with status 1. main() holds one from the
// moment the services are composed; its destructor, when main() returns,
// leaves the normal way out as it was.
//
// Threads: made and destroyed on the GUI thread. An exit() from another
// thread writes nothing (the data's owners live on the GUI thread) and only
// ends the process.
#pragma once

class ExitDuringRun {
public:
    ExitDuringRun();
    ~ExitDuringRun();
    // atexit handlers and static destructors run in the reverse order of
    // their registration: the guard comes before the static objects built
    // until it was made, and again before those built until this call
    // (main() calls it when the window is up, before the event loop).
    void ComeBefore() const;
    ExitDuringRun(const ExitDuringRun&) = delete;
    ExitDuringRun& operator=(const ExitDuringRun&) = delete;
};
