#include "app/ui/qarn_app_vcl.h"

#include <memory>

#include "foundation/debug_monitor.h"
#include "foundation/ui/form_position.h"

namespace {
std::unique_ptr<TQarnAppVcl> g_vcl;
}

bool TQarnAppVcl::SetVclApplication(QApplication* app) {
    vcl_ = app;
    return CheckVersion();
}

void TQarnAppVcl::Shutdown() {
    if (main_form_) main_form_->ShutdownForm();
    TQarnApplication::Shutdown();
}

WindowHandle TQarnAppVcl::GetMainWindowHandle() {
    if (!main_form_) {
        ShowAssertionFailure(u"%hs:%hs:%d", "QarnVcl", "TQarnAppVcl::GetMainWindowHandle", 16);
        return 0;
    }
    return main_form_->Handle();
}

void TQarnAppVcl::ApplyShowCommand(int show) { SetStartupShowCommand(show); }

bool CreateQarnApplication(std::vector<std::string> args, std::vector<std::string> restart_args, int show_command) {
    g_vcl = std::make_unique<TQarnAppVcl>(std::move(args), std::move(restart_args), show_command);
    SetTheQarnApplication(g_vcl.get());
    return g_vcl->StartupSequence();
}

TQarnAppVcl* TheQarnAppVcl() { return g_vcl.get(); }

void DestroyQarnApplication() {
    if (!g_vcl) return;
    g_vcl->Shutdown();
    g_vcl.reset();  // its destructor clears the process-wide pointer
}
