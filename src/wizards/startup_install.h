// What this area gives the start-up sequence (app/startup_services.h): the
// installer of the configuration files "QNSETUP.INI" and "QNSETUP1-3.INI"
// of the program folder, and the HTTP library's state, which the shut-down
// waits on.
//
// Threads: call once at start-up, before the start-up sequence runs.
#pragma once

void InstallWizardStartupServices();
