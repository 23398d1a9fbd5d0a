#include "wizards/ui/dic_wzd_add_pages.h"
#include "wizards/ui/wzd_widgets.h"

#include <functional>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/window_helpers.h"
#include "groups/dic_group.h"
#include "groups/ui/dic_info_reader.h"
#include "groups/ui/dic_select_group_frame.h"
#include "langproc/langproc_man.h"
#include "wizards/server_list.h"
#include "wizards/ui/search_server_dialog.h"
#include "wordlist/squ_key_command.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }


QLineEdit* Edit(QWidget* parent, const char* name, QLabel* buddy) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (buddy) buddy->setBuddy(e);
    InstallEditKeys(e);
    return e;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QRadioButton(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The focus request that runs after the click that asked for it.
void FocusLater(QWidget* w) {
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// The language of a dictionary file's header, -1 when it cannot be read.
int HeaderLanguage(const __tnstrW& path) {
    Qarn* q = FindOrNewQarn(path.c_str());
    if (!q) return -1;
    const DicHeader* header = q->GetHeader(path.c_str(), nullptr);
    const int language = header ? static_cast<int>(header->LangProcId()) : -1;
    q->Release();
    return language;
}

class AddGroupReader : public TDicInfoReadThread {
public:
    AddGroupReader(std::shared_ptr<TAddGroupToken> token, int group) : token_(std::move(token)), group_(group) {}

protected:
    void InfoReady() override { token_->Deliver(group_, valid ? static_cast<int>(language) : -1); }

private:
    std::shared_ptr<TAddGroupToken> token_;
    int group_;
};

class SelectNotify : public TDicSelectGroupNotify {
public:
    explicit SelectNotify(std::function<void(int)> changed) : changed_(std::move(changed)) {}
    void Changed(int newIndex, int) override { changed_(newIndex); }

private:
    std::function<void(int)> changed_;
};

}  // namespace

// --- page 10: new or existing ------------------------------------------------

TDicWzdAddMenuFrame::TDicWzdAddMenuFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "追加したい辞書を選択してください。"));
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("rgType"));
    auto* items = new QVBoxLayout(box);
    rgType_ = new QButtonGroup(this);
    const char* captions[] = {"&1 新しい空の辞書の作成", "&2 すでにある辞書の追加"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(U(captions[i]), box);
        b->setObjectName(QStringLiteral("rgTypeItem%1").arg(i));
        rgType_->addButton(b, i);
        items->addWidget(b);
    }
    layout->addWidget(box);
    lbFileName_ = WzdLabel(this, "lbFileName", "辞書ファイル名(&F)");
    layout->addWidget(lbFileName_);
    auto* row = new QHBoxLayout;
    edFileName_ = Edit(this, "edFileName", lbFileName_);
    row->addWidget(edFileName_, 1);
    btnBrowse_ = new QPushButton(U("参照(&R)..."), this);
    btnBrowse_->setObjectName(QStringLiteral("btnBrowse"));
    row->addWidget(btnBrowse_);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(rgType_, &QButtonGroup::idClicked, this, &TDicWzdAddMenuFrame::TypeChosen);
    connect(edFileName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Wzd()->DicFileName = WzdT(text);
        UpdateButtons();
    });
    connect(btnBrowse_, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), edFileName_->text());
        if (!chosen.isEmpty()) edFileName_->setText(chosen);
    });
}

void TDicWzdAddMenuFrame::TypeChosen(int item) {
    const bool existing = item == 1;
    lbFileName_->setVisible(existing);
    edFileName_->setVisible(existing);
    btnBrowse_->setVisible(existing);
    Wzd()->AddExisting = existing;
    UpdateButtons();
    if (existing) FocusLater(edFileName_);
}

void TDicWzdAddMenuFrame::PageShown() {
    edFileName_->setText(WzdQ(Wzd()->DicFileName));
    const int item = Wzd()->AddExisting ? 1 : 0;
    rgType_->button(item)->setChecked(true);
    TypeChosen(item);
}

void TDicWzdAddMenuFrame::PageHidden() {
    TDicWzdModel* m = Wzd();
    m->DicLanguage = -1;
    __tnstrW path = m->DicFileName;
    if (!FileExists(path.c_str())) {
        __tnstrW resolved;
        if (!ResolveDictionaryPath(path.c_str(), &resolved)) return;
        path = resolved;
    }
    m->DicLanguage = HeaderLanguage(path);
}

// --- page 11: the kind of the new dictionary ---------------------------------

TDicWzdAddNewTypeFrame::TDicWzdAddNewTypeFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "作成する辞書の種類を指定してください。"));
    rgType1_ = Radio(this, "rgType1", "&1 通常の辞書");
    rgType2_ = Radio(this, "rgType2", "&2 ネット共有辞書");
    layout->addWidget(rgType1_);
    layout->addWidget(rgType2_);
    pnlSkylex_ = new QWidget(this);
    pnlSkylex_->setObjectName(QStringLiteral("pnlSkylex"));
    auto* row = new QHBoxLayout(pnlSkylex_);
    auto* label = WzdLabel(pnlSkylex_, "lbURL", "&URL:");
    row->addWidget(label);
    edURL_ = Edit(pnlSkylex_, "edURL", label);
    row->addWidget(edURL_, 1);
    auto* search = new QPushButton(U("検索(&S)..."), pnlSkylex_);
    search->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(search);
    layout->addWidget(pnlSkylex_);
    layout->addStretch(1);
    connect(rgType1_, &QRadioButton::clicked, this, [this] { SelectKind(0); });
    connect(rgType2_, &QRadioButton::clicked, this, [this] { SelectKind(1); });
    connect(edURL_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Wzd()->InetUrl = WzdT(text);
        UpdateButtons();
    });
    connect(search, &QPushButton::clicked, this, [this] {
        __tnstrW address;
        if (TSearchServer::Execute(this, RootServerUrl().c_str(), address)) edURL_->setText(WzdQ(address));
    });
}

void TDicWzdAddNewTypeFrame::SelectKind(int kind) {
    rgType1_->setChecked(kind == 0);
    rgType2_->setChecked(kind == 1);
    pnlSkylex_->setVisible(kind == 1);
    if (kind == 1) edURL_->setFocus();
    Wzd()->NewDicKind = kind;
    UpdateButtons();
}

void TDicWzdAddNewTypeFrame::PageShown() {
    edURL_->setText(WzdQ(Wzd()->InetUrl));
    SelectKind(Wzd()->NewDicKind);
}

// --- page 12: the new dictionary's name and language --------------------------

TDicWzdAddNewNameFrame::TDicWzdAddNewNameFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "必要であれば作成する辞書ファイル名を変更してください"));
    auto* name = WzdLabel(this, "lbDicFileName", "辞書ファイル名(&D):");
    layout->addWidget(name);
    edDicFileName_ = Edit(this, "edDicFileName", name);
    layout->addWidget(edDicFileName_);
    layout->addWidget(WzdLabel(this, "TntLabel2", "※参考：デフォルトの辞書作成場所"));
    edDicPath_ = new QLineEdit(this);
    edDicPath_->setObjectName(QStringLiteral("edDicPath"));
    edDicPath_->setReadOnly(true);
    edDicPath_->setFrame(false);
    edDicPath_->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(edDicPath_);
    auto* lang = WzdLabel(this, "lbLangProc", "辞書言語(&L)：");
    layout->addWidget(lang);
    cbLangProc_ = new QComboBox(this);
    cbLangProc_->setObjectName(QStringLiteral("cbLangProc"));
    lang->setBuddy(cbLangProc_);
    layout->addWidget(cbLangProc_);
    layout->addStretch(1);
    connect(edDicFileName_, &QLineEdit::textChanged, this, [this](const QString& text) { Wzd()->DicFileName = WzdT(text); });
}

void TDicWzdAddNewNameFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    if (m->DicFileName.IsEmpty()) m->DicFileName = m->DefaultDicFileName();
    edDicFileName_->setText(WzdQ(m->DicFileName));
    edDicFileName_->setFocus();
    edDicPath_->setText(WzdQ(m->GetDicFolder()));
    cbLangProc_->clear();
    TLangProcMan& procs = LangProcMan();
    for (int i = 0;; ++i) {
        const __tnstrW proc = procs.GetName(i);
        if (proc.IsEmpty()) break;
        cbLangProc_->addItem(WzdQ(proc));
    }
    const int index = m->DicLanguage >= 0 ? procs.IndexOfId(static_cast<uint32_t>(m->DicLanguage)) : -1;
    cbLangProc_->setCurrentIndex(index >= 0 && index < cbLangProc_->count() ? index : 0);
}

void TDicWzdAddNewNameFrame::PageHidden() {
    if (cbLangProc_->count() > 0)
        Wzd()->DicLanguage = static_cast<int>(LangProcMan().GetId(cbLangProc_->currentIndex()));
}

// Escape while the language list is open belongs to the list.
bool TDicWzdAddNewNameFrame::EscapeKey(int) {
    if (!cbLangProc_->view()->isVisible()) return false;
    cbLangProc_->hidePopup();
    return true;
}

// --- page 13: the note before the work ---------------------------------------

TDicWzdAddOptionFrame::TDicWzdAddOptionFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "次へボタンを押すと設定を行います。"));
    layout->addStretch(1);
}

// --- page 14: the group -------------------------------------------------------

void TAddGroupToken::Revoke() {
    std::lock_guard<std::mutex> hold(lock);
    page = nullptr;
}

void TAddGroupToken::Deliver(int group, int language) {
    std::lock_guard<std::mutex> hold(lock);
    TDicWzdAddGroupFrame* target = page;
    if (!target) return;
    QMetaObject::invokeMethod(target, [target, group, language] { target->LanguageRead(group, language); },
                              Qt::QueuedConnection);
}

TDicWzdAddGroupFrame::TDicWzdAddGroupFrame(QWidget* parent)
    : TDicWzdInstallFrame(parent), token_(std::make_shared<TAddGroupToken>()) {
    token_->page = this;
    auto* layout = new QVBoxLayout(this);
    rgAddMode_ = Radio(this, "rgAddMode", "&1 すでにある辞書グループへ辞書を登録する");
    layout->addWidget(rgAddMode_);
    pnlGroupList_ = new QWidget(this);
    pnlGroupList_->setObjectName(QStringLiteral("pnlGroupList"));
    auto* list = new QVBoxLayout(pnlGroupList_);
    frmDicSelectGroup_ = new TDicSelectGroupFrame(pnlGroupList_);
    frmDicSelectGroup_->setObjectName(QStringLiteral("frmDicSelectGroup"));
    list->addWidget(frmDicSelectGroup_);
    lbMessage_ = new QLabel(pnlGroupList_);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    QFont bold = lbMessage_->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    lbMessage_->setFont(bold);
    lbMessage_->setWordWrap(true);
    list->addWidget(lbMessage_);
    layout->addWidget(pnlGroupList_, 1);
    rgNewMode_ = Radio(this, "rgNewMode", "&2 新しい辞書グループへ辞書を登録する");
    layout->addWidget(rgNewMode_);
    pnlNewGroup_ = new QWidget(this);
    pnlNewGroup_->setObjectName(QStringLiteral("pnlNewGroup"));
    auto* row = new QHBoxLayout(pnlNewGroup_);
    auto* label = WzdLabel(pnlNewGroup_, "lbGroupName", "辞書グループ名(&G):");
    row->addWidget(label);
    edGroupName_ = Edit(pnlNewGroup_, "edGroupName", label);
    row->addWidget(edGroupName_, 1);
    layout->addWidget(pnlNewGroup_);
    layout->addStretch(1);
    connect(rgAddMode_, &QRadioButton::clicked, this, &TDicWzdAddGroupFrame::ModeClicked);
    connect(rgNewMode_, &QRadioButton::clicked, this, &TDicWzdAddGroupFrame::ModeClicked);
    connect(edGroupName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Wzd()->NewGroupName = WzdT(text);
        UpdateButtons();
    });
    frmDicSelectGroup_->SetNotify(new SelectNotify([this](int index) {
        if (index < 0) return;
        Wzd()->AddGroupIndex = index;
        RefreshWarning();
    }));
}

TDicWzdAddGroupFrame::~TDicWzdAddGroupFrame() { token_->Revoke(); }

void TDicWzdAddGroupFrame::PageShown() {
    TDicWzdModel* m = Wzd();
    frmDicSelectGroup_->initialIndex = m->AddGroupIndex;
    frmDicSelectGroup_->RefreshList();
    if (frmDicSelectGroup_->lvGroupList->topLevelItemCount() > 0) {
        if (m->AddGroupIndex >= 0) frmDicSelectGroup_->SelectIndex(m->AddGroupIndex);
        m->AddGroupIndex = frmDicSelectGroup_->GetSelIndex();
        rgAddMode_->setEnabled(true);
        SetMode(m->AddToGroup);
    } else {
        rgAddMode_->setEnabled(false);
        SetMode(false);
    }
    edGroupName_->setText(WzdQ(m->NewGroupName));
}

void TDicWzdAddGroupFrame::SetMode(bool existing) {
    rgAddMode_->setChecked(existing);
    rgNewMode_->setChecked(!existing);
    ModeClicked();
}

void TDicWzdAddGroupFrame::ModeClicked() {
    TDicWzdModel* m = Wzd();
    m->AddToGroup = rgAddMode_->isChecked();
    pnlGroupList_->setVisible(m->AddToGroup);
    pnlNewGroup_->setVisible(!m->AddToGroup);
    if (m->AddToGroup)
        frmDicSelectGroup_->lvGroupList->setFocus();
    else
        FocusLater(edGroupName_);
    UpdateButtons();
    RefreshWarning();
}

void TDicWzdAddGroupFrame::RefreshWarning() {
    TDicWzdModel* m = Wzd();
    m->GroupLanguage = -1;
    const int sel = frmDicSelectGroup_->GetSelIndex();
    if (!m->AddToGroup || sel < 0) {
        lbMessage_->clear();
        return;
    }
    auto it = languages_.find(sel);
    if (it == languages_.end()) {
        languages_[sel] = StartReader(sel);
        lbMessage_->clear();
        return;
    }
    m->GroupLanguage = it->second;
    const bool differs = m->DicLanguage >= 0 && m->GroupLanguage >= 0 && m->DicLanguage != m->GroupLanguage;
    if (differs)
        lbMessage_->setText(QString::fromStdU16String(GetResText(0x10000182)));
    else
        lbMessage_->clear();
}

int TDicWzdAddGroupFrame::StartReader(int group) {
    DicGroup g;
    DicNames names;
    if (AppGroups().Read(group, g, names, false) == 0 || names.Count() == 0) return -1;
    auto reader = std::make_unique<AddGroupReader>(token_, group);
    reader->SetFile(names[0]->FullPath().c_str(), group);
    TDicInfoReadThread* raw = reader.get();
    raw->Resume(std::move(reader));
    return -2;
}

void TDicWzdAddGroupFrame::LanguageRead(int group, int language) {
    languages_[group] = language;
    if (group != Wzd()->AddGroupIndex) return;
    Wzd()->GroupLanguage = language;
    RefreshWarning();
}

// --- page 15: the work ----------------------------------------------------------

TDicWzdAddFinishFrame::TDicWzdAddFinishFrame(QWidget* parent) : TDicWzdInstallFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbMessage_ = WzdLabel(this, "lbMessage", "");
    lbMessage_->setAlignment(Qt::AlignCenter);
    lbMessage_->setFixedWidth(400);
    lbMessage_->setWordWrap(true);
    layout->addWidget(lbMessage_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void TDicWzdAddFinishFrame::PageShown() {
    WaitCursor(true);
    Wzd()->RunAdd();
    WaitCursor(false);
}

void TDicWzdAddFinishFrame::SetResultText(const QString& text) { lbMessage_->setText(text); }

void AddAddPages(TWzdBaseDialog* dialog) {
    QWidget* body = dialog->Body();
    dialog->AddPage(new TDicWzdAddMenuFrame(body), 10);
    dialog->AddPage(new TDicWzdAddNewTypeFrame(body), 11);
    dialog->AddPage(new TDicWzdAddNewNameFrame(body), 12);
    dialog->AddPage(new TDicWzdAddOptionFrame(body), 13);
    dialog->AddPage(new TDicWzdAddGroupFrame(body), 14);
    dialog->AddPage(new TDicWzdAddFinishFrame(body), 15);
}
