#include "wizards/ui/dic_wzd_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "wizards/ui/dic_wzd_add_pages.h"
#include "wizards/ui/dic_wzd_build_pages.h"
#include "wizards/ui/dic_wzd_download_pages.h"
#include "wizards/ui/dic_wzd_install_pages.h"

TDicWzdMainFrame::TDicWzdMainFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QString::fromUtf8("メインメニュー"), this);
    box->setObjectName(QStringLiteral("rgMainMenu"));
    auto* items = new QVBoxLayout(box);
    menu_ = new QButtonGroup(this);
    const char* captions[] = {"&1 辞書のインストール", "&2 辞書ファイルの追加・作成",
                              "&3 辞書設定ファイルの作成【辞書提供者向け】"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]), box);
        b->setObjectName(QStringLiteral("rgMainMenu%1").arg(i));
        menu_->addButton(b, i);
        items->addWidget(b);
    }
    menu_->button(0)->setChecked(true);
    layout->addWidget(box);
    auto* note = new QLabel(QString::fromUtf8("上記以外の辞書設定は \"File - 辞書設定＜詳細＞\" から行ってください。"), this);
    note->setObjectName(QStringLiteral("TntLabel2"));
    layout->addWidget(note);
    layout->addStretch(1);
    connect(menu_, &QButtonGroup::idClicked, this, [this](int id) {
        Wzd()->MenuChoice = id;
        UpdateButtons();
    });
}

void TDicWzdMainFrame::PageShown() {
    if (QAbstractButton* b = menu_->button(Wzd()->MenuChoice)) b->setChecked(true);
}

TDicWzdDialog::TDicWzdDialog(QWidget* owner) : TWzdBaseDialog(owner, std::make_unique<TDicWzdModel>(nullptr)) {
    setObjectName(QStringLiteral("DicWzdDialog"));
    setWindowTitle(QString::fromUtf8("辞書設定"));
    QWidget* body = Body();
    AddPage(new TDicWzdMainFrame(body), 0);
    AddDownloadPages(this);
    AddInstallPages(this);
    AddAddPages(this);
    AddBuildPages(this);
}

void ExecDicWizard(QWidget* owner, int mode, const std::map<std::u16string, std::u16string>* groupKeys,
                   const char16_t* file) {
    if (mode == 2 && (!file || !file[0])) return;  // a configuration file to install is needed
    TDicWzdDialog dialog(owner);
    TDicWzdModel* m = dialog.Wzd();
    if ((mode == 1 || mode == 2) && groupKeys) m->GroupUpgradeKeys = *groupKeys;
    if (mode == 1) {
        m->StartAt(1);
    } else if (mode == 2) {
        m->SetQniFile(file);
        if (!m->StartAt(2)) return;
    }
    dialog.exec();
}
