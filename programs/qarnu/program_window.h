// What the program fills in for the main window itself, once it exists:
// the services its message dispatch and commands call (MainWindowServices:
// the entry editor on the current entry, the options dialog, dropped
// files, the reverse dictionary after an edit, the view's history steps,
// sounds, text for the Popup Search Window), the focus requests of message
// 0x8223, the picture paste of Ctrl+V and the opening of text links at a
// line and column.
//
// Threads: GUI thread; once, after the main window is made and before its
// FormCreate.
#pragma once

class TQarnMain;

void InstallMainWindowServices(TQarnMain& form);
