// qnclose: ends a running application before an installer replaces its
// files. It has no window of its own; when the application does not end
// by itself it asks the user, in a message box, to close it. The exit
// code is always 0.
#include <QApplication>
#include <QMessageBox>

#include <memory>

#include "ipc/qnclose_run.h"

int main(int argc, char** argv) {
    std::unique_ptr<QApplication> app;
    return RunQnClose([&] {
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8("QARN インストール"),
                        QString::fromUtf8("QARNが起動しています。終了してください。"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    });
}
