#include "popup/ui/ps_window_install.h"

#include "popup/ps_bookmark.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"

bool TPSWindowCommandServices::PopupSearchWindowVisible() { return IsPSMainFormVisible(); }

void TPSWindowCommandServices::ShowPopupSearchWindow() { ShowPSMainForm(nullptr); }

bool TPSWindowCommandServices::PopupSearchWindowOpenFile(const char16_t* file) {
    TPSMainForm* form = GetPSMainForm();
    return form && form->OpenFile(file, -1, 0);
}

void TPSWindowCommandServices::PopupSearchWindowGotoLine(int line, int offset) {
    if (TPSMainForm* form = GetPSMainForm()) form->GotoLine(line, offset);
}

void TPSWindowCommandServices::PopupSearchWindowGotoPosition(int position) {
    if (TPSMainForm* form = GetPSMainForm()) form->GotoPosition(position);
}

bool TPSWindowCommandServices::PopupSearchWindowExists() { return GetPSMainForm() != nullptr; }

bool TPSWindowCommandServices::PopupSearchWindowCloseQuery() {
    TPSMainForm* form = GetPSMainForm();
    return !form || form->close();
}

void TPSWindowCommandServices::ClosePopupSearchWindow() {
    if (TPSMainForm* form = GetPSMainForm()) form->hide();
}

void TPSWindowCommandServices::DeletePopupSearchWindow() { DeletePSMainForm(); }

void TPSWindowCommandServices::ForcePopupSearchWindowForeground() {
    if (TPSMainForm* form = GetPSMainForm()) {
        form->raise();
        form->activateWindow();
    }
}

void TPSWindowCommandServices::SetTextBookmarkFile(const char16_t* path) { OpenPSBookmark(path); }

void TPSWindowCommandServices::ReleaseTextBookmarkFile() { ClosePSBookmark(); }

void InstallPopupSearchWindow(bool services) {
    PSWPopupSearch();
    if (services) {
        static TPSWindowCommandServices own;
        SetMainCommandServices(&own);
    }
}
