// IDialog / ISearchingDlg: the small searching dialog that a long search
// shows while it runs, as the search loop sees it: it lets the application
// handle its pending messages between steps and tells whether the user
// stopped, hid or restarted the search. The Qt dialog (groups/ui/
// searching_dialog.h) implements it; the main window hands one out.
//
// Ownership: the caller that asked for the dialog owns it.
// Threads: GUI thread only.
#pragma once

class IDialog {
public:
    virtual ~IDialog() = default;
    // Lets the application process its pending messages once.
    virtual void ProcessMessages() = 0;
    virtual void CloseDialog() = 0;
};

class ISearchingDlg : public IDialog {
public:
    // Results of the dialog.
    static constexpr int kStopped = 0x10000;
    static constexpr int kHidden = 0x10001;
    static constexpr int kRestart = 0x10002;

    // The stop button was pressed or the dialog was hidden.
    virtual bool IsStopped() = 0;
    // The hide button was pressed.
    virtual bool IsHidden() = 0;
    // Offers the restart button and processes messages until the dialog
    // goes, is stopped or asks for a restart.
    virtual void WaitForRestart() = 0;
};
