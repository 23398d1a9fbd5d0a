/*
 * One process-wide slot decides whether exec() or an installed function answers.
 */
#include "foundation/ui/dialog_exec.h"

#include <QDialog>

namespace {
DialogRunner g_runner;
}

int ExecDialog(QDialog* dialog) {
    if (!dialog) return 0;
    if (g_runner) {
        int result = g_runner(dialog);
        // Code that reads result() afterwards then sees the runner's answer too.
        dialog->setResult(result);
        return result;
    }
    return dialog->exec();
}

DialogRunner SetDialogRunner(DialogRunner runner) {
    DialogRunner old = std::move(g_runner);
    g_runner = std::move(runner);
    return old;
}
