#include "popup/ui/ps_window_install.h"

#include "app/ui/shell/main_commands.h"
#include "popup/ps_bookmark.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"

namespace {

class TPSWindowServices : public TMainCommandServices {
public:
    bool PopupSearchWindowVisible() override { return IsPSMainFormVisible(); }
    void ShowPopupSearchWindow() override { ShowPSMainForm(nullptr); }
    bool PopupSearchWindowOpenFile(const char16_t* file) override {
        TPSMainForm* form = GetPSMainForm();
        return form && form->OpenFile(file, -1, 0);
    }
    void PopupSearchWindowGotoLine(int line, int offset) override {
        if (TPSMainForm* form = GetPSMainForm()) form->GotoLine(line, offset);
    }
    void PopupSearchWindowGotoPosition(int position) override {
        if (TPSMainForm* form = GetPSMainForm()) form->GotoPosition(position);
    }
    bool PopupSearchWindowExists() override { return GetPSMainForm() != nullptr; }
    bool PopupSearchWindowCloseQuery() override {
        TPSMainForm* form = GetPSMainForm();
        return !form || form->close();
    }
    void ClosePopupSearchWindow() override {
        if (TPSMainForm* form = GetPSMainForm()) form->hide();
    }
    void DeletePopupSearchWindow() override { DeletePSMainForm(); }
    void ForcePopupSearchWindowForeground() override {
        if (TPSMainForm* form = GetPSMainForm()) {
            form->raise();
            form->activateWindow();
        }
    }
    void SetTextBookmarkFile(const char16_t* path) override { OpenPSBookmark(path); }
    void ReleaseTextBookmarkFile() override { ClosePSBookmark(); }
};

}  // namespace

void InstallPopupSearchWindow() {
    static TPSWindowServices services;
    SetMainCommandServices(&services);
    PSWPopupSearch();
}
