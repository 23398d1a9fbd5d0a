#include "app/single_instance.h"

#include "app/qarn_application.h"
#include "platform/desktop.h"
#include "settings/initial_params.h"

namespace {

constexpr uint64_t kBringToFront = 3;

}  // namespace

void ActivateRunningInstance(WindowHandle window) {
    if (!window) return;
    const TQarnApplication* app = TheQarnApplication();
    const int show = app ? app->ShowCommand() : StartupShowCommandFromEnvironment();
    switch (show) {
        case 0: case 2: case 4: case 6: case 7: case 8:
            return;  // hidden, minimised or not activated: leave it alone
        case 3:
            CurrentDesktop().MaximiseWindowOfProcess(WindowProcessId(window));
            break;
        default:
            break;
    }
    PostWindowMessage(window, kWmUserCommand, kBringToFront, 0);
}

bool ArgumentsHoldNoOption(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty() || a[0] == '-' || a.find_first_of(" \t\"") != std::string::npos) return false;
    }
    return true;
}

int HandOverBeforeStartup(const std::vector<std::string>& args) {
    if (!ArgumentsHoldNoOption(args)) return 0;
    TInitialParams lock;
    if (!lock.AcquireStartupSemaphore()) return 1;
    const WindowHandle running = FindRunningInstance();
    if (running) ActivateRunningInstance(running);
    lock.ReleaseStartupSemaphore();
    return running ? 1 : 0;
}
