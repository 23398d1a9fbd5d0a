// ExecDialog: every modal dialog of the program runs through here, so that
// tests can drive a real dialog without a modal loop: an installed runner
// gets the dialog instead of exec() and answers the result, after acting on
// the dialog's widgets as a user would.
//
// Threads: the GUI thread.
#pragma once

#include <functional>

class QDialog;

using DialogRunner = std::function<int(QDialog* dialog)>;

// dialog->exec(), or the installed runner's answer.
int ExecDialog(QDialog* dialog);
// Installs a runner (empty: exec again) and answers the previous one.
DialogRunner SetDialogRunner(DialogRunner runner);

// Installs `runner` for the lifetime of the object.
class ScopedDialogRunner {
public:
    explicit ScopedDialogRunner(DialogRunner runner) : previous_(SetDialogRunner(std::move(runner))) {}
    ~ScopedDialogRunner() { SetDialogRunner(std::move(previous_)); }

private:
    DialogRunner previous_;
};
