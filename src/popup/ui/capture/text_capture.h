// The start-up and shut-down of text capture from other programs: the
// clipboard capture and its history, the hot keys, and the clipboard
// history dialog, wired into the main window's services.
//
// InstallTextCapture runs once the main window's FormCreate has run (the
// capture needs the window, the hot keys its handle); FlushTextCapture is
// the idle step that writes the history's queue; UninstallTextCapture runs
// before the main window's ShutdownForm (it saves the capture's settings,
// removes the hot keys and the services, and writes what is queued).
//
// Services it sets: the capture, the hot keys' group names, the hook host's
// announcement, the clipboard history command; and the pop-up launcher of
// the capture's requests (0x8038) unless the program installed one.
//
// Threads: GUI thread only.
#pragma once

class TCBCaptureImpl;
class TQarnMainForm;

void InstallTextCapture(TQarnMainForm& form);
void FlushTextCapture();
void UninstallTextCapture();
// The hot keys for the main window's commands: pending while the hook host
// has not announced itself; Reinstall switches report-all mode.
bool HotKeysPending();
bool ReinstallHotKeys(bool reportAll);
// Registers every hot key again from ShortCut\PARAMS (after the options
// dialog's shortcut page saved); nothing before InstallTextCapture.
void ReinstallHotKeysFromSettings();
// The installed capture, or null.
TCBCaptureImpl* TextCapture();
