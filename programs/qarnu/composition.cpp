#include "composition.h"

#include <algorithm>

#include "app/associate_execute.h"
#include "app/ui/shell/entry_wiring.h"
#include "app/ui/shell/fatal_signal.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/popup_wiring.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/template_asker.h"
#include "dictionary/file_link_view.h"
#include "editing/ui/object_views.h"
#include "editing/ui/word_edit_host.h"
#include "foundation/clipboard.h"
#include "foundation/folders.h"
#include "foundation/seams.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"
#include "groups/ui/dic_file_open_dialog.h"
#include "groups/ui/search_dialogs_ui.h"
#include "groups/ui/searching_dialog.h"
#include "ipc/ui/ipc_install.h"
#include "options/ui/show_setting_dialog.h"
#include "platform/ui/winmsg_pump.h"
#include "popup/ui/capture/text_capture.h"
#include "popup/ui/ps_window_install.h"
#include "program_services.h"
#include "render/renderer.h"
#include "render/ui/renderer_ui.h"
#include "app/safe_open.h"
#include "vocabtest/ui/exec_word_test.h"
#include "wizards/startup_install.h"
#include "wizards/ui/vup_notify_dialog.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/ui/squ_open_dialogs.h"

void ComposeServices() {
    InstallMessageBoxes();
    SetClipboardAccess(&QtClipboardAccess::Instance());
    InstallWindowMessagePump();
    InstallRenderer();
    InstallRendererUi();
    InstallObjectViews();
    InstallWordEditing();
    // Files that entries link to or keep open through the safe opener only.
    SetLinkFileOpener(&SafeOpenFile);
    InstallWizardStartupServices();
    InstallProgramCommandServices();
    InstallVupNotifyDialog();
    InstallWordTests();
}

void ComposeAfterStartup() {
    InstallTemplateTextAsker();
    InstallSquOpenDialogs();
    InstallDicFileOpenDialog();
    SetSearchingDialogFactory(&NewSearchingDialog);
    // Lives past the window, which reaches it while it closes.
    static TQarnSearchDialogs searchDialogs([] { return GetUIMainActiveGroup(); });
    SetMainSearchDialogs(&searchDialogs);
    InstallPopupWiring();
    InstallEntryCommands();
    InstallPopupSearchWindow();
    InstallSettingDialog();
    InstallFatalSignalHandler(MakeTempPathA("qarn_nlog.txt").c_str());
}

void ComposeMainWindow(TQarnMain& form) {
    SetMainWindowHandle(&form);
    SetActiveGroupProvider([] { return GetUIMainActiveGroup(); });
    InstallInterProcessServices(&form);
}

void ComposeAfterFormCreate(TQarnMain& form) {
    InstallTextCapture(form);
    InstallProgramLinks();
}

void DecomposeProgram() { UninstallTextCapture(); }

const std::vector<InertSeam>& InertOnPurpose() {
    static const std::vector<InertSeam> inert = {};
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
