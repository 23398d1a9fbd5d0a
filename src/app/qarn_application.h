// TQarnApplication: the application object without its toolkit side. It
// runs the start-up sequence before any window exists - the start-up
// semaphore, then four phases: where the settings live and what the command
// line asks (phase 1), the hand-over to a running instance, the language
// processors and the auto-configuration files (phase 2), the companion
// program and the pop-up hook plug-ins (phase 3), and a selected dictionary
// group (phase 4) - and the clean-up and optional restart at the end of the
// run. What start-up decides for the main window travels in the start-up
// parameters (TInitialParams), which also hold the semaphore until the main
// window's first idle deletes them.
//
// The toolkit side (TQarnAppVcl, app/ui) adds the class library's
// application and the main form and overrides the virtual steps.
//
// Process-wide state: the application object (TheQarnApplication), the
// current start-up parameters (CurrentInitialParams: storing a new record
// deletes the one held), and the restart flag.
//
// Ownership: the application owns its start-up parameters until
// TakeInitialParams gives them to the process-wide holder.
// Threads: the GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "platform/winmsg.h"
#include "settings/initial_params.h"

inline constexpr char16_t kQarnLongName[] = u"Qarn/Unicode";
// The show command of a start that names none (Linux start-up information
// carries none); a launcher or a test may ask for another one.
inline constexpr char kShowCommandVariable[] = "QARN_SHOW_COMMAND";

class TQarnApplication {
public:
    // args: the arguments after the toolkit took its own options (args[0]
    // is the program); restart_args: the arguments exactly as the process
    // got them, for a restart. The current folder is taken as the start
    // folder here, before phase 1 changes it.
    TQarnApplication(std::vector<std::string> args, std::vector<std::string> restart_args, int show_command);
    virtual ~TQarnApplication();
    TQarnApplication(const TQarnApplication&) = delete;
    TQarnApplication& operator=(const TQarnApplication&) = delete;

    // The semaphore and the four phases; true to go on and create the main
    // window. False after a time-out on the semaphore or a hand-over.
    bool StartupSequence();
    // Compares Common\Version with the running version (flag 0x1 and the
    // new version stored when they differ), then gives the start-up
    // parameters to the process-wide holder. Always true.
    virtual bool CheckVersion();
    // Clean-up, then the restart when it was asked for.
    virtual void Shutdown();
    // The main window's handle; 0 without one.
    virtual WindowHandle GetMainWindowHandle() { return 0; }
    // Moves the start-up parameters into the process-wide holder.
    virtual void TakeInitialParams();

    // --- what the command-line parser writes ---------------------------
    TInitialParams* Params() { return params_.get(); }
    bool AllowHandOver() const { return allow_hand_over_; }
    void SetAllowHandOver(bool allow) { allow_hand_over_ = allow; }
    // The first bad option stops this parse and every later one; the text
    // from its position on is reported in phase 4.
    bool HasParseError() const { return parse_error_; }
    void SetParseError(std::u16string_view rest);
    const __tnstrW& ParseErrorText() const { return parse_error_text_; }
    // Phase 4's warning for a bad command line (nothing without an error).
    void ReportParseError();

    const __tnstrW& CommandLine() const { return command_line_; }
    const __tnstrW& ProgramVersion() const { return program_version_; }
    const __tnstrW& StartFolder() const { return start_folder_; }
    int ShowCommand() const { return show_command_; }

    // The phases, in the order StartupSequence runs them (public for tests
    // that run one phase after the ones before it).
    void InitPhase1();
    bool InitQran2();
    void InitQarn3();
    bool InitQarn4();

protected:
    // Phase 1 hands the show command to the window-placement code (toolkit side).
    virtual void ApplyShowCommand(int show) {}
    // TQarnApplication::Cleanup: the language processors, the plug-in
    // table, the HTTP library, help, the texts and the logs.
    void Cleanup();

private:
    void ApplyAutoConfigFile(const char16_t* name, bool no_groups);
    void UpdateFolderHistory();
    void ParseStoredOptions();
    void Restart();

    bool parse_error_ = false;
    __tnstrW parse_error_text_;
    __tnstrW command_line_;
    std::vector<std::string> restart_args_;
    std::unique_ptr<TInitialParams> params_;
    bool allow_hand_over_ = true;
    __tnstrW program_version_;
    __tnstrW start_folder_;
    int show_command_;
    WindowHandle running_instance_ = 0;
};

// The application object of the process (null before it is made).
TQarnApplication* TheQarnApplication();
void SetTheQarnApplication(TQarnApplication* app);

// The start-up parameters the main window applies at its first idle; null
// once it has deleted them. Storing a new record deletes the one held.
TInitialParams* CurrentInitialParams();
void SetCurrentInitialParams(std::unique_ptr<TInitialParams> params);
std::unique_ptr<TInitialParams> TakeCurrentInitialParams();

// Set by the command that asks for a restart at the end of the run.
void SetRestartRequested(bool restart);
bool IsRestartRequested();

// The show command of this start: QARN_SHOW_COMMAND when it holds a number
// from 0 to 11, else SW_SHOWNORMAL (1).
int StartupShowCommandFromEnvironment();
// "%d.%d" of the running kernel's release ("6.1" for "6.1.0-18-amd64").
__tnstrW OsVersionText();
