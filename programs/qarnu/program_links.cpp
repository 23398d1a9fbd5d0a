// Links between areas that do not know each other, made once the main
// window exists: the options dialog and the text capture (the capture's
// live settings, the hot keys, the clipboard-history page and the history
// dialog's settings button), the capture's Popup Search Window target, the
// code-conversion wizard with the converter's dialogs, and the web services
// (speech, translation, suggestions, the network page).
#include "program_services.h"

#include <QWidget>

#include "conversion/ui/convert_config_dialog.h"
#include "dictionary/yovwif.h"
#include "foundation/ui/screens.h"
#include "groups/multi_qarn.h"
#include "groups/ui/dic_property_dialog.h"
#include "history/history_main.h"
#include "langproc/langproc.h"
#include "options/ui/config_dummy_frame.h"
#include "options/ui/setting_dialog.h"
#include "options/ui/setting_records_ui.h"
#include "options/ui/show_setting_dialog.h"
#include "popup/cb_capture.h"
#include "popup/ui/capture/cb_capture_impl.h"
#include "popup/ui/capture/clip_history_dialog.h"
#include "popup/ui/capture/text_capture.h"
#include "popup/ui/config_clip_history_frame.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/ps_main_form.h"
#include "program/ui/main_commands.h"
#include "web/ui/config_ini_file_frame.h"
#include "web/ui/web_search_install.h"
#include "web/ui/web_services_ui.h"
#include "wizards/ui/dic_cvt_wzd_dialog.h"
#include "wordlist/ui/ep_convert_ui.h"

namespace {

constexpr int kClipHistoryPage = 12;

// The clipboard-history settings as a page of the options dialog. The frame
// writes its settings itself: its checks run on OK before any page writes,
// and it saves with the others.
class TConfigClipHistoryPage : public TConfigDummyFrame {
public:
    explicit TConfigClipHistoryPage(QWidget* sheet) : TConfigDummyFrame(sheet), frame_(new TConfigClipHistoryFrame(this)) {
        HelpContext = TConfigClipHistoryFrame::kHelpContext;
    }
    void LoadSettings() override {
        frame_->Load();
        frame_->UpdateControls();
    }
    bool Check() override { return frame_->CanLeave(); }
    void SaveSettings() override {
        if (Loaded) frame_->Save();
    }

private:
    TConfigClipHistoryFrame* frame_;
};

// The language the active group's processor reports, for the voice.
std::u16string ActiveSpeechLanguage() {
    MultiQarn* group = GetUIMainActiveGroup();
    TLangProc* proc = group ? group->GetLangProc() : nullptr;
    const char16_t* locale = proc ? proc->GetLocaleName() : nullptr;
    return locale ? std::u16string(locale) : std::u16string();
}

}  // namespace

void InstallProgramLinks() {
    // After the word-list dialogs: the opening of a group and the group
    // settings dialog reach the code-conversion wizard and the converter's
    // merge and batch editing.
    InstallDicCvtWizard();
    InstallWebServices(&ActiveSpeechLanguage);
    // A translation shows in a pop-up of its own at the point.
    SetTranslationShower([](QObject* owner, QPoint at, const std::u16string& source, const std::u16string& text) {
        static TPopupSearch* search = new TPopupSearch;  // one pop-up, reused, kept to the end
        search->x = at.x();
        search->y = at.y();
        search->ShowText(owner, nullptr, source, text, u"");
    });
    TCaptureLink link;
    link.read = [](int* mode, int* maxChars, __tnstrW* exclusions) {
        TCBCaptureImpl* capture = TextCapture();
        if (!capture) return false;
        *mode = static_cast<int>(capture->TCBCapture::GetMode());
        *maxChars = PopupTextLimit();
        *exclusions = __tnstrW(capture->Restriction());
        return true;
    };
    link.apply = [](int mode, int, const char16_t* exclusions) {
        TCBCaptureImpl* capture = TextCapture();
        if (!capture) return;
        capture->TCBCapture::SetMode(static_cast<uint32_t>(mode));
        capture->SetRestriction(exclusions ? std::u16string(exclusions) : std::u16string());
    };
    SetCaptureLink(link);
    // The book driver: Init's main window, help, drawing and links of book
    // references, the OLE table and the conversion's progress dialog.
    InstallEPWingBridge(MainWindowHandle());
    // The dictionary properties' Edit button and the conversion settings'
    // advanced button for a book source reach the driver's dialogs.
    SetGaijiEditorHook([](QWidget* owner, const std::u16string& catalog, const std::u16string& table) {
        ShowGaijiEditor(owner, catalog.c_str(), table.c_str());
    });
    TConvertEpwingBridge books;
    books.selectDocuments = [](QWidget* owner, const char16_t* book) { SelectDocuments(book, owner); };
    books.resetDocumentSelection = [] { EPWingBridge().ResetDocumentSelection(); };
    SetConvertEpwingBridge(books);
    SetHotKeyReinstaller([] { ReinstallHotKeysFromSettings(); });
    InstallWebSearch();
    TSettingDialog::SetPageMaker(kClipHistoryPage,
                                 [](QWidget* sheet) -> TConfigDummyFrame* { return new TConfigClipHistoryPage(sheet); });
    InstallWebDiagnostics();
    TClipHistoryDialog::SetSettingsOpener([](QWidget* owner) { ShowSettingDialog(owner, 3); });
    // Capture target 0x20: the text goes to the Popup Search Window's editor.
    TCBCaptureImpl::SetSearchWindowTextSink([](const std::u16string& text) {
        MainCommandServices().ShowPopupSearchWindow();
        if (!MainCommandServices().PopupSearchWindowHandle()) return false;
        MainCommandServices().SetPopupSearchWindowText(text.c_str());
        return true;
    });
}
