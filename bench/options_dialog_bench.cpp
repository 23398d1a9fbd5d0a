// One opening of a dialog in a fresh process, timed from the application's
// start (font database not yet read) until the dialog's sample field has
// painted: "options" opens the options dialog on its common-font page,
// "fontdialog" the toolkit's own font dialog. Prints the microseconds.
// bench/options_dialog_bench.sh runs both ten times, interleaved.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDialog>
#include <QLineEdit>

#include <cstdio>
#include <cstring>

#include "options/ui/setting_dialog.h"
#include "options/ui/setting_records_ui.h"

namespace {

// Notes the first paint of a line edit inside `dialog` (the named one when
// a name is given).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* dialog, const char* name) : dialog_(dialog), name_(name) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            if (edit && edit->window() == dialog_ && (!name_ || edit->objectName() == QLatin1String(name_)))
                painted = true;
        }
        return false;
    }

private:
    QWidget* dialog_;
    const char* name_;
};

void WaitForPaint(QWidget* dialog, const char* name) {
    PaintWatch watch(dialog, name);
    qApp->installEventFilter(&watch);
    dialog->show();
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&watch);
}

}  // namespace

int main(int argc, char** argv) {
    const bool options = argc > 1 && std::strcmp(argv[1], "options") == 0;
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    if (options) {
        InstallSettingRecords(nullptr, nullptr);
        TSettingDialog::SetInitialSelection(0);
        TSettingDialog dialog(nullptr);
        WaitForPaint(&dialog, "edSample");
    } else {
        QFontDialog dialog;
        WaitForPaint(&dialog, nullptr);
    }
    std::printf("%lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
    return 0;
}
