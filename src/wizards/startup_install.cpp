#include "wizards/startup_install.h"

#include <memory>

#include "inet/skylex_dll.h"
#include "program/startup_services.h"
#include "wizards/dic_auto_config_installer.h"

namespace {

// The start-up's view of one configuration file.
class StartupInstaller : public IAutoConfigInstaller {
public:
    bool Load(const char16_t* path) override { return installer_.OpenConfig(path); }
    int ErrorNumber() const override { return installer_.error; }
    void SetFontUniqDefault(int value) override { installer_.ownFonts = value ? 1 : 0; }
    bool GroupExists() override { return installer_.GroupExists(); }
    bool NeedsUpdate() override { return installer_.IsNewerVersion(); }
    void SetBaseFolder(const char16_t* folder) override { installer_.SetInstallFolder(folder); }
    bool Install() override { return installer_.Install(); }

private:
    TDicAutoConfigInstaller installer_{false};
};

std::unique_ptr<IAutoConfigInstaller> NewStartupInstaller() { return std::make_unique<StartupInstaller>(); }

bool HttpLibraryLoaded() { return TSkylexDll::IsLibraryLoaded(); }

}  // namespace

void InstallWizardStartupServices() {
    StartupServices services = GetStartupServices();
    services.new_auto_config_installer = &NewStartupInstaller;
    services.http_library_loaded = &HttpLibraryLoaded;
    SetStartupServices(services);
}
