#include "wizards/ui/dic_wzd_build_pages.h"
#include "wizards/ui/wzd_widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

#include "desktop/safe_open.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/debug_trace.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/window_helpers.h"
#include "groups/dic_group.h"
#include "groups/ui/dic_select_group_frame.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wizards/dic_auto_config.h"
#include "wizards/dic_auto_config_builder.h"
#include "wizards/ui/web_links.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }


QComboBox* HistoryCombo(QWidget* parent, const char* name, QLabel* buddy) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (buddy) buddy->setBuddy(c);
    InstallEditKeys(c);
    return c;
}

QPlainTextEdit* Memo(QWidget* parent, const char* text) {
    auto* m = new QPlainTextEdit(U(text), parent);
    m->setObjectName(QStringLiteral("TntMemo1"));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setFocusPolicy(Qt::NoFocus);
    m->setBackgroundRole(QPalette::Button);
    m->viewport()->setBackgroundRole(QPalette::Button);
    return m;
}

// The page where distributors register their packages for version-up
// notices, on the program's own site.
constexpr const char16_t* kVupRegisterUrl = u"https://qarn.velmora.example/unicode/dicvup/";

struct FontRow {
    const char* label;
    const char* box;
    const char* name;
    const char* size;
};
constexpr FontRow kFontRows[5] = {
    {"共通:", "cbFontCommon", "lbFontNameCommon", "lbFontSizeCommon"},
    {"見出語:", "cbFontWord", "lbFontNameWord", "lbFontSizeWord"},
    {"発音記号", "cbFontPron", "lbFontNamePron", "lbFontSizePron"},
    {"訳語", "cbFontJapa", "lbFontNameJapa", "lbFontSizeJapa"},
    {"用例:", "cbFontExp", "lbFontNameExp", "lbFontSizeExp"},
};

}  // namespace

// --- page 16: the package file --------------------------------------------------

TDicWzdDistQNIFrame::TDicWzdDistQNIFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = WzdLabel(this, "TntLabel1", "辞書設定ファイル(.qni)の名前を指定してください(&F)");
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    cbFileName_ = HistoryCombo(this, "cbFileName", label);
    row->addWidget(cbFileName_, 1);
    auto* browse = new QPushButton(U("参照(&R)"), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(cbFileName_, &QComboBox::editTextChanged, this, [this](const QString& t) { Wzd()->SetQniFile(WzdT(t).c_str()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), cbFileName_->currentText(), U("QARN辞書設定ファイル(*.qni) (*.qni)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qni"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString chosen = dialog.selectedFiles().first();
        cbFileName_->setEditText(chosen);
        Wzd()->SetQniFile(WzdT(chosen).c_str());
    });
}

void TDicWzdDistQNIFrame::PageShown() {
    LoadComboHistory(cbFileName_, u"QniName");
    Wzd()->SetQniFile(WzdT(cbFileName_->currentText()).c_str());
    cbFileName_->setFocus();
}

void TDicWzdDistQNIFrame::PageHidden() { SaveComboHistory(cbFileName_, u"QniName"); }

// --- page 17: the group ----------------------------------------------------------

namespace {
class GroupChanged : public TDicSelectGroupNotify {
public:
    explicit GroupChanged(TWzdBaseFrame* page) : page_(page) {}
    void Changed(int newIndex, int) override {
        static_cast<TDicWzdModel*>(page_->Model)->GroupIndex = newIndex;
        page_->UpdateButtons();
    }

private:
    TWzdBaseFrame* page_;
};
}  // namespace

TDicWzdDistSelGroupFrame::TDicWzdDistSelGroupFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "配布する辞書グループを選択してください"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlGroup"));
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    group_ = new TDicSelectGroupFrame(panel);
    group_->SetNotify(new GroupChanged(this));
    inner->addWidget(group_);
    layout->addWidget(panel, 1);
    layout->addWidget(Memo(this, "作成する配布用ファイルは、辞書ファイル一つではなく、指定した辞書グループの\n"
                                 "辞書と設定が対象となります。\n"
                                 "詳細についてはヘルプをご覧ください。"));
}

void TDicWzdDistSelGroupFrame::PageShown() {
    group_->currentIndex = Wzd()->GroupIndex;
    group_->initialIndex = Wzd()->GroupIndex;
    group_->RefreshList();
    group_->lvGroupList->setFocus();
}

// --- page 18: the distribution key and version ----------------------------------

TDicWzdDistSaveFrame::TDicWzdDistSaveFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QGridLayout(this);
    auto* keyLabel = WzdLabel(this, "TntLabel3", "辞書の配布用キー(&K)  [必須]");
    layout->addWidget(keyLabel, 0, 0, 1, 2);
    edVupKey_ = new QLineEdit(this);
    edVupKey_->setObjectName(QStringLiteral("edVupKey"));
    keyLabel->setBuddy(edVupKey_);
    InstallEditKeys(edVupKey_);
    layout->addWidget(edVupKey_, 1, 0);
    btnGenerateKey_ = new QPushButton(U("自動生成(&G)"), this);
    btnGenerateKey_->setObjectName(QStringLiteral("btnGenerateKey"));
    layout->addWidget(btnGenerateKey_, 1, 1);
    layout->addWidget(WzdLabel(this, "TntLabel2", "※同じ辞書には同じキーを使用してください"), 2, 0, 1, 2);
    auto* request = NewLinkButton(this, "lbVupKeyRequest", "辞書バージョンアップ通知の登録 (要インターネット） [オプション]");
    layout->addWidget(request, 3, 0, 1, 2, Qt::AlignLeft);
    auto* versionLabel = WzdLabel(this, "TntLabel5", "バージョン番号(&V) [必須]：");
    layout->addWidget(versionLabel, 4, 0, 1, 2);
    edVersion_ = new QLineEdit(this);
    edVersion_->setObjectName(QStringLiteral("edVersion"));
    versionLabel->setBuddy(edVersion_);
    InstallEditKeys(edVersion_);
    layout->addWidget(edVersion_, 5, 0);
    layout->addWidget(WzdLabel(this, "TntLabel4", "※各項目の詳細な説明はヘルプを参照してください。"), 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    connect(edVupKey_, &QLineEdit::textChanged, this, [this](const QString& t) {
        Wzd()->UpgradeKey = WzdT(t);
        UpdateButtons();
        btnGenerateKey_->setEnabled(t.isEmpty());
    });
    connect(btnGenerateKey_, &QPushButton::clicked, this, [this] {
        Wzd()->GenerateUpgradeKey(WzdT(edVupKey_->text()).c_str());
        edVupKey_->setText(WzdQ(Wzd()->UpgradeKey));
    });
    connect(request, &QPushButton::clicked, this, [this] { OpenWebAddress(this, kVupRegisterUrl); });
    connect(edVersion_, &QLineEdit::textChanged, this, [this](const QString& t) {
        Wzd()->PackageVersion = WzdT(t);
        UpdateButtons();
    });
}

void TDicWzdDistSaveFrame::PageShown() {
    const __tnstrW key = Wzd()->UpgradeKey;
    edVupKey_->setText(WzdQ(key));
    btnGenerateKey_->setEnabled(key.IsEmpty());
    edVersion_->setText(WzdQ(Wzd()->GetVersionText()));
    edVupKey_->setFocus();
}

// --- page 19: the notes ------------------------------------------------------------

TDicWzdDistOptionFrame::TDicWzdDistOptionFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "以下はオプションです。 必要な場合は設定してください。"), 0, 0, 1, 2);
    auto* copyright = WzdLabel(this, "TntLabel7", "著作権表示(&C) [オプション]");
    layout->addWidget(copyright, 1, 0, 1, 2);
    edCopyright_ = new QLineEdit(this);
    edCopyright_->setObjectName(QStringLiteral("edCopyright"));
    copyright->setBuddy(edCopyright_);
    InstallEditKeys(edCopyright_);
    layout->addWidget(edCopyright_, 2, 0, 1, 2);
    auto* readme = WzdLabel(this, "TntLabel6", "辞書説明ファイル(&E) [オプション]");
    layout->addWidget(readme, 3, 0, 1, 2);
    cbReadMeFile_ = HistoryCombo(this, "cbReadMeFile", readme);
    layout->addWidget(cbReadMeFile_, 4, 0);
    auto* browse = new QPushButton(U("参照(&R)"), this);
    browse->setObjectName(QStringLiteral("btnBrowseReadMe"));
    layout->addWidget(browse, 4, 1);
    auto* url = WzdLabel(this, "TntLabel5", "辞書サイトの&URL [オプション]");
    layout->addWidget(url, 5, 0, 1, 2);
    cbDicUrl_ = HistoryCombo(this, "cbDicUrl", url);
    layout->addWidget(cbDicUrl_, 6, 0);
    lbUrlTest_ = NewLinkButton(this, "lbUrlTest", "リンク確認テスト");
    layout->addWidget(lbUrlTest_, 6, 1);
    layout->addWidget(WzdLabel(this, "TntLabel4", "※各項目の詳細な説明はヘルプを参照してください。"), 7, 0, 1, 2);
    layout->setRowStretch(8, 1);
    connect(edCopyright_, &QLineEdit::textChanged, this, [this](const QString& t) { Wzd()->RightsNotice = WzdT(t); });
    connect(cbReadMeFile_, &QComboBox::editTextChanged, this, [this](const QString& t) { Wzd()->SetReadMeFile(WzdT(t).c_str()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), cbReadMeFile_->currentText(),
                                                            U("テキストファイル(*.txt,*.rtf) (*.txt *.rtf)"));
        if (!chosen.isEmpty()) cbReadMeFile_->setEditText(chosen);
    });
    connect(cbDicUrl_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        Wzd()->DicUrl = WzdT(t);
        lbUrlTest_->setVisible(!t.isEmpty());
    });
    connect(lbUrlTest_, &QPushButton::clicked, this, [this] { OpenWebAddress(this, WzdT(cbDicUrl_->currentText()).c_str()); });
}

void TDicWzdDistOptionFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    const __tnstrW readme = m->ReadMeFile, url = m->DicUrl;
    edCopyright_->setText(WzdQ(m->RightsNotice));
    LoadComboHistory(cbReadMeFile_, u"ReadMeName");
    LoadComboHistory(cbDicUrl_, u"DicUrl");
    // The package's own values win over the newest names of the histories.
    cbReadMeFile_->setEditText(WzdQ(readme));
    m->SetReadMeFile(readme.c_str());
    cbDicUrl_->setEditText(WzdQ(url));
    m->DicUrl = url;
    lbUrlTest_->setVisible(!url.IsEmpty());
}

void TDicWzdDistOptionFrame::PageHidden() {
    SaveComboHistory(cbReadMeFile_, u"ReadMeName");
    SaveComboHistory(cbDicUrl_, u"DicUrl");
}

// --- page 20: the fonts --------------------------------------------------------------

TDicWzdDistFontFrame::TDicWzdDistFontFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "フォントの設定"), 0, 0, 1, 4);
    for (int r = 0; r < 5; ++r) {
        const FontRow& row = kFontRows[r];
        layout->addWidget(new QLabel(U(row.label), this), r + 1, 0);
        boxes_[r] = new QComboBox(this);
        boxes_[r]->setObjectName(QString::fromLatin1(row.box));
        boxes_[r]->addItems({U("設定しない"), U("フォント名のみ指定"), U("フォント名＋サイズの指定")});
        layout->addWidget(boxes_[r], r + 1, 1);
        names_[r] = WzdLabel(this, row.name, "");
        sizes_[r] = WzdLabel(this, row.size, "");
        layout->addWidget(names_[r], r + 1, 2);
        layout->addWidget(sizes_[r], r + 1, 3);
        connect(boxes_[r], &QComboBox::currentIndexChanged, this, [this, r] { RowChanged(r); });
    }
    layout->setRowStretch(6, 1);
}

void TDicWzdDistFontFrame::RowChanged(int row) {
    const int kind = boxes_[row]->currentIndex();
    names_[row]->setVisible(kind >= 1);
    sizes_[row]->setVisible(kind == 2);
    if (kind < 1) return;
    DicGroup group;
    DicNames dics;
    if (AppGroups().Read(Wzd()->GroupIndex, group, dics, false) == 0) {
        DebugTrace("dicgrp.Read error");
        return;
    }
    int uniq = 0;
    std::unique_ptr<TRegKey> key(OpenGroupKey(group.name.c_str(), &uniq));
    if (!key) {
        DebugTrace("CreateGroupSection error");
        return;
    }
    std::unique_ptr<TRegKey> common;
    TRegKey* source = key.get();
    if (!(uniq & 1)) {
        common.reset(AppProfile().CreateKey(u"Common"));
        source = common.get();
        if (!source) {
            DebugTrace("SetSection error");
            return;
        }
    }
    const int item = TDicAutoConfigCommon::kFontItems[row];
    names_[row]->setText(WzdQ(source->ReadString(FontValueName(u"FontName", item).c_str(), u"")));
    const int height = source->ReadInteger(FontValueName(u"FontHeight", item).c_str(), 0);
    sizes_[row]->setText(WzdQ(PointsText(PixelsToPoints10(height, logicalDpiY()))));
}

void TDicWzdDistFontFrame::PageShown() {
    for (int r = 0; r < 5; ++r) {
        QSignalBlocker quiet(boxes_[r]);
        boxes_[r]->setCurrentIndex(Wzd()->FontModes[r] >= 0 && Wzd()->FontModes[r] <= 2 ? Wzd()->FontModes[r] : 0);
    }
    for (int r = 0; r < 5; ++r) RowChanged(r);
    boxes_[0]->setFocus();
}

void TDicWzdDistFontFrame::PageHidden() {
    for (int r = 0; r < 5; ++r) Wzd()->FontModes[r] = boxes_[r]->currentIndex();
}

// --- page 21: the added files ----------------------------------------------------------

TDicWzdDistLangProcFrame::TDicWzdDistLangProcFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QGridLayout(this);
    auto* label = WzdLabel(this, "TntLabel1", "追加モジュール(&M) [オプション]");
    layout->addWidget(label, 0, 0, 1, 2);
    lbFileList_ = new QListWidget(this);
    lbFileList_->setObjectName(QStringLiteral("lbFileList"));
    label->setBuddy(lbFileList_);
    layout->addWidget(lbFileList_, 1, 0, 2, 1);
    auto* add = new QPushButton(U("追加(&A)..."), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    btnRemove_ = new QPushButton(U("削除(&R)"), this);
    btnRemove_->setObjectName(QStringLiteral("btnRemove"));
    layout->addWidget(add, 1, 1);
    layout->addWidget(btnRemove_, 2, 1, Qt::AlignTop);
    auto* memo = Memo(this, "言語プロセッサ関連の追加モジュールを指定します。\n\n必要な場合のみ追加してください。\n\n"
                            "言語プロセッサの詳細はヘルプをご覧ください。");
    memo->setBackgroundRole(QPalette::Window);
    layout->addWidget(memo, 3, 0, 1, 2);
    connect(lbFileList_, &QListWidget::itemSelectionChanged, this,
            [this] { btnRemove_->setEnabled(!lbFileList_->selectedItems().isEmpty()); });
    connect(add, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.*"));
        if (!chosen.isEmpty()) lbFileList_->addItem(chosen);
    });
    connect(btnRemove_, &QPushButton::clicked, this, [this] {
        for (QListWidgetItem* item : lbFileList_->selectedItems()) delete item;
        btnRemove_->setEnabled(!lbFileList_->selectedItems().isEmpty());
    });
}

void TDicWzdDistLangProcFrame::PageShown() {
    ListBoxFromArray(lbFileList_, Wzd()->UserAddFiles);
    btnRemove_->setEnabled(!lbFileList_->selectedItems().isEmpty());
}

void TDicWzdDistLangProcFrame::PageHidden() { ArrayFromListBox(Wzd()->UserAddFiles, lbFileList_); }

// --- page 22: how each dictionary travels ------------------------------------------------

TDicWzdDistConfirmFrame::TDicWzdDistConfirmFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "次の設定で保存します"));
    auto* label = WzdLabel(this, "TntLabel2", "辞書ファイル一覧(&L)");
    layout->addWidget(label);
    lbDicList_ = new QListWidget(this);
    lbDicList_->setObjectName(QStringLiteral("lbDicList"));
    label->setBuddy(lbDicList_);
    layout->addWidget(lbDicList_, 1);
    rgCreateBox_ = new QGroupBox(this);
    rgCreateBox_->setObjectName(QStringLiteral("rgCreate"));
    auto* items = new QVBoxLayout(rgCreateBox_);
    rgCreate_ = new QButtonGroup(this);
    const char* captions[] = {"&1 上書きインストール", "&2 空の辞書を作成（存在しない場合）"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(U(captions[i]), rgCreateBox_);
        b->setObjectName(QStringLiteral("rgCreate%1").arg(i));
        rgCreate_->addButton(b, i);
        items->addWidget(b);
    }
    layout->addWidget(rgCreateBox_);
    auto* ini = new QPushButton(U("辞書設定ファイルの確認・編集(&I)"), this);
    ini->setObjectName(QStringLiteral("btnShowIniFile"));
    layout->addWidget(ini, 0, Qt::AlignLeft);
    layout->addWidget(WzdLabel(this, "lbMessage", "次へボタンを押すと配布用ファイルを作成します"));
    layout->addWidget(WzdLabel(this, "lbSize", ""));
    connect(lbDicList_, &QListWidget::itemSelectionChanged, this, &TDicWzdDistConfirmFrame::DicClicked);
    connect(rgCreate_, &QButtonGroup::idClicked, this, [this] { StoreChoice(); });
    connect(ini, &QPushButton::clicked, this, [this] {
        if (TDicAutoConfigBuilder* b = Wzd()->Builder()) SafeOpenFile(this, b->configPath.c_str());
    });
}

void TDicWzdDistConfirmFrame::StoreChoice() {
    if (shown_ >= 0) Wzd()->SetCreateFlag(shown_, rgCreate_->checkedId() == 1 ? 1 : 0);
}

void TDicWzdDistConfirmFrame::DicClicked() {
    StoreChoice();
    const QList<QListWidgetItem*> sel = lbDicList_->selectedItems();
    shown_ = sel.isEmpty() ? -1 : lbDicList_->row(sel.first());
    rgCreateBox_->setVisible(shown_ >= 0);
    if (shown_ >= 0) rgCreate_->button(Wzd()->GetCreateFlag(shown_) ? 1 : 0)->setChecked(true);
}

void TDicWzdDistConfirmFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    m->NewBuilder();
    TDicAutoConfigBuilder* b = m->Builder();
    if (!b) {
        EnableNext(false);
        return;
    }
    m->PrepareBuild();
    QSignalBlocker quiet(lbDicList_);
    lbDicList_->clear();
    for (int i = 0; i < b->dicNames.Count(); ++i) lbDicList_->addItem(WzdQ(ConfigFileNamePart(b->dicNames.Text(i))));
    shown_ = -1;
    if (lbDicList_->count() > 0) lbDicList_->item(0)->setSelected(true);
    quiet.unblock();
    DicClicked();
}

void TDicWzdDistConfirmFrame::PageHidden() { StoreChoice(); }

// --- page 23: the package ---------------------------------------------------------------

TDicWzdDistFinishFrame::TDicWzdDistFinishFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbMessage_ = WzdLabel(this, "lbMessage", "");
    lbMessage_->setAlignment(Qt::AlignCenter);
    lbMessage_->setWordWrap(true);
    layout->addWidget(lbMessage_);
    lbFileName_ = WzdLabel(this, "lbFileName", "");
    lbFileName_->setAlignment(Qt::AlignCenter);
    lbFileName_->hide();
    layout->addWidget(lbFileName_);
    lbSuccessMessage_ = WzdLabel(this, "lbSuccessMessage", "配布する前に必ず動作テストを行ってください。");
    lbSuccessMessage_->hide();
    layout->addWidget(lbSuccessMessage_);
    auto* folder = new QPushButton(U("QNIファイルのフォルダを開く(&S)"), this);
    folder->setObjectName(QStringLiteral("btnShowFolder"));
    layout->addWidget(folder, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(folder, &QPushButton::clicked, this, [this] {
        const __tnstrW dir = GetFolderPart(Wzd()->QniFile.c_str());
        if (!dir.IsEmpty()) SafeOpenFile(this, dir.c_str());
    });
}

void TDicWzdDistFinishFrame::PageShown() {
    if (!Wzd()->Builder()) return;
    WaitCursor(true);
    lbMessage_->setText(QString::fromStdU16String(GetResText(0x10000157)));
    lbFileName_->hide();
    lbSuccessMessage_->hide();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool ok = Wzd()->RunBuild();
    WaitCursor(false);
    lbSuccessMessage_->setVisible(ok);
}

void TDicWzdDistFinishFrame::SetResultText(const QString& text) { lbMessage_->setText(text); }

void TDicWzdDistFinishFrame::SetResultDetail(const QString& text) {
    lbFileName_->setText(text);
    lbFileName_->show();
}

void AddBuildPages(TWzdBaseDialog* dialog) {
    QWidget* body = dialog->Body();
    dialog->AddPage(new TDicWzdDistQNIFrame(body), 16);
    dialog->AddPage(new TDicWzdDistSelGroupFrame(body), 17);
    dialog->AddPage(new TDicWzdDistSaveFrame(body), 18);
    dialog->AddPage(new TDicWzdDistOptionFrame(body), 19);
    dialog->AddPage(new TDicWzdDistFontFrame(body), 20);
    dialog->AddPage(new TDicWzdDistLangProcFrame(body), 21);
    dialog->AddPage(new TDicWzdDistConfirmFrame(body), 22);
    dialog->AddPage(new TDicWzdDistFinishFrame(body), 23);
}
