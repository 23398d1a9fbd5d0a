#include "app/qarn_application.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/command_line.h"
#include "desktop/help.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "langproc/langproc_man.h"
#include "platform/spawn.h"
#include "popup/popup_hooks.h"
#include "program/startup_services.h"
#include "settings/qn_profile.h"

namespace {

TQarnApplication* g_app = nullptr;
bool g_restart = false;

std::unique_ptr<TInitialParams>& ParamsHolder() {
    static std::unique_ptr<TInitialParams> holder;
    return holder;
}

__tnstrW CurrentFolder() {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return __tnstrW();
    return PathFromNative(buffer);
}

}  // namespace

TQarnApplication* TheQarnApplication() { return g_app; }
void SetTheQarnApplication(TQarnApplication* app) { g_app = app; }

TInitialParams* CurrentInitialParams() { return ParamsHolder().get(); }
void SetCurrentInitialParams(std::unique_ptr<TInitialParams> params) { ParamsHolder() = std::move(params); }
std::unique_ptr<TInitialParams> TakeCurrentInitialParams() { return std::move(ParamsHolder()); }

void SetRestartRequested(bool restart) { g_restart = restart; }
bool IsRestartRequested() { return g_restart; }

int StartupShowCommandFromEnvironment() {
    const char* value = std::getenv(kShowCommandVariable);
    if (!value || !*value) return kShowNormal;
    char* end = nullptr;
    long show = std::strtol(value, &end, 10);
    return *end == 0 && show >= 0 && show <= 11 ? static_cast<int>(show) : kShowNormal;
}

__tnstrW OsVersionText() {
    struct utsname name;
    int major = 0, minor = 0;
    if (::uname(&name) == 0) std::sscanf(name.release, "%d.%d", &major, &minor);
    return FormatStr(u"%d.%d", major, minor);
}

TQarnApplication::TQarnApplication(std::vector<std::string> args, std::vector<std::string> restart_args,
                                   int show_command)
    : command_line_(JoinArgumentsForParser(args)),
      restart_args_(restart_args.empty() ? std::move(args) : std::move(restart_args)),
      params_(std::make_unique<TInitialParams>()),
      start_folder_(CurrentFolder()),
      show_command_(show_command) {}

TQarnApplication::~TQarnApplication() {
    if (g_app == this) g_app = nullptr;
}

void TQarnApplication::SetParseError(std::u16string_view rest) {
    if (parse_error_) return;
    parse_error_ = true;
    parse_error_text_ = __tnstrW(rest);
}

bool TQarnApplication::StartupSequence() {
    params_ = std::make_unique<TInitialParams>();
    params_->showCommand = show_command_;
    if (!params_->AcquireStartupSemaphore()) return false;
    InitPhase1();
    if (!InitQran2()) return false;
    InitQarn3();
    return InitQarn4();
}

bool TQarnApplication::CheckVersion() {
    if (TRegKey* common = AppProfile().GetCommonKey()) {
        __tnstrW stored = common->ReadString(u"Version", u"");
        if (stored.view() != program_version_.view()) {
            if (params_) params_->flags |= TInitialParams::kVersionChanged;
            common->WriteString(u"Version", program_version_.c_str());
        }
    }
    TakeInitialParams();
    return true;
}

void TQarnApplication::TakeInitialParams() {
    if (params_) SetCurrentInitialParams(std::move(params_));
}

void TQarnApplication::Shutdown() {
    Cleanup();
    if (IsRestartRequested()) Restart();
}

void TQarnApplication::Cleanup() {
    WaitLangProcManFree(5000);
    FreePopupHookPlugins();
    if (bool (*loaded)() = GetStartupServices().http_library_loaded) {
        for (int i = 0; i < 50 && loaded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    HelpEnd();
    TextResClose();
    CloseTraceLog();
    CloseDebugLog();
}

void TQarnApplication::Restart() {
    std::vector<std::u16string> args{ProgramPath().ToWideString()};
    for (size_t i = 1; i < restart_args_.size(); ++i) args.push_back(Utf8ToU16(restart_args_[i]));
    // The start folder again, so that relative names of the command line
    // mean what they meant.
    std::u16string line = JoinCommandLine(args);
    RunProgram(line.c_str(), kShowNormal, start_folder_.IsEmpty() ? nullptr : start_folder_.c_str());
}
