/*
 * Builds the options dialog from a table of pages, moves the user between them and decides when
 * their values are written. The tree nodes, the stacked sheets and the page list all follow the
 * table's order, so one index addresses all three. The start page, Ctrl+Tab and a refused check
 * all go through SelectPage, whose selection signal lands in tvSelectChange, where the old page is
 * deactivated and the new one activated. OK and Cancel both end in done, where ApplyAll can keep
 * the dialog open.
 */
#include "options/ui/setting_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

#include "desktop/help.h"
#include "foundation/seams.h"
#include "foundation/ui/form_position.h"
#include "options/ui/config_dummy_frame.h"
#include "options/ui/env_frames.h"
#include "options/ui/font_frame.h"
#include "options/ui/history_frames.h"
#include "options/ui/search_frames.h"
#include "options/ui/shortcut_frame.h"
#include "options/ui/up_down.h"
#include "options/ui/view_item_frame.h"
#include "settings/qn_profile.h"

namespace {

// Outlives the dialog objects; the profile is read only while this is negative.
int g_initialSelection = -1;

// The function-local static is constructed at first use, so a maker may be set during static
// initialization of another file.
std::map<int, TSettingDialog::PageMaker>& PageMakers() {
    static std::map<int, TSettingDialog::PageMaker> makers;
    return makers;
}

// `parent` must name an earlier row, because the constructor looks it up in nodes_ while the list
// is still growing. `tag` is copied to the page and tells apart the six rows that share
// TConfigFontFrame.
struct PageEntry {
    const char16_t* text;
    int parent;  // page index of the parent node, -1 for a top node
    int tag;
    TConfigDummyFrame* (*make)(QWidget* sheet);
};

// Gives every page class a function of one signature, so that its constructor fits the table's
// `make` pointer.
template <class Page>
TConfigDummyFrame* Make(QWidget* sheet) {
    return new Page(sheet);
}

// A page that another part of the program provides: a dummy frame with the
// page's help topic until that part sets its maker (SetPageMaker; the
// clipboard history's page is 12, the web search's 10, the network's 16 and
// the settings file's 18).
template <int Help>
TConfigDummyFrame* Dummy(QWidget* sheet) {
    auto* page = new TConfigDummyFrame(sheet);
    page->HelpContext = Help;
    return page;
}

// The row number is the page index used by SetPageMaker, the kPage constants and the stored
// InitialSel, so inserting a row shifts all of them. Children follow their parent directly, which
// keeps the rows in the tree's depth-first order.
const PageEntry kPages[TSettingDialog::kPageCount] = {
    {u"表示フォント", -1, 0, Make<TConfigFontFrame>},
    {u"見出語", 0, 1, Make<TConfigFontFrame>},
    {u"発音記号", 0, 2, Make<TConfigFontFrame>},
    {u"訳語", 0, 3, Make<TConfigFontFrame>},
    {u"用例", 0, 4, Make<TConfigFontFrame>},
    {u"オブジェクト", 0, 5, Make<TConfigFontFrame>},
    {u"表示項目", -1, 0, Make<TConfigViewItemFrame>},
    {u"検索設定", -1, 0, Make<TConfigSearchFrame>},
    {u"自動検索", 7, 0, Make<TConfigAutoSearchFrame>},
    {u"検索履歴", 7, 0, Make<TConfigHistoryFrame>},
    {u"Web検索", 7, 0, Dummy<388>},
    {u"動作環境", -1, 0, Make<TConfigEnvFrame>},
    {u"クリップボード履歴", 11, 0, Dummy<864>},
    {u"ショートカットキー", 11, 0, Make<TConfigShortcutFrame>},
    {u"フォルダ設定", 11, 0, Make<TConfigPathFrame>},
    {u"登録語編集", 11, 0, Make<TConfigJEditFrame>},
    {u"ネットワーク", 11, 0, Dummy<848>},
    {u"詳細設定", -1, 0, Make<TConfigAdvancedFrame>},
    {u"設定保存", 17, 0, Dummy<288>},
};

}  // namespace

// The pages that other parts of the program provide.
QARN_SEAM("TSettingDialog::SetPageMaker(10)", [] { return PageMakers().count(10) == 0; });
QARN_SEAM("TSettingDialog::SetPageMaker(12)", [] { return PageMakers().count(12) == 0; });
QARN_SEAM("TSettingDialog::SetPageMaker(16)", [] { return PageMakers().count(16) == 0; });
QARN_SEAM("TSettingDialog::SetPageMaker(18)", [] { return PageMakers().count(18) == 0; });

int TSettingDialog::InitialSelection() { return g_initialSelection; }

// With 3 remembered, a request for page 0 keeps 3; with 8 remembered it gives 0. The range is not
// checked here: SelectPage clears the selection for an index it does not know.
void TSettingDialog::SetInitialSelection(int page) {
    if (page == kPageFonts)
        g_initialSelection = g_initialSelection >= 1 && g_initialSelection <= 5 ? g_initialSelection : 0;
    else
        g_initialSelection = page;
}

void TSettingDialog::ResetInitialSelection() { g_initialSelection = -1; }

// An empty maker erases the entry instead of being stored, because BuildPages calls whatever it
// finds and calling an empty std::function throws. Dialogs whose pages are already built are not
// affected.
void TSettingDialog::SetPageMaker(int page, PageMaker maker) {
    if (maker)
        PageMakers()[page] = std::move(maker);
    else
        PageMakers().erase(page);
}

TSettingDialog::TSettingDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SettingDialog"));
    setWindowTitle(QStringLiteral("設定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    tvSelect_ = new QTreeWidget(this);
    tvSelect_->setObjectName(QStringLiteral("tvSelect"));
    tvSelect_->setHeaderHidden(true);
    tvSelect_->setIndentation(19);
    tvSelect_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSelect_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSelect_->setFixedWidth(170);
    for (const PageEntry& e : kPages) {
        auto* node = e.parent < 0 ? new QTreeWidgetItem(tvSelect_) : new QTreeWidgetItem(nodes_[e.parent]);
        node->setText(0, QString::fromUtf16(e.text));
        nodes_.push_back(node);
    }
    // The stack takes the size of its largest page, so that the dialog
    // keeps one size whichever page shows.
    pgConfig_ = new QStackedWidget(this);
    pgConfig_->setObjectName(QStringLiteral("pgConfig"));
    cbUniq_ = new QCheckBox(QStringLiteral("辞書ｸﾞﾙｰﾌﾟ固有の設定(&U)"), this);
    cbUniq_->setObjectName(QStringLiteral("cbUniq"));
    cbUniq_->hide();
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnHelp_ = new QPushButton(QStringLiteral("Help"), this);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));

    auto* top = new QHBoxLayout;
    top->addWidget(tvSelect_);
    top->addWidget(pgConfig_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbUniq_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // QDialog's accept and reject both call the virtual done, so the override sees every button
    // close.
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp_, &QPushButton::clicked, this, &TSettingDialog::btnHelpClick);
    // `clicked` reports only the user's clicks; a setChecked from code does not come back through
    // cbUniqClick.
    connect(cbUniq_, &QCheckBox::clicked, this, &TSettingDialog::cbUniqClick);
    connect(tvSelect_, &QTreeWidget::itemSelectionChanged, this, &TSettingDialog::tvSelectChange);
}

TSettingDialog::~TSettingDialog() {
    qApp->removeEventFilter(this);
    // The pages free their records before the dialog's widgets go.
    current_ = nullptr;
    // Deleting a page detaches it from its sheet, so the sheet does not delete it a second time.
    for (TConfigDummyFrame* page : pages_) delete page;
    pages_.clear();
}

TConfigDummyFrame* TSettingDialog::Page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

// Goes by the selection, not the tree's current item, so the result is -1 after clearSelection.
int TSettingDialog::CurrentIndex() const {
    const QList<QTreeWidgetItem*> selected = tvSelect_->selectedItems();
    if (selected.isEmpty()) return -1;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i] == selected.first()) return static_cast<int>(i);
    return -1;
}

// The selection signal is delivered directly, so the page has switched by the time this returns.
// Clearing the selection leaves the old page showing, since tvSelectChange ignores -1.
void TSettingDialog::SelectPage(int index) {
    if (index < 0 || index >= static_cast<int>(nodes_.size())) {
        tvSelect_->clearSelection();
        return;
    }
    tvSelect_->setCurrentItem(nodes_[index]);
}

void TSettingDialog::BuildPages() {
    if (built_) return;
    built_ = true;
    for (int i = 0; i < kPageCount; ++i) {
        auto* sheet = new QWidget(pgConfig_);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i));
        auto* box = new QVBoxLayout(sheet);
        box->setContentsMargins(0, 0, 0, 0);
        // A maker that has been set wins over the table row. It must not return null, as the page
        // is written to at once.
        auto maker = PageMakers().find(i);
        TConfigDummyFrame* page = maker != PageMakers().end() ? maker->second(sheet) : kPages[i].make(sheet);
        // Set after construction, so a page's constructor cannot rely on either; both are in place
        // before the first Activate.
        page->Tag = kPages[i].tag;
        page->Dialog = this;
        box->addWidget(page);
        pgConfig_->addWidget(sheet);
        pages_.push_back(page);
    }
    tvSelect_->expandAll();
}

void TSettingDialog::setVisible(bool visible) {
    // The pages are in place before the dialog takes its size.
    if (visible && !built_) {
        BuildPages();
        if (g_initialSelection < 0) g_initialSelection = AppProfile().ReadInteger(u"Config", u"InitialSel", 0);
        SelectPage(g_initialSelection);
        // The filter sits on the application because key events go to the focused control, not to
        // the dialog.
        qApp->installEventFilter(this);
        QDialog::setVisible(true);
        CenterFormOver(this, parentWidget());
        return;
    }
    QDialog::setVisible(visible);
}

// The range test also covers selection changes made before the pages exist. Selecting the page
// already current does not activate it again.
void TSettingDialog::tvSelectChange() {
    const int index = CurrentIndex();
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    TConfigDummyFrame* page = pages_[index];
    pgConfig_->setCurrentIndex(index);
    pgConfig_->updateGeometry();
    if (page == current_) return;
    if (current_) current_->Deactivate();
    current_ = page;
    page->Activate();
    btnHelp_->setEnabled(page->HelpContext != 0);
}

bool TSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees key presses of the whole program; this test leaves those of other
        // windows alone. Returning true consumes the key.
        if (widget && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (KeyDown(key->key(), key->modifiers())) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TSettingDialog::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Drops other modifier bits such as the keypad's, which would make the exact comparisons below
    // fail.
    const Qt::KeyboardModifiers shifts = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F1 && shifts == Qt::NoModifier) {
        btnHelpClick();
        return true;
    }
    if (key == Qt::Key_F2 && shifts == Qt::NoModifier) {
        tvSelect_->setFocus();
        return true;
    }
    if (key == Qt::Key_Tab && shifts == Qt::ControlModifier) {
        StepPage(1);
        return true;
    }
    // Qt usually reports Tab with Shift held as Key_Backtab, so both codes are accepted.
    if ((key == Qt::Key_Backtab || key == Qt::Key_Tab) && shifts == (Qt::ControlModifier | Qt::ShiftModifier)) {
        StepPage(-1);
        return true;
    }
    return false;
}

void TSettingDialog::StepPage(int delta) {
    const int count = static_cast<int>(nodes_.size());
    // With 19 pages, 18 + 1 = 19 wraps to 0 and 0 - 1 = -1 wraps to 18. With nothing selected, a
    // step forward gives -1 + 1 = 0 and a step back gives -2, which becomes 18.
    int index = CurrentIndex() + delta;
    if (index >= count) index = 0;
    if (index < 0) index = count - 1;
    SelectPage(index);
}

void TSettingDialog::btnHelpClick() {
    if (current_ && current_->HelpContext != 0) ShowHelpTopic(this, current_->HelpContext);
}

void TSettingDialog::cbUniqClick() {
    if (current_) current_->GroupSettingClick(cbUniq_);
}

bool TSettingDialog::ApplyAll() {
    // Every refusal comes before anything is written: a page refused keeps
    // every setting as it was, and Cancel after it writes nothing.
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        TConfigDummyFrame* page = pages_[i];
        if (!page->Loaded) continue;
        if (TUpDown* refused = page->FirstOutOfRange()) {
            // The page is brought up before the message, so that the field in question is visible
            // behind it.
            SelectPage(i);
            ShowUpDownRangeError(refused);
            if (refused->Associate()) refused->Associate()->setFocus();
            return false;
        }
        if (!page->Check()) {
            SelectPage(i);
            return false;
        }
    }
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        // Apply can refuse as well; it runs for all loaded pages before the first SaveSettings, so
        // a refusal here leaves no page saved.
        if (pages_[i]->Loaded && !pages_[i]->Apply()) {
            SelectPage(i);
            return false;
        }
    }
    for (TConfigDummyFrame* page : pages_)
        if (page->Loaded) page->SaveSettings();
    // A loop of its own, because a page's Saved may read what the pages stored: the shortcut page
    // registers the hot keys again there.
    for (TConfigDummyFrame* page : pages_)
        if (page->Loaded) page->Saved();
    return true;
}

void TSettingDialog::done(int result) {
    // Returning without calling QDialog::done keeps the dialog open, with the key filter installed
    // and the remembered page unchanged.
    if (result == QDialog::Accepted && !ApplyAll()) return;
    g_initialSelection = CurrentIndex();
    AppProfile().WriteInteger(u"Config", u"InitialSel", g_initialSelection);
    qApp->removeEventFilter(this);
    QDialog::done(result);
}
