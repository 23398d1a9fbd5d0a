/*
 * Keeps the one process-wide set of start-up services. SetStartupServices replaces the whole set,
 * so a member left unset becomes null again and does not keep its earlier function. The probes
 * look at the set when they run and answer true while their member is null.
 */
#include "program/startup_services.h"

#include "foundation/seams.h"

namespace {
StartupServices g_services;
}

QARN_SEAM("StartupServices.connect_dictionary_engine", [] { return g_services.connect_dictionary_engine == nullptr; });
QARN_SEAM("StartupServices.new_auto_config_installer", [] { return g_services.new_auto_config_installer == nullptr; });
QARN_SEAM("StartupServices.older_edition_profile_exists", [] { return g_services.older_edition_profile_exists == nullptr; });
QARN_SEAM("StartupServices.exec_w32_wizard", [] { return g_services.exec_w32_wizard == nullptr; });
QARN_SEAM("StartupServices.write_default_web_sites", [] { return g_services.write_default_web_sites == nullptr; });
QARN_SEAM("StartupServices.http_library_loaded", [] { return g_services.http_library_loaded == nullptr; });

void SetStartupServices(const StartupServices& services) { g_services = services; }

const StartupServices& GetStartupServices() { return g_services; }
