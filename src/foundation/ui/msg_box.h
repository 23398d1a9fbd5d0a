// MsgBox: the program's message box over QMessageBox, with the owner rules
// every caller relies on: a null owner means the main window, or the active
// window before there is one; kNoOwner gives an unowned box that is not
// centred; any other owner gets the box centred on it. Flags and answers
// are those of message_box.h (buttons, icons, second default button, Help).
// A box with a Help button stays open when Help is pressed and shows the
// topic given to MsgBoxWithHelp.
//
// InstallMessageBoxes puts MsgBox behind SetMessageBoxHook, so that the
// engine's ShowMessageBox reaches the user; a call from a worker thread
// blocks until the GUI thread has shown the box and answers its button.
//
// Threads: MsgBox on the GUI thread; the installed hook on any thread.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The owner value of an unowned, uncentred box.
inline QWidget* const kNoOwner = reinterpret_cast<QWidget*>(static_cast<intptr_t>(-1));

// The window a box of `owner` belongs to, by the rules above (null for
// kNoOwner or when no window is there).
QWidget* ResolveMessageBoxOwner(QWidget* owner, QWidget* main_window, QWidget* active_window);

// The box MsgBox shows, made but not shown: parent, texts, buttons, icon,
// default button and position set. The caller owns it.
QMessageBox* MakeMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);
// The answer (kIdOk, kIdCancel, kIdYes, kIdNo...) of the button clicked in
// a box MakeMessageBox made; the Cancel or No answer when none was.
int MessageBoxAnswer(QMessageBox* box);

int MsgBox(QWidget* owner, const char16_t* text, const char16_t* caption, unsigned flags);
int MsgBoxActive(const char16_t* text, const char16_t* caption, unsigned flags);
// Stores the topic; a topic above 0 adds a Help button.
int MsgBoxWithHelp(QWidget* owner, const char16_t* text, const char16_t* caption, unsigned flags, int topic);

// Installs MsgBox behind SetMessageBoxHook (start-up).
void InstallMessageBoxes();
