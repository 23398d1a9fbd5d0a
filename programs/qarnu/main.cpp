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
#include <string>
#include <vector>

#include "app/qarn_application.h"
#include "app/safe_open.h"
#include "app/ui/app_icon.h"
#include "app/ui/qarn_app_vcl.h"
#include "dictionary/file_link_view.h"
#include "editing/ui/object_views.h"
#include "foundation/clipboard.h"
#include "foundation/message_box.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/window_helpers.h"
#include "platform/ui/idle_driver.h"
#include "platform/ui/winmsg_pump.h"
#include "render/renderer.h"
#include "render/ui/renderer_ui.h"
#include "wizards/startup_install.h"
#include "wizards/ui/vup_notify_dialog.h"

namespace {

void ShowException(const std::exception& e) {
    std::u16string text = Utf8ToU16(e.what());
    ShowMessageBox(nullptr, text.c_str(), kQarnLongName, kMbOk | kMbIconError);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> restart_args(argv, argv + argc);
    QApplication app(argc, argv);
    InstallMessageBoxes();
    SetClipboardAccess(&QtClipboardAccess::Instance());
    InstallWindowMessagePump();
    InstallRenderer();
    InstallRendererUi();
    InstallObjectViews();
    // Files that entries link to or keep open through the safe opener only.
    SetLinkFileOpener(&SafeOpenFile);
    InstallWizardStartupServices();
    InstallVupNotifyDialog();

    try {
        SetApplicationIcon();
        std::vector<std::string> args(argv, argv + argc);
        if (!CreateQarnApplication(std::move(args), std::move(restart_args), StartupShowCommandFromEnvironment())) {
            DestroyQarnApplication();
            return 1;
        }
        QGuiApplication::setApplicationDisplayName(QStringLiteral("QARN"));
        if (!TheQarnAppVcl()->SetVclApplication(&app)) {
            DestroyQarnApplication();
            return 1;
        }
        // Until the main window exists, the first idle gives back the
        // start-up parameters (and with them the start-up lock) and ends
        // the run.
        InstallIdleDriver([] {
            TakeCurrentInitialParams();
            QCoreApplication::quit();
            return true;
        });
        app.exec();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    DestroyQarnApplication();
    return 0;
}
