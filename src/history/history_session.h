// The main window's calls into the history and bookmarks, in the order of
// its life: set-up, first idle time, every idle step (when no word-list
// page is searching), and close. Each is one call so that the window does
// not need to know the parts behind it.
//
// Threads: GUI thread only.
#pragma once

// Set-up: the history file's name from Common\HistName (default
// "History.txt") and both logs enabled. The window then installs itself as
// the notify target (InstallHistoryNotify of the user interface).
void StartHistory();
// First idle time: names the bookmark file (Bookmark\BookmarkName).
void HistoryFirstIdle();
// Idle step and the answer to the notify message 0x802B: appends the
// queued lines of the search history and both logs and saves changed
// bookmarks. False when something could not be written (it stays queued).
bool HistoryIdleFlush();
// Close: the same flushes, then the do-not-record list is closed and the
// notify target cleared.
bool StopHistory();
