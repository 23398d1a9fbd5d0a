#include "wizards/ui/w32_wzd_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "foundation/path_utils.h"
#include "wizards/ui/wzd_widgets.h"

namespace {

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* m = new QPlainTextEdit(text, parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    return m;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void CheckAll(QListWidget* list, bool on) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::vector<bool> Checks(QListWidget* list) {
    std::vector<bool> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->checkState() == Qt::Checked);
    return out;
}

}  // namespace

TW32WzdMainFrame::TW32WzdMainFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "旧バージョンのQarn - Qarn for Win32 - があります。"));
    layout->addWidget(WzdLabel(this, "TntLabel2", "Qarn for Win32から環境設定を移行したいものを選択してください。"));
    const char* names[4] = {"cbDicGroup", "cbLabeling", "cbUserTemp", "cbOther"};
    const char* captions[4] = {"辞書グループ設定(&G)", "ラベリング(&L)", "ユーザー定義テンプレートファイル(&T)",
                               "上記以外のすべての設定(&O)"};
    const uint32_t bits[4] = {W32_GROUPS, W32_LABELS, W32_TEMPLATES, W32_OTHER};
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        boxes_[i]->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(boxes_[i]);
        const uint32_t bit = bits[i];
        connect(boxes_[i], &QCheckBox::toggled, this, [this, bit](bool on) {
            if (on) Wzd()->Categories |= bit;
            else Wzd()->Categories &= ~bit;
        });
    }
    layout->addWidget(Memo(this, "TntMemo1",
                           QString::fromUtf8("- 移行処理を行っても、旧バージョンは継続して利用できます。\n\n"
                                             "- すでに設定されている内容は上書きされるのでご注意下さい")));
    lbNotice_ = WzdLabel(this, "lbNotice", "※移行後、Qarnの再起動が必要になります。");
    QFont bold = lbNotice_->font();
    bold.setBold(true);
    lbNotice_->setFont(bold);
    layout->addWidget(lbNotice_);
    lbNotice2_ = WzdLabel(this, "lbNotice2", "※\"Tools - 旧バージョンからの移行\"でも行えます");
    lbNotice2_->hide();
    layout->addWidget(lbNotice2_);
}

void TW32WzdMainFrame::SetStartupMode() {
    for (QCheckBox* b : boxes_) b->setChecked(true);
    lbNotice_->hide();
    lbNotice2_->show();
}

TW32WzdDicGroupFrame::TW32WzdDicGroupFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "移行したい辞書グループをチェックしてください。"));
    layout->addWidget(WzdLabel(this, "TntLabel3", "辞書グループ一覧(&L):"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbGroupList"));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* all = Button(this, "btnAll", "すべて選択(&A)");
    QPushButton* none = Button(this, "btnUnselectAll", "選択解除(&U)");
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(WzdLabel(this, "TntLabel2", "※辞書グループを使用するときに辞書の変換を行います。"));
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(list_, true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(list_, false); });
}

void TW32WzdDicGroupFrame::PageShown() {
    list_->clear();
    for (const auto& group : Wzd()->Migration.OldGroups) {
        auto* item = new QListWidgetItem(WzdQ(group->name), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    list_->setFocus();
}

void TW32WzdDicGroupFrame::PageHidden() {
    std::vector<bool> checks = Checks(list_);
    checks.resize(Wzd()->Migration.OldGroups.size(), false);
    Wzd()->Migration.GroupSel = checks;
}

TW32WzdUserTempFrame::TW32WzdUserTempFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "移行したいユーザー定義テンプレートをチェックしてください"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbTemplates"));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* all = Button(this, "btnSelectAll", "すべて選択する(&A)");
    QPushButton* show = Button(this, "btnShow", "ファイルの表示(&S)");
    buttons->addWidget(all);
    buttons->addWidget(show);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(WzdLabel(this, "TntLabel2", "※これは詳細設定検索で使用されるものです。"));
    layout->addWidget(WzdLabel(this, "TntLabel3", "変更されていない場合はそのまま次へ進んでください。"));
    layout->addWidget(WzdLabel(this, "TntLabel4", "詳細はヘルプをご覧ください。"));
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(list_, true); });
    connect(show, &QPushButton::clicked, this, &TW32WzdUserTempFrame::btnShowClick);
    // lbTemplatesClickCheck: a toggled box moves the selection on, or back
    // with Shift (not above the first entry).
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        const bool back = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        const int next = back ? std::max(0, row - 1) : std::min(list_->count() - 1, row + 1);
        list_->setCurrentRow(next);
    });
}

void TW32WzdUserTempFrame::PageShown() {
    if (list_->count() == 0) {
        TW32Migration& m = Wzd()->Migration;
        m.BuildTemplateList();
        QSignalBlocker quiet(list_);
        for (int i = 0; i < m.TemplateTitles.Count(); ++i) {
            const char16_t* title = m.TemplateTitles.Text(i);
            const char16_t* shown = title[0] ? title : (i < m.TemplateFiles.Count() ? m.TemplateFiles.Text(i) : u"");
            auto* item = new QListWidgetItem(QString::fromStdU16String(shown), list_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    list_->setFocus();
}

void TW32WzdUserTempFrame::PageHidden() {
    std::vector<bool> checks = Checks(list_);
    checks.resize(static_cast<size_t>(Wzd()->Migration.TemplateTitles.Count()), false);
    Wzd()->Migration.TemplateSel = checks;
}

void TW32WzdUserTempFrame::btnShowClick() {
    const int row = list_->currentRow();
    if (row < 0) return;
    const __tnstrW path = Wzd()->Migration.GetOldTemplatePath(row);
    if (!path.IsEmpty() && FileExists(path.c_str())) SafeOpenFile(this, path.c_str());
    else Model->Inform(0x100001A0);
}

TW32WzdConfirmFrame::TW32WzdConfirmFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbMessage_ = WzdLabel(this, "lbMessage", "");
    lbMessage_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbMessage_);
    edDesc_ = Memo(this, "edDesc");
    layout->addWidget(edDesc_, 1);
}

void TW32WzdConfirmFrame::PageShown() {
    edDesc_->setPlainText(WzdQ(static_cast<TW32WzdModel*>(Model)->MakeConfirmText()));
}

void TW32WzdConfirmFrame::SetResultText(const QString& text) { lbMessage_->setText(text); }

TW32WzdFinishFrame::TW32WzdFinishFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* message = WzdLabel(this, "lbMessage", "");
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    edMessage_ = Memo(this, "edMessage");
    layout->addWidget(edMessage_, 1);
    auto* diff = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromUtf8("Qarn for Win32との違いを見る")), this);
    diff->setObjectName(QStringLiteral("lbWin32Diff"));
    connect(diff, &QLabel::linkActivated, this, [this] { ShowHelpTopic(this, 16); });
    layout->addWidget(diff);
}

void TW32WzdFinishFrame::PageShown() { static_cast<TW32WzdModel*>(Model)->Execute(); }

void TW32WzdFinishFrame::SetResultText(const QString& text) { edMessage_->setPlainText(text); }

TW32WzdDialog::TW32WzdDialog(QWidget* owner, RegistryStore* store)
    : TWzdBaseDialog(owner, std::make_unique<TW32WzdModel>(nullptr, store)) {
    setObjectName(QStringLiteral("W32WzdDialog"));
    setWindowTitle(QString::fromUtf8("旧バージョンからの環境設定の移行"));
    QWidget* body = Body();
    AddPage(new TW32WzdMainFrame(body), 0);
    AddPage(new TW32WzdDicGroupFrame(body), 1);
    AddPage(new TW32WzdUserTempFrame(body), 2);
    AddPage(new TW32WzdConfirmFrame(body), 3);
    AddPage(new TW32WzdFinishFrame(body), 4);
}

bool ExecW32Wizard(QWidget* owner, bool startup, RegistryStore* store) {
    TW32WzdDialog dialog(owner, store);
    if (startup) static_cast<TW32WzdMainFrame*>(dialog.Frame(0))->SetStartupMode();
    dialog.exec();
    return dialog.Wzd()->Migrated;
}
