// The options dialog behind the main window's commands. InstallSettingDialog
// (start-up) makes the main window's options command open TSettingDialog;
// ShowSettingDialog runs it: the start page chosen from the kind (-1 the
// options command, 0 the display-font command, 1 the view settings,
// 2 the automatic search, 3 the clipboard history), the records installed
// for the main window and its word-list view, the dialog shown modally and,
// after OK, the view settings stored and the fonts applied.
//
// Threads: GUI thread only.
#pragma once

class QWidget;
class TOptionsDialogSeam;

void InstallSettingDialog();
// The seam the commands run (the caller owns it).
TOptionsDialogSeam* NewSettingDialogSeam(QWidget* owner);
// The main window's command; answers 0 after OK.
int ShowSettingDialog(QWidget* owner, int kind);
