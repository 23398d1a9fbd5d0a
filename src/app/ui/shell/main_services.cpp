#include "app/ui/shell/main_services.h"

namespace {

MainWindowServices& Services() {
    static MainWindowServices services;
    return services;
}

}  // namespace

void SetMainWindowServices(const MainWindowServices& services) { Services() = services; }

const MainWindowServices& GetMainWindowServices() { return Services(); }
