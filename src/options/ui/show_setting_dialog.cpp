#include "options/ui/show_setting_dialog.h"

#include "options/ui/setting_dialog.h"
#include "options/ui/setting_records_ui.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_window.h"
#include "wordlist/ui/square_frame.h"

namespace {

class TSettingDialogSeam final : public TOptionsDialogSeam {
public:
    explicit TSettingDialogSeam(QWidget* owner) : dialog_(owner) {}
    QDialog* Dialog() override { return &dialog_; }
    int StartPage() const override { return TSettingDialog::InitialSelection(); }
    void SetStartPage(int page) override {
        if (page != TSettingDialog::InitialSelection()) TSettingDialog::SetInitialSelection(page);
    }
    void ConnectPages() override {
        TUIMain* ui = UIMain();
        TSquareFrame* frame = ui ? ui->GetSquareFrame() : nullptr;
        InstallSettingRecords(ui, frame ? frame->GetActiveEngine() : nullptr);
    }

private:
    TSettingDialog dialog_;
};

}  // namespace

TOptionsDialogSeam* NewSettingDialogSeam(QWidget* owner) { return new TSettingDialogSeam(owner); }

void InstallSettingDialog() { SetOptionsDialogMaker(&NewSettingDialogSeam); }

int ShowSettingDialog(QWidget* owner, int kind) { return ShowOptionsDialog(owner, kind); }
