#include "composition.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/ui/mirror_trouble_box.h"
#include "app/ui/shell/entry_wiring.h"
#include "app/ui/shell/fatal_signal.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/popup_wiring.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/template_asker.h"
#include "conversion/engine_install.h"
#include "desktop/associate_execute.h"
#include "desktop/safe_open.h"
#include "dictionary/file_link_view.h"
#include "dictionary/qarn_base.h"
#include "dictionary/yovwif.h"
#include "editing/ui/object_views.h"
#include "editing/ui/word_edit_host.h"
#include "foundation/clipboard.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/seams.h"
#include "foundation/ui/button_texts.h"
#include "foundation/ui/focus_return.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"
#include "groups/bookmark_marks.h"
#include "groups/ui/dic_file_open_dialog.h"
#include "groups/ui/search_dialogs_ui.h"
#include "groups/ui/searching_dialog.h"
#include "history/bookmark_man.h"
#include "ipc/ui/ipc_install.h"
#include "options/ui/show_setting_dialog.h"
#include "platform/ui/idle_driver.h"
#include "platform/ui/winmsg_pump.h"
#include "platform/winmsg_debug_monitor.h"
#include "popup/ui/capture/text_capture.h"
#include "popup/ui/ps_window_install.h"
#include "program/startup_services.h"
#include "program_services.h"
#include "program_window.h"
#include "render/renderer.h"
#include "render/ui/renderer_ui.h"
#include "vocabtest/ui/exec_word_test.h"
#include "web/web_sites.h"
#include "wizards/startup_install.h"
#include "wizards/ui/vup_notify_dialog.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/ui/squ_open_dialogs.h"
#include "wordlist/view_switches.h"

void ComposeServices() {
    // The debug monitor and the trace log take the traces from the first
    // line of the start-up on.
    InstallDebugMonitorHook();
    RouteDebugTraceToLog();
    InstallMessageBoxes();
    InstallButtonTexts();
    InstallFocusReturn();
    SetClipboardAccess(&QtClipboardAccess::Instance());
    InstallWindowMessagePump();
    InstallRenderer();
    InstallRendererUi();
    InstallObjectViews();
    InstallWordEditing();
    InstallProgramEditingServices();
    InstallProgramKeyServices();
    // Files that entries link to or keep open through the safe opener only.
    SetLinkFileOpener(&SafeOpenFile);
    // What the start-up sequence runs: the engine's connection once the
    // language processors are registered (phase 2), the auto-configuration
    // installer, the default web-search sites (phase 3), the migration.
    StartupServices startup = GetStartupServices();
    startup.connect_dictionary_engine = &InstallQarnEngine;
    startup.write_default_web_sites = &WriteDefaultWebSites;
    SetStartupServices(startup);
    // A text dictionary whose text file falls behind its copy says so.
    SetMirrorTroubleNotice(&ShowMirrorTrouble);
    InstallWizardStartupServices();
    InstallProgramCommandServices();
    InstallVupNotifyDialog();
    InstallWordTests();
    // Before the web services, which wrap the history's services.
    InstallProgramHistoryServices();
    // The result files of searches (the browser target) open as files
    // through the safe opener.
    SetSquOpenResultFile([](QObject* owner, const char16_t* path) { return SafeOpenFile(owner, path); });
}

void ComposeAfterStartup() {
    InstallTemplateTextAsker();
    InstallSquOpenDialogs();
    InstallDicFileOpenDialog();
    SetSearchingDialogFactory(&NewSearchingDialog);
    // Lives past the window, which reaches it while it closes.
    static TQarnSearchDialogs searchDialogs([] { return GetUIMainActiveGroup(); });
    SetMainSearchDialogs(&searchDialogs);
    // The word book marks the entries of its words.
    SetBookmarkFinder(&BookmarkMan());
    // The command line's "-v" for the word list's cursor moves.
    SquSwitches().followFileLinks = FollowFileLinkFlag;
    InstallPopupWiring();
    InstallEntryCommands();
    InstallPopupSearchWindow();
    InstallSettingDialog();
    InstallFatalSignalHandler(MakeTempPathA("qarn_nlog.txt").c_str());
}

void ComposeMainWindow(TQarnMain& form) {
    SetMainWindowHandle(&form);
    SetActiveGroupProvider([] { return GetUIMainActiveGroup(); });
    // Every dictionary a page, a background page or the DDE service opens
    // is kept by the window's backup.
    SetSquDicBackup(form.Backup());
    InstallMainWindowServices(form);
    InstallInterProcessServices(&form);
}

void ComposeAfterFormCreate(TQarnMain& form) {
    InstallTextCapture(form);
    InstallProgramLinks();
    // OLE objects reach the book driver's object service: its first use
    // loads the driver (after the bridge knows the main window) and holds
    // it to the end, whether or not a book is ever opened.
    SetOleTableSource(&BridgeOleTable);
    // The first idle applies the start-up parameters and gives them back
    // (which frees the start-up lock); later ones step the pages and the
    // background work.
    InstallIdleDriver([&form] {
        const bool done = form.Idle();
        FlushTextCapture();
        WriteBackAllMirrors();
        return done;
    });
}

void DecomposeProgram() {
    if (IdleDriver* driver = TheIdleDriver()) driver->SetStep(nullptr);
    UninstallTextCapture();
}

const std::vector<InertSeam>& InertOnPurpose() {
    static const char kInet[] =
        "shared internet dictionaries are not built into this program: no dictionary has a server copy to "
        "keep in step, to report on or to act on";
    static const char kOleServers[] =
        "OLE servers do not exist on Linux: no server edits an object and reports back";
    static const std::vector<InertSeam> inert = {
        {"MainWindowServices.update_backing_files", kInet},
        {"SetGroupIdleStep", kInet},
        {"TMainCommandServices.HasInetDictionary", kInet},
        {"TMainCommandServices.InetNoticeAction", kInet},
        {"TMainCommandServices.NewInetStatusDialog", kInet},
        {"SetOleNotifyPoster", kOleServers},
        {"SetOleNotifyWindow", kOleServers},
        // The Insert menu's OLE object (121) and OLE link (255) only say so.
        {"InsertOleObject", kOleServers},
        {"PasteOleObject", kOleServers},
        {"TMainCommandServices.CaptureRegisterAgain",
         "the capture follows the clipboard's own change signal; there is no viewer chain to join again"},
    };
    return inert;
}

std::vector<std::string> UnfilledSeams() {
    std::vector<std::string> unfilled;
    for (const std::string& name : seams::AtDefault()) {
        const auto& inert = InertOnPurpose();
        const bool onPurpose =
            std::any_of(inert.begin(), inert.end(), [&](const InertSeam& s) { return name == s.name; });
        if (!onPurpose) unfilled.push_back(name);
    }
    return unfilled;
}
