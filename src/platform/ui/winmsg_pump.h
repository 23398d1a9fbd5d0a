// The GUI thread's pump of window messages (platform/winmsg.h): a socket
// notifier on the thread's wake descriptor runs PumpWindowMessages from the
// Qt event loop, so messages for the endpoints opened on the GUI thread
// (the main window's) run there, in modal loops too.
//
// Threads: call on the GUI thread, once the application object exists,
// before the first endpoint opens; later calls answer true and do nothing.
#pragma once

bool InstallWindowMessagePump();
