#include "wizards/ui/dic_wzd_install_pages.h"
#include "wizards/ui/wzd_widgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/string_list.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/window_helpers.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "settings/string_lists.h"
#include "wizards/dic_auto_config.h"
#include "wizards/dic_auto_config_installer.h"
#include "wizards/ui/web_links.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }


constexpr int kFileHistorySize = 5;

}  // namespace

void LoadComboHistory(QComboBox* combo, const char16_t* value) {
    HistoryArray history(kFileHistorySize);
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"DicWzd"));
    ReadStringArray(history, key.get(), value);
    TransferComboList(0, combo, history);
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

void SaveComboHistory(QComboBox* combo, const char16_t* value) {
    HistoryArray history(kFileHistorySize);
    TransferComboList(1, combo, history);
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"DicWzd"));
    WriteStringArray(history, key.get(), value);
}

QPushButton* NewLinkButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; border: none; text-align: left;"));
    return b;
}

__tnstrW DiskUsageText(int64_t bytes) {
    if (bytes < 0) bytes = 0;
    const int64_t mb = bytes / 1048576;
    const int64_t tenths = (bytes % 1048576) * 10 / 1048576;
    return FormatStr(u"%d.%d MB", static_cast<int>(mb), static_cast<int>(tenths));
}

// --- page 4: the configuration file ----------------------------------------

TDicWzdAutoFileFrame::TDicWzdAutoFileFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "ダウンロードした辞書設定ファイル（QNI）によるインストール"));
    auto* links = NewLinkButton(this, "btnDicLinks", "辞書をインターネットから探す");
    layout->addWidget(links, 0, Qt::AlignLeft);
    auto* label = WzdLabel(this, "TntLabel3", "ファイル名(&F):");
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    cbFileName_ = new QComboBox(this);
    cbFileName_->setObjectName(QStringLiteral("cbFileName"));
    cbFileName_->setEditable(true);
    cbFileName_->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(cbFileName_);
    InstallEditKeys(cbFileName_);
    row->addWidget(cbFileName_, 1);
    auto* browse = new QPushButton(U("参照(&R)..."), this);
    browse->setObjectName(QStringLiteral("btnBrowseQNI"));
    row->addWidget(browse);
    layout->addLayout(row);
    btnNetDownload_ = new QPushButton(U("辞書をサーバーから探す(&L)"), this);
    btnNetDownload_->setObjectName(QStringLiteral("btnNetDownload"));
    btnNetDownload_->hide();
    layout->addWidget(btnNetDownload_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(cbFileName_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { Wzd()->SetQniFile(text.toStdU16String().c_str()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), cbFileName_->currentText(),
            U("辞書設定ファイル (*.qni *.ini);;zipファイル(*.zip) (*.zip);;すべて(*.*) (*)"), nullptr,
            QFileDialog::ReadOnly);
        if (chosen.isEmpty()) return;
        cbFileName_->setEditText(chosen);
        Wzd()->SetQniFile(chosen.toStdU16String().c_str());
    });
    connect(links, &QPushButton::clicked, this, [this] { OpenWebAddress(this, GetResText(0x1000014E)); });
    connect(btnNetDownload_, &QPushButton::clicked, this, [this] {
        Wzd()->UseFile = 0;
        GoNext();
    });
}

void TDicWzdAutoFileFrame::PageShown() {
    Wzd()->UseFile = 1;
    btnNetDownload_->show();
    LoadComboHistory(cbFileName_, u"QniName");
    Wzd()->SetQniFile(cbFileName_->currentText().toStdU16String().c_str());
    cbFileName_->setFocus();
}

void TDicWzdAutoFileFrame::PageHidden() { SaveComboHistory(cbFileName_, u"QniName"); }

// --- page 5: the readme ----------------------------------------------------

TDicWzdAutoReadMeFrame::TDicWzdAutoReadMeFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    edReadMe_ = new QTextEdit(this);
    edReadMe_->setObjectName(QStringLiteral("edReadMe"));
    edReadMe_->setReadOnly(true);
    edReadMe_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edReadMe_);
    helper_ = std::make_unique<TRichEditHelper>(edReadMe_);
}

TDicWzdAutoReadMeFrame::~TDicWzdAutoReadMeFrame() = default;

void TDicWzdAutoReadMeFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    if (m->ReadMeFile.IsEmpty()) {
        m->SetReadMeShown(true);
        GoNext();
        return;
    }
    int error = 0;
    if (helper_->LoadFile(m->ReadMeFile.c_str(), &error, 0, 0, 0)) {
        m->SetReadMeShown(true);
        return;
    }
    edReadMe_->setPlainText(WzdQ(FormatStr(GetResText(0x1000021E), m->ReadMeFile.c_str())));
}

// --- page 6: the group's name ----------------------------------------------

TDicWzdAutoNameFrame::TDicWzdAutoNameFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "登録する辞書グループ名を確認してください。"));
    auto* label = WzdLabel(this, "TntLabel2", "辞書グループ名(&G):");
    layout->addWidget(label);
    edGroupName_ = new QLineEdit(this);
    edGroupName_->setObjectName(QStringLiteral("edGroupName"));
    label->setBuddy(edGroupName_);
    InstallEditKeys(edGroupName_);
    layout->addWidget(edGroupName_);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("TntMemo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setPlainText(U("特別な理由がない限り、このままで問題ありません。\n\n"
                         "※すでに存在する辞書グループ名と同じ名前にするとその辞書グループ\n"
                         "へ追加されます。\n\n"
                         "※その場合、追加される辞書ファイルと同じ辞書ファイルがすでに存在す\n"
                         "る場合は「上書き」されます。（バージョンアップという扱い）"));
    layout->addWidget(memo, 1);
    connect(edGroupName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { Wzd()->SetInstallGroupName(text.toStdU16String().c_str()); });
}

void TDicWzdAutoNameFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    TDicAutoConfigInstaller* inst = m->Installer();
    if (!inst) return;
    __tnstrW name = m->FindGroupByUpgradeKey(inst->upgradeKey.c_str());
    if (name.IsEmpty()) name = inst->groupNameInFile.IsEmpty() ? inst->groupName : inst->groupNameInFile;
    edGroupName_->setText(WzdQ(name));
    m->SetInstallGroupName(name.c_str());
}

// --- page 7: the install folder --------------------------------------------

TDicWzdAutoPathFrame::TDicWzdAutoPathFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    pnlNewInstall_ = new QWidget(this);
    pnlNewInstall_->setObjectName(QStringLiteral("pnlNewInstall"));
    auto* grid = new QGridLayout(pnlNewInstall_);
    grid->addWidget(WzdLabel(pnlNewInstall_, "TntLabel2", "必要であれば、辞書をインストールするフォルダを選択してください。"),
                    0, 0, 1, 2);
    auto* label = WzdLabel(pnlNewInstall_, "TntLabel3", "辞書のコピー先フォルダ(&F):");
    grid->addWidget(label, 1, 0, 1, 2);
    edDicPath_ = new QLineEdit(pnlNewInstall_);
    edDicPath_->setObjectName(QStringLiteral("edDicPath"));
    label->setBuddy(edDicPath_);
    InstallEditKeys(edDicPath_);
    grid->addWidget(edDicPath_, 2, 0);
    auto* browse = new QPushButton(U("参照(&R)"), pnlNewInstall_);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    grid->addWidget(browse, 2, 1);
    auto* usage = WzdLabel(pnlNewInstall_, "TntLabel4", "必要なディスク容量：");
    usage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(usage, 3, 0);
    lbDiskUsage_ = WzdLabel(pnlNewInstall_, "lbDiskUsage", "");
    grid->addWidget(lbDiskUsage_, 3, 1);
    layout->addWidget(pnlNewInstall_);
    layout->addStretch(1);
    connect(edDicPath_, &QLineEdit::textChanged, this,
            [this](const QString& text) { Wzd()->SetInstallPath(text.toStdU16String().c_str()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        __tnstrW path(edDicPath_->text().toStdU16String().c_str());
        if (BrowseForFolder(this, path, 0)) edDicPath_->setText(WzdQ(path));
    });
}

void TDicWzdAutoPathFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    TDicAutoConfigInstaller* inst = m->Installer();
    lbDiskUsage_->setText(WzdQ(DiskUsageText(inst ? inst->packageSize : 0)));
    edDicPath_->setText(WzdQ(m->GetInstallPath()));
    pnlNewInstall_->show();
}

// --- page 8: the dictionaries to be installed -------------------------------

TDicWzdAutoConfirmFrame::TDicWzdAutoConfirmFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = WzdLabel(this, "TntLabel5", "インストールされる辞書の一覧(&L):");
    layout->addWidget(label);
    lbDicList_ = new QListWidget(this);
    lbDicList_->setObjectName(QStringLiteral("lbDicList"));
    label->setBuddy(lbDicList_);
    layout->addWidget(lbDicList_, 1);
    layout->addWidget(WzdLabel(this, "TntLabel2", "※先頭に * があるファイルは上書きされます。"));
    layout->addWidget(WzdLabel(this, "TntLabel1", "次へを押すとインストールを開始します。"));
}

void TDicWzdAutoConfirmFrame::PageShown() {
    lbDicList_->clear();
    TDicWzdModel* m = Wzd();
    TDicAutoConfigInstaller* inst = m->Installer();
    if (!inst) return;
    const bool zip = m->IsZipPackage();
    for (int i = 0; i < inst->dicNames.Count(); ++i) {
        __tnstrW path;
        if (!m->GetDestination(i, path, nullptr)) break;
        __tnstrW line = ConfigFileNamePart(path.c_str());
        if (zip && !inst->IsOutsidePackage(i) && FileExists(path.c_str())) line = __tnstrW(u"* ") + line.c_str();
        lbDicList_->addItem(WzdQ(line));
    }
}

// --- page 9: the installation ----------------------------------------------

TDicWzdAutoFinishFrame::TDicWzdAutoFinishFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbMessage_ = WzdLabel(this, "lbMessage", "");
    lbMessage_->setWordWrap(true);
    layout->addWidget(lbMessage_);
    layout->addStretch(1);
}

void TDicWzdAutoFinishFrame::PageShown() {
    if (!Wzd()->Package) return;
    WaitCursor(true);
    Wzd()->RunInstall();
    WaitCursor(false);
}

void TDicWzdAutoFinishFrame::SetResultText(const QString& text) { lbMessage_->setText(text); }

void AddInstallPages(TWzdBaseDialog* dialog) {
    QWidget* body = dialog->Body();
    dialog->AddPage(new TDicWzdAutoFileFrame(body), 4);
    dialog->AddPage(new TDicWzdAutoReadMeFrame(body), 5);
    dialog->AddPage(new TDicWzdAutoNameFrame(body), 6);
    dialog->AddPage(new TDicWzdAutoPathFrame(body), 7);
    dialog->AddPage(new TDicWzdAutoConfirmFrame(body), 8);
    dialog->AddPage(new TDicWzdAutoFinishFrame(body), 9);
}
