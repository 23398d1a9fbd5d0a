#include "wizards/ui/search_server_dialog.h"
#include "wizards/ui/wzd_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"

TSearchServer::TSearchServer(QWidget* owner, const char16_t* root_url)
    : QDialog(owner), root_(root_url ? root_url : u"") {
    setObjectName(QStringLiteral("SearchServer"));
    setWindowTitle(QString::fromUtf8("サーバーの検索"));
    setMinimumSize(420, 300);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromUtf8("辞書サーバー(&L):"), this);
    layout->addWidget(heading);
    lvServerList_ = new QTreeWidget(this);
    lvServerList_->setObjectName(QStringLiteral("lvServerList"));
    lvServerList_->setRootIsDecorated(false);
    lvServerList_->setHeaderLabels({QString::fromUtf8("名前"), QStringLiteral("URL")});
    lvServerList_->setColumnWidth(0, 140);
    heading->setBuddy(lvServerList_);
    layout->addWidget(lvServerList_, 1);
    auto* url = new QLabel(QStringLiteral("&URL:"), this);
    layout->addWidget(url);
    edURL_ = new QLineEdit(this);
    edURL_->setObjectName(QStringLiteral("edURL"));
    url->setBuddy(edURL_);
    InstallEditKeys(edURL_);
    layout->addWidget(edURL_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnOK_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK_);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edURL_, &QLineEdit::textChanged, this, [this](const QString& t) { btnOK_->setEnabled(!t.trimmed().isEmpty()); });
    connect(lvServerList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int i = item ? lvServerList_->indexOfTopLevelItem(item) : -1;
        if (i >= 0 && i < static_cast<int>(servers_.size())) edURL_->setText(WzdQ(servers_[i].url));
    });
    connect(lvServerList_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnOK_->isEnabled()) accept();
    });
}

__tnstrW TSearchServer::Address() const { return __tnstrW(edURL_->text().trimmed().toStdU16String().c_str()); }

void TSearchServer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) CenterFormOver(this, parentWidget());
    if (fetched_) return;
    fetched_ = true;
    QTimer::singleShot(0, this, &TSearchServer::FetchList);
}

void TSearchServer::FetchList() {
    WaitCursor(true);
    RequestServerList(root_.c_str(), servers_);
    WaitCursor(false);
    for (const TServerListItem& s : servers_) new QTreeWidgetItem(lvServerList_, {WzdQ(s.name), WzdQ(s.url)});
}

bool TSearchServer::Execute(QWidget* owner, const char16_t* root_url, __tnstrW& address) {
    TSearchServer dialog(owner, root_url);
    if (dialog.exec() != QDialog::Accepted) return false;
    address = dialog.Address();
    return !address.IsEmpty();
}
