// What the start-up sequence and the clean-up ask of parts of the program
// that install themselves later: the connection of the dictionary engine,
// the dictionary auto-configuration installer and the migration from the older edition (the wizards), the
// default web-search sites (web search) and the state of the HTTP library.
// Each service is a function pointer with an inert default - no installer,
// no older edition, nothing to write, no library loaded - so start-up runs
// the same steps whatever is installed.
//
// Threads: set at start-up before StartupSequence, read on the GUI thread.
#pragma once

#include <memory>

// One dictionary configuration file ("QNSETUP.INI" and the like) and its
// installation.
class IAutoConfigInstaller {
public:
    virtual ~IAutoConfigInstaller() = default;
    // False when the file cannot be used; ErrorNumber tells why.
    virtual bool Load(const char16_t* path) = 0;
    virtual int ErrorNumber() const = 0;
    // The default of the configuration's FontUniq value (1 unless set).
    virtual void SetFontUniqDefault(int value) = 0;
    // Whether the group the file configures exists already, and whether
    // that installation needs this file's update.
    virtual bool GroupExists() = 0;
    virtual bool NeedsUpdate() = 0;
    virtual void SetBaseFolder(const char16_t* folder) = 0;
    virtual bool Install() = 0;
};

struct StartupServices {
    // Connects the dictionary engine to the language processors and the
    // converter, right after the processors are registered (default:
    // dictionaries open without a processor and text dictionaries without
    // a mirror).
    bool (*connect_dictionary_engine)() = nullptr;
    // A new installer; null (the default): the files are reported and skipped.
    std::unique_ptr<IAutoConfigInstaller> (*new_auto_config_installer)() = nullptr;
    // Whether the older edition's registry profile exists (default: no).
    bool (*older_edition_profile_exists)() = nullptr;
    // The migration wizard; true when it migrated (default: it does not run).
    bool (*exec_w32_wizard)() = nullptr;
    // Writes the default web-search sites when none are set (default: nothing).
    void (*write_default_web_sites)() = nullptr;
    // Whether the HTTP library is still loaded (default: never).
    bool (*http_library_loaded)() = nullptr;
};

// Replaces the services (unset members keep their inert defaults).
void SetStartupServices(const StartupServices& services);
const StartupServices& GetStartupServices();
