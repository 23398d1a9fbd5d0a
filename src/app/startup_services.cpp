#include "app/startup_services.h"

namespace {
StartupServices g_services;
}

void SetStartupServices(const StartupServices& services) { g_services = services; }

const StartupServices& GetStartupServices() { return g_services; }
