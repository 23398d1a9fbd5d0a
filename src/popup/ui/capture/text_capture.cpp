#include "popup/ui/capture/text_capture.h"

#include <stdlib.h>

#include <memory>

#include <QDialog>
#include <QPointer>

#include "desktop/ui/window_utils.h"
#include "popup/short_cut.h"
#include "popup/ui/capture/cb_capture_impl.h"
#include "popup/ui/capture/clip_history_dialog.h"
#include "popup/ui/popup_search.h"
#include "program/ui/main_form.h"
#include "program/ui/main_services.h"

namespace {

std::unique_ptr<TCBCaptureImpl> g_capture;
TQarnMainForm* g_form = nullptr;
QPointer<QWidget> g_formWindow;

// The form while its window lives.
TQarnMainForm* Form() { return g_formWindow ? g_form : nullptr; }
QPointer<QDialog> g_historyDialog;

// WM_USER+33 command 12: the dialog, one at a time.
void ShowHistory() {
    if (g_historyDialog) {
        ForceForegroundWindowGuarded(g_historyDialog, false);
        return;
    }
    std::unique_ptr<QDialog> dialog(NewClipHistoryDialog(g_formWindow));
    if (!dialog) return;
    g_historyDialog = dialog.get();
    dialog->exec();
}

}  // namespace

TCBCaptureImpl* TextCapture() { return g_capture.get(); }

void InstallTextCapture(TQarnMainForm& form) {
    if (g_capture) return;
    const char* display = ::getenv("DISPLAY");
    g_capture = std::make_unique<TCBCaptureImpl>(form, display && *display);
    g_capture->LoadSettings();
    MainWindowServices services = GetMainWindowServices();
    services.capture = g_capture.get();
    services.show_clip_history = &ShowHistory;
    services.hotkey_group_name = [](int n) { return ShortCut().GetGroupName(n); };
    services.set_host64_window = [](WindowHandle host) { ShortCut().SetHost64Window(host); };
    if (!services.can_popup_search)
        services.can_popup_search = [](const std::u16string& text) { return CanPopupSearch(nullptr, text); };
    if (!services.launch_popup) {
        services.launch_popup = [](int kind, const PopupRequest& request, intptr_t) {
            TDirectPopup context;
            context.clipboardNoMenu = CaptureWantsNoMenu();
            const int flags = context.clipboardNoMenu ? kLaunchNoMenu : 0;
            if (kind == 257)
                LaunchPopupSearchWord(&context, request.text, 0, nullptr, nullptr, nullptr, flags);
            else
                LaunchPopupSearch(&context, request.text, 0, 0, nullptr, nullptr, nullptr, nullptr, flags, u"", u"",
                                  0);
        };
    }
    SetMainWindowServices(services);
    g_form = &form;
    g_formWindow = form.Widget();
    ShortCut().Install(form.Handle());
}

bool HotKeysPending() { return ShortCut().Pending(); }

bool ReinstallHotKeys(bool reportAll) { return Form() && ShortCut().Reinstall(Form()->Handle(), reportAll); }

void ReinstallHotKeysFromSettings() {
    if (!Form()) return;
    ShortCut().Uninstall();
    ShortCut().Install(Form()->Handle());
}

void FlushTextCapture() {
    if (g_capture) g_capture->FlushHistory();
}

void UninstallTextCapture() {
    if (!g_capture) return;
    MainWindowServices services = GetMainWindowServices();
    if (services.capture == g_capture.get()) services.capture = nullptr;
    services.show_clip_history = nullptr;
    services.hotkey_group_name = nullptr;
    services.set_host64_window = nullptr;
    SetMainWindowServices(services);
    ShortCut().Uninstall();
    if (g_historyDialog) g_historyDialog->reject();
    g_capture->SaveSettings();
    g_capture->FlushHistory();
    g_capture.reset();
}
