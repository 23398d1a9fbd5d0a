#include "wizards/ui/dic_wzd_download_pages.h"
#include "wizards/ui/wzd_widgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string_view>

#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/text_utils.h"
#include "foundation/ui/window_helpers.h"
#include "wizards/dic_auto_config.h"
#include "wizards/ui/web_links.h"

namespace {

QString Res(uint32_t id) { return QString::fromStdU16String(GetResText(id)); }

}  // namespace

__tnstrW DownloadErrorText(int code) {
    switch (code) {
    case 1: return GetResText(0x10000176);
    case 400: return GetResText(0x10000178);
    case 401: return GetResText(0x10000179);
    case 403: return GetResText(0x1000017A);
    case 404: return GetResText(0x1000017B);
    case 407: return GetResText(0x1000017C);
    case 408: return GetResText(0x1000017D);
    case 500: return GetResText(0x1000017E);
    case 503: return GetResText(0x1000017F);
    case 504: return GetResText(0x10000180);
    default: return FormatStr(GetResText(0x10000177), code);
    }
}

// --- page 1: where the package comes from -----------------------------------

TDicWzdAutoMenuFrame::TDicWzdAutoMenuFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    rbNetDownload_ = new QRadioButton(QString::fromUtf8("&1 ネットからダウンロードする"), this);
    rbNetDownload_->setObjectName(QStringLiteral("rbNetDownload"));
    rbUseFile_ = new QRadioButton(QString::fromUtf8("&2 辞書設定ファイルを使用する"), this);
    rbUseFile_->setObjectName(QStringLiteral("rbUseFile"));
    layout->addWidget(rbNetDownload_);
    layout->addWidget(rbUseFile_);
    auto* links = NewLinkButton(this, "btnDicLinks", "辞書設定ファイルをインターネットから探す");
    layout->addWidget(links, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(rbNetDownload_, &QRadioButton::clicked, this, [this] { Wzd()->UseFile = 0; });
    connect(rbUseFile_, &QRadioButton::clicked, this, [this] { Wzd()->UseFile = 1; });
    connect(links, &QPushButton::clicked, this, [this] { OpenWebAddress(this, GetResText(0x1000014E)); });
}

void TDicWzdAutoMenuFrame::PageShown() {
    rbNetDownload_->setAutoExclusive(false);
    rbUseFile_->setAutoExclusive(false);
    rbNetDownload_->setChecked(Wzd()->UseFile == 0);
    rbUseFile_->setChecked(Wzd()->UseFile == 1);
    rbNetDownload_->setAutoExclusive(true);
    rbUseFile_->setAutoExclusive(true);
}

// --- page 2: the server's list ----------------------------------------------

TDicWzdAutoListFrame::TDicWzdAutoListFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromUtf8("インストールしたい辞書を選んでください(&L)"), this);
    heading->setObjectName(QStringLiteral("TntLabel1"));
    layout->addWidget(heading);
    lvDicList_ = new QTreeWidget(this);
    lvDicList_->setObjectName(QStringLiteral("lvDicList"));
    heading->setBuddy(lvDicList_);
    lvDicList_->setRootIsDecorated(false);
    lvDicList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDicList_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDicList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDicList_->setHeaderLabels({QString::fromUtf8("名前"), QString::fromUtf8("バージョン"), QString::fromUtf8("日付"),
                                 QString::fromUtf8("サイズ"), QStringLiteral("DL")});
    const int widths[] = {120, 60, 75, 75, 70};
    for (int i = 0; i < 5; ++i) lvDicList_->setColumnWidth(i, widths[i]);
    lvDicList_->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lvDicList_->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lvDicList_, 1);
    auto* row = new QHBoxLayout;
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));
    row->addWidget(lbStatus_, 1);
    lbShowHP_ = NewLinkButton(this, "lbShowHP", "辞書のサイトへ");
    lbShowHP_->hide();
    row->addWidget(lbShowHP_);
    layout->addLayout(row);
    edMessage_ = new QPlainTextEdit(this);
    edMessage_->setObjectName(QStringLiteral("edMessage"));
    edMessage_->setReadOnly(true);
    edMessage_->setFrameShape(QFrame::NoFrame);
    edMessage_->setBackgroundRole(QPalette::Button);
    edMessage_->viewport()->setBackgroundRole(QPalette::Button);
    edMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edMessage_);
    connect(lvDicList_, &QTreeWidget::itemSelectionChanged, this, &TDicWzdAutoListFrame::ItemSelected);
    connect(lbShowHP_, &QPushButton::clicked, this, [this] {
        if (const TDicListItem* item = Selected()) OpenWebAddress(this, item->hp_url.c_str());
    });
}

const TDicListItem* TDicWzdAutoListFrame::Selected() const {
    const QList<QTreeWidgetItem*> sel = lvDicList_->selectedItems();
    if (sel.isEmpty()) return nullptr;
    const int row = lvDicList_->indexOfTopLevelItem(sel.first());
    return row >= 0 && row < items_.Count() ? items_[row] : nullptr;
}

void TDicWzdAutoListFrame::PageShown() {
    lvDicList_->clear();
    items_.Clear();
    lbShowHP_->hide();
    lbStatus_->clear();
    edMessage_->clear();
    WaitCursor(true);
    RequestDicList(items_);
    WaitCursor(false);
    SortDicList(items_);
    SetInstalledStatus(items_);
    int select = -1;
    for (int i = 0; i < items_.Count(); ++i) {
        const TDicListItem& item = *items_[i];
        auto* row = new QTreeWidgetItem(lvDicList_, {WzdQ(item.name), WzdQ(item.version), WzdQ(item.date),
                                                    WzdQ(FormatNumber(item.filesize)), WzdQ(FormatNumber(item.dl_count))});
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        if (select < 0 && std::u16string_view(item.status.c_str()) == u"Upgradable") select = i;
    }
    if (items_.Count() == 0) {
        EnableNext(false);
        const std::u16string caption = Res(0x1000031B).toStdU16String();
        ShowMessageBox(window(), GetResText(0x10000173), caption.c_str(), kMbOk);
        return;
    }
    QTreeWidgetItem* row = lvDicList_->topLevelItem(select < 0 ? 0 : select);
    lvDicList_->setCurrentItem(row);
    row->setSelected(true);
    lvDicList_->setFocus();
}

void TDicWzdAutoListFrame::ItemSelected() {
    const TDicListItem* item = Selected();
    if (!item) return;
    lbShowHP_->setVisible(!item->hp_url.IsEmpty());
    lbStatus_->setText(WzdQ(GetDicStatusText(item->status.c_str())));
    edMessage_->setPlainText(WzdQ(item->description));
}

void TDicWzdAutoListFrame::PageHidden() {
    if (const TDicListItem* item = Selected()) {
        Wzd()->DownloadUrl = item->dl_url;
        Wzd()->DownloadName = item->filename;
    }
}

// --- page 3: the download ---------------------------------------------------

TDicWzdAutoDownloadFrame::TDicWzdAutoDownloadFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbFileName_ = new QLabel(this);
    lbFileName_->setObjectName(QStringLiteral("lbFileName"));
    layout->addWidget(lbFileName_);
    pbPercent_ = new QProgressBar(this);
    pbPercent_->setObjectName(QStringLiteral("pbPercent"));
    pbPercent_->setRange(0, 100);
    layout->addWidget(pbPercent_);
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));
    layout->addWidget(lbStatus_);
    layout->addStretch(1);
    tmUpdate_ = new QTimer(this);
    tmUpdate_->setObjectName(QStringLiteral("tmUpdate"));
    tmUpdate_->setInterval(200);
    connect(tmUpdate_, &QTimer::timeout, this, &TDicWzdAutoDownloadFrame::Tick);
}

TDicWzdAutoDownloadFrame::~TDicWzdAutoDownloadFrame() { DropThread(); }

void TDicWzdAutoDownloadFrame::DropThread() {
    if (!thread_) return;
    TAutoDownloadThread* t = thread_;
    thread_ = nullptr;
    t->GiveUp();
}

void TDicWzdAutoDownloadFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    lbFileName_->setText(WzdQ(m->DownloadName));
    pbPercent_->setValue(0);
    lbStatus_->setText(Res(0x10000174));
    EnableNext(false);
    DropThread();
    const __tnstrW name = ConfigFileNamePart(m->DownloadName.c_str());
    if (!IsBareFileName(name.c_str()) || !IsWebAddress(m->DownloadUrl.c_str())) {
        lbStatus_->setText(Res(0x10000176));
        return;
    }
    thread_ = new TAutoDownloadThread(this);
    thread_->Url = m->DownloadUrl.ToUtf8();
    thread_->LocalFile = CombinePath(GetTempFolder().c_str(), name.c_str());
    thread_->Resume();
}

void TDicWzdAutoDownloadFrame::PageHidden() {
    tmUpdate_->stop();
    DropThread();
}

void TDicWzdAutoDownloadFrame::StartUpdateTimer() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (thread_) tmUpdate_->start();
        },
        Qt::QueuedConnection);
}

void TDicWzdAutoDownloadFrame::Tick() {
    tmUpdate_->stop();
    if (!thread_) return;
    const int64_t total = thread_->Total.load();
    const int64_t received = thread_->Received.load();
    int percent = total > 0 ? static_cast<int>((received * 100 + total / 2) / total) : 0;
    lbStatus_->setText(QStringLiteral("%1%").arg(percent));
    if (thread_->Finished.load()) {
        TDicWzdModel* m = Wzd();
        if (thread_->Succeeded.load()) {
            lbStatus_->setText(Res(0x10000175));
            m->QniFile = thread_->LocalFile;
            m->KeepDownloaded();
            percent = 100;
            EnableNext(true);
        } else {
            lbStatus_->setText(WzdQ(DownloadErrorText(thread_->ErrorCode.load())));
        }
        delete thread_;
        thread_ = nullptr;
    }
    pbPercent_->setValue(percent);
}

void AddDownloadPages(TWzdBaseDialog* dialog) {
    QWidget* body = dialog->Body();
    dialog->AddPage(new TDicWzdAutoMenuFrame(body), 1);
    dialog->AddPage(new TDicWzdAutoListFrame(body), 2);
    dialog->AddPage(new TDicWzdAutoDownloadFrame(body), 3);
}
