#include "wizards/ui/vup_notify_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/about_dialog.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/window_helpers.h"
#include "wizards/vup_notify.h"

namespace {

QString Q(const char16_t* s) { return QString::fromUtf16(s); }

QLabel* AddLabel(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    layout->addWidget(label);
    return label;
}

void ShowNoticeDialog(void* owner, const __tnstrW& current, const __tnstrW& latest, TVupNoticeChoice& choice) {
    TVupNotifyDialog dialog(static_cast<QWidget*>(owner), current, latest);
    int result = ExecDialog(&dialog);
    choice.neverAsk = dialog.neverAsk;
    choice.neverCheck = dialog.neverCheck;
    choice.yes = result == TVupNotifyDialog::kYes;
}

// The About box's view of the program's notifier.
class ProgramVersionCheck : public IProgramVersionCheck {
public:
    bool KnowsNewerVersion() const override { return notify_.IsNewerAvailable(); }
    QString NewerVersionText() const override { return Q(notify_.GetLatestVersion().c_str()); }
    void ActOnNewerVersion(QWidget*) override { notify_.OpenDownloadPage(nullptr); }

private:
    mutable TVupNotify notify_;
};

}  // namespace

TVupNotifyDialog::TVupNotifyDialog(QWidget* owner, const __tnstrW& current, const __tnstrW& latest)
    : QDialog(owner), currentVersion(current), latestVersion(latest) {
    setWindowTitle(Q(u"Qarn バージョンアップのお知らせ"));
    QFont font = InterfaceFont();
    font.setFamilies({QStringLiteral("Meiryo UI"), font.family()});
    font.setPixelSize(12);
    setFont(font);
    setMinimumSize(348, 196);

    auto* layout = new QVBoxLayout(this);
    AddLabel(this, layout, "TntLabel1", Q(u"QARNの新しいバージョンが公開されています。"));
    auto* grid = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    auto* values = new QVBoxLayout;
    AddLabel(this, names, "TntLabel2", Q(u"現在のバージョン:番号"));
    lbCurVersion_ = AddLabel(this, values, "lbCurVersion", QString());
    AddLabel(this, names, "TntLabel3", Q(u"新しいバージョン:番号"));
    lbLatestVersion_ = AddLabel(this, values, "lbLatestVersion", QString());
    grid->addLayout(names);
    grid->addLayout(values);
    grid->addStretch();
    layout->addLayout(grid);
    AddLabel(this, layout, "TntLabel4", Q(u"新しいバージョンの確認を行いますか？(ブラウザーを起動します）"));
    cbNeverAsk_ = new QCheckBox(Q(u"今後このバージョンの確認は行わない(&D)"), this);
    cbNeverAsk_->setObjectName("cbNeverAsk");
    layout->addWidget(cbNeverAsk_);
    cbNeverCheck_ = new QCheckBox(Q(u"今後バージョンアップの通知は不要(&S)"), this);
    cbNeverCheck_->setObjectName("cbNeverCheck");
    cbNeverCheck_->hide();
    layout->addWidget(cbNeverCheck_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnYes_ = new QPushButton(QStringLiteral("&Yes"), this);
    btnYes_->setObjectName("btnYes");
    btnYes_->setDefault(true);
    auto* no = new QPushButton(QStringLiteral("&No"), this);
    no->setObjectName("btnNo");
    buttons->addWidget(btnYes_);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    connect(btnYes_, &QPushButton::clicked, this, [this] { done(kYes); });
    connect(no, &QPushButton::clicked, this, [this] { done(kNo); });
    Transfer(0);
    btnYes_->setFocus();
}

void TVupNotifyDialog::Transfer(int dir) {
    TransferCheckBox(dir, cbNeverAsk_, neverAsk);
    TransferCheckBox(dir, cbNeverCheck_, neverCheck);
    if (dir == 0) {
        TransferLabel(0, lbCurVersion_, currentVersion);
        TransferLabel(0, lbLatestVersion_, latestVersion);
    }
}

void TVupNotifyDialog::showEvent(QShowEvent* event) {
    Transfer(0);
    if (parentWidget()) CenterFormOver(this, parentWidget());
    btnYes_->setFocus();
    QDialog::showEvent(event);
}

void TVupNotifyDialog::done(int result) {
    Transfer(1);
    // Escape and the window's close button answer No.
    QDialog::done(result == kYes ? kYes : kNo);
}

void InstallVupNotifyDialog() { SetVupNoticeDialog(&ShowNoticeDialog); }

std::unique_ptr<IProgramVersionCheck> MakeProgramVersionCheck() { return std::make_unique<ProgramVersionCheck>(); }
