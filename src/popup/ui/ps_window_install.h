// The Popup Search Window as the main window's commands reach it.
//
// TPSWindowCommandServices: the commands' services for the window -
// opening, showing, closing and deleting it, opening a file or a position in
// it, and the text-bookmark file that the shared open and close name. The
// program's own services derive from it (one services object is installed).
//
// InstallPopupSearchWindow: makes the window's pop-up search object at
// start-up and sends the editors' reading speeds to the reading-speed
// history (unless a recorder is set already); with `services`, also
// installs a TPSWindowCommandServices of its own (for a program or test
// that has no services of its own).
//
// Threads: GUI thread; once, before the main window is made.
#pragma once

#include "program/ui/main_commands.h"

class TPSWindowCommandServices : public TMainCommandServices {
public:
    bool PopupSearchWindowVisible() override;
    void ShowPopupSearchWindow() override;
    bool PopupSearchWindowOpenFile(const char16_t* file) override;
    void PopupSearchWindowGotoLine(int line, int offset) override;
    void PopupSearchWindowGotoPosition(int position) override;
    bool PopupSearchWindowExists() override;
    bool PopupSearchWindowCloseQuery() override;
    void ClosePopupSearchWindow() override;
    void DeletePopupSearchWindow() override;
    void ForcePopupSearchWindowForeground() override;
    void SetTextBookmarkFile(const char16_t* path) override;
    void ReleaseTextBookmarkFile() override;
    QObject* PopupSearchWindowHandle() override;
    QObject* PopupSearchWindowEditor() override;
    void SetPopupSearchWindowText(const char16_t* text) override;
};

void InstallPopupSearchWindow(bool services = false);
