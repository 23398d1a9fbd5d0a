#include "wizards/ui/dic_vup_list_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/ui/dialog_exec.h"

namespace {

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }

}  // namespace

TDicVupListDialog::TDicVupListDialog(QWidget* owner, TDicVupNotify& check, const TDicVupNotify::NewsMap& news)
    : QDialog(owner), check_(check) {
    setObjectName(QStringLiteral("DicVupListDialog"));
    setWindowTitle(Q(u"辞書のバージョンアップ"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Q(u"次の辞書グループに新しい版の辞書があります。"), this);
    text->setObjectName(QStringLiteral("TntLabel1"));
    layout->addWidget(text);
    lvGroups_ = new QTreeWidget(this);
    lvGroups_->setObjectName(QStringLiteral("lvGroups"));
    lvGroups_->setRootIsDecorated(false);
    lvGroups_->setHeaderLabels({Q(u"辞書グループ"), Q(u"現在の版"), Q(u"新しい版")});
    for (const auto& [group, key] : news) {
        __tnstrW installed, shown;
        check_.GetGroupVersion(group.c_str(), installed, shown);
        auto* row = new QTreeWidgetItem(lvGroups_);
        row->setText(0, QString::fromStdU16String(group));
        row->setText(1, Q(installed.c_str()));
        row->setText(2, Q(shown.c_str()));
        groups_.Add(group.c_str());
    }
    if (lvGroups_->topLevelItemCount() > 0) lvGroups_->setCurrentItem(lvGroups_->topLevelItem(0));
    lvGroups_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(lvGroups_);
    cbNeverAsk_ = new QCheckBox(Q(u"今後この版のお知らせは表示しない(&D)"), this);
    cbNeverAsk_->setObjectName(QStringLiteral("cbNeverAsk"));
    layout->addWidget(cbNeverAsk_);
    auto* buttons = new QHBoxLayout;
    btnDownload_ = new QPushButton(Q(u"ダウンロードページ(&W)"), this);
    btnDownload_->setObjectName(QStringLiteral("btnDownload"));
    buttons->addWidget(btnDownload_);
    buttons->addStretch();
    btnInstall_ = new QPushButton(Q(u"インストール(&I)"), this);
    btnInstall_->setObjectName(QStringLiteral("btnInstall"));
    btnInstall_->setDefault(true);
    buttons->addWidget(btnInstall_);
    auto* btnClose = new QPushButton(Q(u"閉じる"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    btnInstall_->setEnabled(groups_.Count() > 0);
    btnDownload_->setEnabled(groups_.Count() > 0);
    connect(btnInstall_, &QPushButton::clicked, this, [this] {
        install_ = true;
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDownload_, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* row = lvGroups_->currentItem())
            check_.OpenDownloadPage(row->text(0).toStdU16String().c_str());
    });
}

void TDicVupListDialog::done(int result) {
    if (cbNeverAsk_->isChecked())
        for (int i = 0; i < groups_.Count(); ++i) check_.AcknowledgeGroup(groups_.Text(i));
    if (result != QDialog::Accepted) install_ = false;
    QDialog::done(result);
}

bool RunDicVupListDialog(QWidget* owner, TDicVupNotify& check, const TDicVupNotify::NewsMap& news,
                         tnstrW_vec* install) {
    TDicVupListDialog dialog(owner, check, news);
    ExecDialog(&dialog);
    if (!dialog.InstallChosen()) return false;
    for (int i = 0; install && i < dialog.Install().Count(); ++i) install->Add(dialog.Install().Text(i));
    return true;
}
