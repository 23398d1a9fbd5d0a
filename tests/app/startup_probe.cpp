// The start-up probe: runs the application object's start-up sequence, the
// version check and the shut-down as the program does, without a toolkit,
// and prints what they decided, one "KEY value" line each, for the tests
// that run it as a child process. Message boxes print as "BOX caption|text",
// the line breaks of the text as "\n".
//
// Environment:
//   QARN_PROBE_PROGRAM   the program file it stands for (its folder is the
//                        program folder); default: the probe itself
//   QARN_PROBE_ARGV_LOG  a file to which each run appends its argv (one line,
//                        arguments separated by '|') and its folder
//   QARN_PROBE_RESTART   a marker file: when it does not exist yet, the run
//                        makes it and asks for a restart
//   QARN_PROBE_NOTIFY    a word to hand to the pop-up hook plug-ins
//   QARN_PROBE_HOLD_MS   keeps a language processor referenced for that long
//                        on another thread while the shut-down waits
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/qarn_application.h"
#include "conversion/engine_install.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "langproc/langproc_man.h"
#include "popup/popup_hooks.h"
#include "program/startup_services.h"
#include "settings/qn_profile.h"

namespace {

void Line(const char* key, const std::string& value) { std::printf("%s %s\n", key, value.c_str()); }
std::string U8(const __tnstrW& s) { return s.ToUtf8(); }

void AppendArgv(const char* log, int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "|" : "") + std::string(argv[i]);
    char folder[4096] = "";
    if (!::getcwd(folder, sizeof folder)) folder[0] = 0;
    line += std::string("\t") + folder + "\n";
    int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd >= 0) {
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const char* program = std::getenv("QARN_PROBE_PROGRAM")) SetProgramPath(Utf8ToU16(program).c_str());
    if (const char* log = std::getenv("QARN_PROBE_ARGV_LOG")) AppendArgv(log, argc, argv);
    if (const char* marker = std::getenv("QARN_PROBE_RESTART")) {
        int fd = ::open(marker, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            SetRestartRequested(true);
        }
    }
    SetMessageBoxHook([](void*, const char16_t* text, const char16_t* caption, unsigned) {
        std::string line = U16ToUtf8(caption) + "|";
        for (char c : U16ToUtf8(text)) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        Line("BOX", line);
        return kIdOk;
    });

    // The program's own connection of the engine, which phase 2 runs.
    StartupServices services = GetStartupServices();
    services.connect_dictionary_engine = &InstallQarnEngine;
    SetStartupServices(services);

    std::vector<std::string> args(argv, argv + argc);
    TQarnApplication app(args, args, StartupShowCommandFromEnvironment());
    SetTheQarnApplication(&app);
    bool ok = app.StartupSequence();
    Line("STARTUP", ok ? "1" : "0");
    if (ok) {
        app.CheckVersion();
        const TInitialParams& p = *CurrentInitialParams();
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", p.flags);
        Line("FLAGS", flags);
        Line("GROUPNAME", U8(p.groupName));
        Line("GROUPINDEX", std::to_string(p.groupIndex));
        Line("SEARCH", U8(p.searchText));
        Line("FILE", U8(p.fileToOpen));
        Line("PLAIN", U8(p.plainText));
        Line("SHOW", std::to_string(p.showCommand));
        Line("HANDOVER", app.AllowHandOver() ? "1" : "0");
        Line("INIPATH", U8(AppProfile().IniPath()));
        Line("KICK", KickProgramFlag ? "1" : "0");
        const tnstrW_vec& plugins = PopupHookPluginList();
        for (int i = 0; i < plugins.Count(); ++i) Line("PLUGIN", U16ToUtf8(plugins.Text(i)));
        if (const char* word = std::getenv("QARN_PROBE_NOTIFY"))
            Line("NOTIFY", std::to_string(NotifyPopupHookPlugins(Utf8ToU16(word).c_str())));
        TakeCurrentInitialParams();  // the main window's first idle: the start-up lock goes
    }

    std::thread holder;
    if (const char* hold = std::getenv("QARN_PROBE_HOLD_MS")) {
        TLangProc* proc = LangProcMan().Get(0);
        int ms = std::atoi(hold);
        holder = std::thread([proc, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ReleaseLangProc(proc);
        });
    }
    auto start = std::chrono::steady_clock::now();
    app.Shutdown();
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (holder.joinable()) holder.join();
    Line("SHUTDOWN_MS", std::to_string(waited.count()));
    Line("LANGPROC_BUSY", LangProcMan().IsBusy() ? "1" : "0");
    Line("PLUGINS_AFTER", std::to_string(NotifyPopupHookPlugins(u"after")));
    Line("LOGS_OPEN", IsTraceLogOpen() || IsDebugLogOpen() ? "1" : "0");
    Line("DONE", "");
    return ok ? 0 : 1;
}
