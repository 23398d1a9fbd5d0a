// The start-up call of the inter-process interfaces: see ipc_install.h.
#include "ipc/ui/ipc_install.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

#include "groups/multi_qarn.h"
#include "ipc/ui/dde_dic_man.h"
#include "ipc/ui/qarn_dde.h"
#include "program/ui/main_services.h"

namespace {

// Never destroyed: the service is stopped when the window goes or the
// application quits. An exit() without either (the X server gone during
// the start-up) must not run its destructor after the window messages and
// the DDE instances it unregisters from are gone.
std::unique_ptr<QarnDDE>& Service() {
    static auto* service = new std::unique_ptr<QarnDDE>;
    return *service;
}

}  // namespace

void InstallInterProcessServices(QWidget* main_form) {
    // Added to what others installed, not in place of it.
    MainWindowServices services = GetMainWindowServices();
    services.new_dde_dic_man = [](MultiQarn* group) -> std::shared_ptr<DdeDicMan> {
        auto state = std::make_shared<QarnDdeDicMan>(QarnDdeDicMan::kMainConversation);
        state->SetGroup(group, QarnDdeDicMan::kMainGroup);
        return state;
    };
    SetMainWindowServices(services);
    if (Service()) return;
    Service() = std::make_unique<QarnDDE>();
    // Without the service the program goes on as it is.
    if (!Service()->Initialize()) Service().reset();
    if (main_form) QObject::connect(main_form, &QObject::destroyed, [] { StopInterProcessServices(); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { StopInterProcessServices(); });
}

void StopInterProcessServices() {
    if (!Service()) return;
    Service()->Uninitialize();
    Service().reset();
}
