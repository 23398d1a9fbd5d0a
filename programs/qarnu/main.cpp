// qarnu: the desktop program. The QApplication comes first (a warning of
// start-up phase 4 is a message box) and takes its own options off argv;
// the rest is the program's command line. The arguments exactly as the
// process got them are kept for a restart.
//
// Exit codes: 0 after a normal run, 1 when the start-up sequence answered
// false (the start-up lock not had within 5 s, or a hand-over to a running
// instance); no window is made then.

#include <QApplication>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/qarn_application.h"
#include "app/single_instance.h"
#include "app/ui/app_icon.h"
#include "app/ui/qarn_app_vcl.h"
#include "app/ui/shell/qarn_main.h"
#include "composition.h"
#include "exit_during_run.h"
#include "foundation/message_box.h"
#include "foundation/strings.h"
#include "groups/ui/dic_info_reader.h"
#include "platform/ui/idle_driver.h"

namespace {

void ShowException(const std::exception& e) {
    std::u16string text = Utf8ToU16(e.what());
    ShowMessageBox(nullptr, text.c_str(), kQarnLongName, kMbOk | kMbIconError);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> restart_args(argv, argv + argc);
    // A second start without options hands over before the toolkit, the
    // settings and the logs cost anything; every other start reads them
    // first and hands over in the start-up sequence.
    if (HandOverBeforeStartup(restart_args) == 1) return 1;
    // Entry sounds play through the multimedia library's FFmpeg back end,
    // which decodes WAV and MP3 without further system plug-ins; a user's
    // own choice stands.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    std::unique_ptr<TQarnMain> form;
    ComposeServices();
    const ExitDuringRun exitDuringRun;

    try {
        SetApplicationIcon();
        std::vector<std::string> args(argv, argv + argc);
        if (!CreateQarnApplication(std::move(args), std::move(restart_args), StartupShowCommandFromEnvironment())) {
            DestroyQarnApplication();
            return 1;
        }
        if (!TheQarnAppVcl()->SetVclApplication(&app)) {
            DestroyQarnApplication();
            return 1;
        }
        ComposeAfterStartup();
        form = std::make_unique<TQarnMain>();
        TheQarnAppVcl()->SetMainForm(form.get());
        ComposeMainWindow(*form);
        form->FormCreate();
        ComposeAfterFormCreate(*form);
        form->FormShow();
        exitDuringRun.ComeBefore();
        app.exec();
        DecomposeProgram();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    // The shut-down closes the form's pages and its window endpoint before
    // the clean-up; the widgets go after it.
    if (TheIdleDriver()) TheIdleDriver()->SetStep(nullptr);
    JoinDicInfoReaders();
    DestroyQarnApplication();
    form.reset();
    return 0;
}
