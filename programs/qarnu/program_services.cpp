/*
 * Routes main-window commands to the wizards, text capture, web window, translation and the open
 * page, largely by forwarding to free functions. One installer registers a command-service object
 * and a group-version source, both static, and adds two hooks to the start-up record. Capture mode
 * calls go to the live capture object when there is one and to the base class otherwise. The
 * objects here hold no state of their own; notifier and profile objects are made anew for each
 * call.
 */
#include "program_services.h"

#include "app/ui/shell/main_adapter.h"
#include "conversion/waei.h"
#include "groups/dic_group.h"
#include "groups/ui/dic_setting_dialog.h"
#include "popup/ui/capture/cb_capture_impl.h"
#include "popup/ui/capture/clip_history_dialog.h"
#include "popup/ui/capture/text_capture.h"
#include "popup/ui/ps_window_install.h"
#include "program/startup_services.h"
#include "program/ui/main_commands.h"
#include "web/ui/web_main_form.h"
#include "web/ui/web_search_install.h"
#include "web/ui/web_services_ui.h"
#include "wizards/dic_vup_notify.h"
#include "wizards/ui/dic_vup_list_dialog.h"
#include "wizards/ui/dic_wzd_dialog.h"
#include "wizards/ui/w32_wzd_dialog.h"
#include "wizards/w32_reg_profile.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_menu.h"
#include "wordlist/ui/square_if.h"

#include <QCursor>

// A null list takes every stored group, while an empty list takes none, since no name can then
// match. A table holding K1 -> Eng and K2 -> Fra, asked for Fra alone, skips K1 and gives Fra ->
// K2.
std::map<std::u16string, std::u16string> UpgradeKeysByGroupName(const tnstrW_vec* names) {
    GroupTextMap byKey;
    GetGroupUpgradeKeys(&byKey, nullptr);
    std::map<std::u16string, std::u16string> byName;
    for (const auto& [key, name] : byKey) {
        if (names) {
            bool chosen = false;
            for (int i = 0; i < names->Count() && !chosen; ++i) chosen = name == names->Item(i)->c_str();
            if (!chosen) continue;
        }
        // Names become the keys here, so if two upgrade keys carry the same name, the one visited
        // later replaces the earlier.
        byName[name] = key;
    }
    return byName;
}

namespace {

bool OlderEditionProfileExists() { return TW32RegProfile().OpenRoot(); }

class TProgramCommandServices : public TPSWindowCommandServices {
public:
    // A null list puts every group in the map. The map is a local handed over by pointer, so it is
    // valid only until the wizard call returns. The result is 0 whatever happened in the wizard.
    int ExecDicWizard(QWidget* owner, int mode, const tnstrW_vec* list, const char16_t* file) override {
        const std::map<std::u16string, std::u16string> keys = UpgradeKeysByGroupName(list);
        ::ExecDicWizard(owner, mode, &keys, file);
        return 0;
    }
    bool ExecW32Wizard(QWidget* owner) override { return ::ExecW32Wizard(owner, false); }
    bool HasOlderEditionProfile() override { return OlderEditionProfileExists(); }
    // Text capture and hot keys (popup/ui/capture/text_capture.h).
    QDialog* NewClipHistoryDialog(QWidget* owner) override { return ::NewClipHistoryDialog(owner); }
    // The leading :: is needed: without it the name would find this member, which would call
    // itself without end.
    bool HotKeysPending() override { return ::HotKeysPending(); }
    void ReinstallHotKeys(bool reportAll) override { ::ReinstallHotKeys(reportAll); }
    // The TCBCapture:: prefix calls that class's own GetMode even if TCBCaptureImpl overrides it.
    uint32_t CaptureMode() override {
        return TextCapture() ? TextCapture()->TCBCapture::GetMode() : TMainCommandServices::CaptureMode();
    }
    void SetCaptureMode(uint32_t mode) override {
        if (TextCapture()) TextCapture()->TCBCapture::SetMode(mode);
        else TMainCommandServices::SetCaptureMode(mode);
    }
    void SetAutoMode(uint32_t target) override {
        // Only bits 0x400 and 0x20 reach the capture: 0x421 arrives as 0x420, and 0x21 as 0x20.
        // The fallback below gets the value unmasked.
        if (TextCapture()) TextCapture()->TCBCapture::SetAutoMode(target & 0x420u);
        else TMainCommandServices::SetAutoMode(target);
    }
    // The web search window and the web-search sites (web/ui).
    bool WebWindowVisible() override { return TWebMainForm::Visible(); }
    void ShowWebWindow() override { TWebMainForm::Open(); }
    // Does not open the window: without an instance the result is false and no search runs.
    bool WebWindowSearch(const char16_t* word) override {
        return TWebMainForm::Instance() && TWebMainForm::Instance()->Search(word);
    }
    void CloseWebWindow() override { TWebMainForm::CloseWindow(); }
    std::vector<QString> WebSearchSites() override { return WebSearchSiteNames(); }
    void WebSearch(int site, const char16_t* word) override { RunWebSearchFromMain(site, word); }
    // The word box's cloud translation, into a pop-up at the mouse.
    void CloudTranslate(QWidget* owner, const char16_t* text) override {
        ::TranslateToPopup(owner, QCursor::pos(), text ? text : u"");
    }
    void ShowWebSearchMessage(QWidget* owner, uint32_t id) override { ::ShowWebSearchMessage(owner, id); }
    bool ShowDicVupList(QWidget* owner, const TDicVupNotify::NewsMap& news, tnstrW_vec* install) override {
        TDicVupNotify check;
        return RunDicVupListDialog(owner, check, news, install);
    }
    bool UtyWaeiExecute(Dictionary* source, Dictionary* destination) override {
        return ::UtyWaeiExecute(source, destination);
    }
    // The Insert menu's commands go to the page. A link to a server's
    // object has no stand-in on this system: like the page's own OLE
    // commands (the new OLE object among them) it only says so. "Paste in a
    // chosen format" asks for the form first, as the page's own command of
    // that name does.
    bool ViewCommand(TSquareIF* page, int command) override {
        // False means there was no open page to take the command; past this check the result is
        // true, whatever RunCommand did.
        if (!page || !page->IsOpen()) return false;
        if (command == kCmdPasteOleLink) {
            if (TUIMain* main = UIMain()) main->SetStatus(kNoServerObjectsText, -1, -1, -1);
            return true;
        }
        page->RunCommand(command == kCmdOlePasteSpecial ? kCmdPasteAs : command);
        return true;
    }
    bool ClipboardHasObject() override { return EntryServices().CanPaste(false); }
    bool ClipboardHasLink() override { return EntryServices().CanPaste(true); }
};

// At start-up, before any window: all categories chosen, no owner.
bool StartupMigration() { return ExecW32Wizard(nullptr, true); }

// The dictionary settings' group panel over the version-up notifier.
class TProgramGroupVersions : public GroupVersionSource {
public:
    bool GetGroupVersion(const char16_t* group, __tnstrW& installed, __tnstrW& shown) override {
        return TDicVupNotify().GetGroupVersion(group, installed, shown);
    }
    void StartGroupVersionUp(QWidget*, const char16_t* group) override { TDicVupNotify().StartGroupVersionUp(group); }
};

}  // namespace

void InstallProgramCommandServices() {
    // The setters receive addresses, so both objects are static: plain locals would be gone when
    // the installer returns.
    static TProgramCommandServices services;
    SetMainCommandServices(&services);
    static TProgramGroupVersions versions;
    SetGroupVersionSource(&versions);
    // Reads the current record, changes two hooks and writes it back, so hooks set earlier stay.
    // Starting from an empty record would drop them.
    StartupServices startup = GetStartupServices();
    startup.older_edition_profile_exists = &OlderEditionProfileExists;
    startup.exec_w32_wizard = &StartupMigration;
    SetStartupServices(startup);
}
