/*
 * Shows the search history as a flat list and keeps it in step with the history file and the main
 * window. Showing the dialog restores its settings, fills the list and starts the file watcher;
 * hiding it saves the settings and stops all timers. FillList reads words and sources in one go
 * but leaves the memory marks to tmUpdate_, whose ticks look them up a few rows at a time.
 * Selection changes start tmSearch_, which passes the word to the main window once the selection
 * has rested. The handlers find their word through the list's selection, and the sources through
 * urls_, which each fill replaces.
 */
#include "history/ui/history_dialog.h"

#include <QAction>
#include <QShowEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/associate_execute.h"
#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "foundation/debug_monitor.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/system_helpers.h"
#include "foundation/text_extension.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/window_helpers.h"
#include "groups/bookmark_marks.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "history/ui/history_ui_common.h"
#include "history/ui/playing_dialog.h"
#include "settings/qn_profile.h"

namespace {

// Per-row flag in column 0: 0 means the mark icon still has to be computed, 1 that it is settled.
// UpdateMarksStep skips rows holding 1, so a changed word needs its flag set back to 0.
constexpr int kDoneRole = Qt::UserRole + 1;
// Indexed by the position in cbSort_, so the order here and the order of the captions added in the
// constructor must match: the third caption, index 2, reads with flag 2.
constexpr uint32_t kSortFlags[] = {0x8001, 4, 2, 8, 0x20};

// A QPointer turns null by itself when the dialog is destroyed, so the getters below never return
// a dangling dialog.
QPointer<THistoryDialog> g_dialog;
// Kept outside the dialog so that the choice survives closing and reopening it; it is not written
// to the profile and starts as true in each run.
bool g_sync_search = true;

__tnstrW W(const QString& s) { return __tnstrW(reinterpret_cast<const char16_t*>(s.utf16())); }

}  // namespace

// Only builds widgets, actions and timers; the list stays empty until showEvent. The lambdas use
// members such as tmUpdate_ that are created further down, which works because no action can fire
// before the constructor ends.
THistoryDialog::THistoryDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("HistoryDialog");
    setWindowTitle(QS(u"検索履歴"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(660, 420);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName("pnlTop");
    auto* sortLabel = new QLabel(QS(u"並び替え(&S):"), pnlTop);
    cbSort_ = new QComboBox(pnlTop);
    cbSort_->setObjectName("cbSort");
    for (const char16_t* item : {u"日付順", u"頻度順", u"単語順", u"字数順", u"URL頻度順"}) cbSort_->addItem(QS(item));
    sortLabel->setBuddy(cbSort_);
    lbCount_ = new QLabel(pnlTop);
    lbCount_->setObjectName("lbCount");
    lbFileSize_ = new QLabel(pnlTop);
    lbFileSize_->setObjectName("lbFileSize");
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(sortLabel);
    top->addWidget(cbSort_);
    top->addSpacing(12);
    top->addWidget(lbCount_);
    top->addStretch();
    top->addWidget(lbFileSize_);

    lvHist_ = new QTreeWidget(this);
    lvHist_->setObjectName("lvHist");
    lvHist_->setColumnCount(3);
    lvHist_->setHeaderLabels({QS(u"見出語"), QS(u"頻度"), QS(u"URL")});
    lvHist_->setRootIsDecorated(false);
    lvHist_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvHist_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHist_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows must keep the order in which the history was read. Sorting in the view would
    // compare the counts as text and put "1,000" before "2".
    lvHist_->setSortingEnabled(false);
    lvHist_->header()->setSectionsClickable(false);
    lvHist_->header()->setStretchLastSection(false);
    lvHist_->setColumnWidth(0, 350);
    lvHist_->setColumnWidth(1, 63);
    lvHist_->setColumnWidth(2, 225);
    // UpdateMarksStep relies on equal heights: it works out how many rows are visible from the
    // height of row 0 alone.
    lvHist_->setUniformRowHeights(true);
    lvHist_->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(lvHist_, 1);

    pmPopup_ = new QMenu(this);
    pmPopup_->setObjectName("pmPopup");
    pmUrls_ = new QMenu(this);
    pmUrls_->setObjectName("pmUrls");
    QAction* miSearch = AddMenuItem(pmPopup_, this, "miSearch", QS(u"検索(&S)"), QKeySequence(Qt::Key_Return));
    pmPopup_->setDefaultAction(miSearch);
    miJumpToWeb_ = AddMenuItem(pmPopup_, this, "miJumpToWeb", QS(u"検索したページを開く(&P)"), QKeySequence(u"Ctrl+J"_qs));
    miSearchWeb_ = pmPopup_->addMenu(QS(u"We&bで検索"));
    miSearchWeb_->setObjectName("miSearchWeb");
    miSearchWeb_->menuAction()->setObjectName("miSearchWeb");
    pmPopup_->addSeparator();
    QAction* miToggleMemory =
        AddMenuItem(pmPopup_, this, "miToggleMemory", QS(u"暗記マーク反転(&M)"), QKeySequence(u"Ctrl+Space"_qs));
    QAction* miEdit = AddMenuItem(pmPopup_, this, "miEdit", QS(u"登録語編集(&E)"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    QAction* miSelectEdit =
        AddMenuItem(pmPopup_, this, "miSelectEdit", QS(u"辞書選択＋編集"), QKeySequence(Qt::SHIFT | Qt::Key_Return));
    pmPopup_->addSeparator();
    QAction* miCopy = AddMenuItem(pmPopup_, this, "miCopy", QS(u"見出語コピー(&C)"), QKeySequence(u"Ctrl+C"_qs));
    QAction* miDelete = AddMenuItem(pmPopup_, this, "miDelete", QS(u"履歴から削除(&D)"), QKeySequence(Qt::Key_Delete));
    miAntiHistory_ = AddMenuItem(pmPopup_, this, "miAntiHistory", QS(u"履歴登録除外"), QKeySequence(u"Ctrl+N"_qs));
    miAntiHistory_->setCheckable(true);
    // Starts checked in every new dialog; DeleteSelected passes the current state on with the
    // deleted words.
    miAntiHistory_->setChecked(true);
    QAction* miSelectAll = AddMenuItem(pmPopup_, this, "miSelectAll", QS(u"すべて選択(&A)"), QKeySequence(u"Ctrl+A"_qs));
    pmPopup_->addSeparator();
    QAction* miPlay = AddMenuItem(pmPopup_, this, "miPlay", QS(u"音声再生(&V)"), QKeySequence(u"Ctrl+R"_qs));
    QAction* miOpenEditor = AddMenuItem(pmPopup_, this, "miOpenEditor", QS(u"エディタで開く(&O)"), QKeySequence(u"Ctrl+O"_qs));
    pmPopup_->addSeparator();
    QAction* miRefresh = AddMenuItem(pmPopup_, this, "miRefresh", QS(u"更新(&R)"), QKeySequence(Qt::Key_F5));
    miSyncSearch_ = AddMenuItem(pmPopup_, this, "miSyncSearch", QS(u"同期検索(&Y)"));
    miSyncSearch_->setCheckable(true);
    pmPopup_->addSeparator();
    QAction* miHelp = AddMenuItem(pmPopup_, this, "miHelp", QS(u"ヘルプ(&H)"), QKeySequence(Qt::Key_F1));
    auto* actClose = new QAction(u"Close"_qs, this);
    actClose->setObjectName("actClose");
    actClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // This action is in no menu, so its shortcut works only because it is added to the dialog
    // itself.
    addAction(actClose);

    connect(miSearch, &QAction::triggered, this, &THistoryDialog::SearchSelected);
    connect(miJumpToWeb_, &QAction::triggered, this, &THistoryDialog::OpenSources);
    connect(miToggleMemory, &QAction::triggered, this, [this] {
        QString word = SelectedWord();
        THistoryUIMain* main = GetHistoryUIMain();
        if (word.isEmpty() || !main) return;
        // 0x20 is the bit ComputeMark tests for the icon. Clearing a done flag alone would change
        // nothing, because tmUpdate_ has stopped once all rows were settled; it has to be started
        // again.
        main->ToggleWordAttr(W(word).c_str(), 0x20);
        QList<QTreeWidgetItem*> rows = lvHist_->selectedItems();
        if (!rows.isEmpty()) rows.first()->setData(0, kDoneRole, 0);
        tmUpdate_->start();
    });
    auto edit = [this](bool choose) {
        QString word = SelectedWord();
        if (!word.isEmpty()) HistoryServices().EditWordDialog(this, W(word).c_str(), -1, nullptr, choose, 0);
    };
    connect(miEdit, &QAction::triggered, this, [edit] { edit(false); });
    connect(miSelectEdit, &QAction::triggered, this, [edit] { edit(true); });
    connect(miCopy, &QAction::triggered, this, &THistoryDialog::CopySelected);
    connect(miDelete, &QAction::triggered, this, &THistoryDialog::DeleteSelected);
    connect(miSelectAll, &QAction::triggered, lvHist_, &QTreeWidget::selectAll);
    connect(miPlay, &QAction::triggered, this, &THistoryDialog::PlaySelected);
    connect(miOpenEditor, &QAction::triggered, this, [this] {
        if (!AssociateExecute(this, GetHistoryFileName().c_str(), 9, true))
            MsgBox(this, GetResText(0x10000159), u"Qarn/Unicode", kMbOk);
    });
    connect(miRefresh, &QAction::triggered, this, &THistoryDialog::Refresh);
    connect(miSyncSearch_, &QAction::triggered, this, [this] {
        // The global holds the state and the check mark is set from it, so the two cannot drift
        // apart.
        g_sync_search = !g_sync_search;
        miSyncSearch_->setChecked(g_sync_search);
    });
    connect(miHelp, &QAction::triggered, this, [this] { ShowHelpTopic(this, 514); });
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    // activated is emitted only for a choice by the user. setCurrentIndex in showEvent therefore
    // does not fill the list a second time.
    connect(cbSort_, &QComboBox::activated, this, [this] { FillList(); });
    connect(lvHist_, &QTreeWidget::itemSelectionChanged, this, &THistoryDialog::SelectionChanged);
    connect(lvHist_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The enabled states are computed just before the menu opens. Shortcuts do not come this
        // way, so the handlers check for an empty selection themselves.
        UpdatePopup();
        pmPopup_->popup(lvHist_->viewport()->mapToGlobal(at));
    });

    tmSearch_ = new QTimer(this);
    tmSearch_->setObjectName("tmSearch");
    // Single shot, and started anew by each selection change, so only the last of a quick series
    // leads to a search. Refresh replaces the interval set here.
    tmSearch_->setSingleShot(true);
    tmSearch_->setInterval(300);
    // Repeats until UpdateMarksStep stops it; each tick does a small share of the lookups so that
    // the window stays responsive.
    tmUpdate_ = new QTimer(this);
    tmUpdate_->setObjectName("tmUpdate");
    tmUpdate_->setInterval(100);
    tmRefreshWatcher_ = new QTimer(this);
    tmRefreshWatcher_->setObjectName("tmRefreshWatcher");
    tmRefreshWatcher_->setInterval(3000);
    connect(tmSearch_, &QTimer::timeout, this, &THistoryDialog::SyncSearchFire);
    connect(tmUpdate_, &QTimer::timeout, this, &THistoryDialog::UpdateMarksStep);
    connect(tmRefreshWatcher_, &QTimer::timeout, this, &THistoryDialog::RefreshWatcher);
}

// The playing dialog is parented to this dialog's parent, not to this dialog, so Qt would not
// destroy it together with the history dialog.
THistoryDialog::~THistoryDialog() { delete playing_; }

QString THistoryDialog::SelectedWord() const {
    QList<QTreeWidgetItem*> rows = lvHist_->selectedItems();
    if (rows.isEmpty()) return QString();
    // The first selected row in list order.
    int first = lvHist_->topLevelItemCount();
    // selectedItems() promises no list order, so the smallest index is searched for: with rows 7,
    // 2 and 5 selected the result is row 2.
    for (QTreeWidgetItem* row : rows) first = std::min(first, lvHist_->indexOfTopLevelItem(row));
    return lvHist_->topLevelItem(first)->text(0);
}

// Reads the whole history again and rebuilds every row, which drops the selection. It blocks the
// GUI thread while reading, hence the wait cursor and the immediate repaint of the sort box.
void THistoryDialog::FillList() {
    cbSort_->repaint();
    WaitCursor(true);
    lvHist_->setUpdatesEnabled(false);
    lvHist_->clear();
    // Pointers returned by Find on the previous list end here, so none may be kept across a fill.
    urls_ = std::make_unique<TWordUrlList>();
    int index = cbSort_->currentIndex();
    TWordHistory list;
    // An index outside 0 to 4, such as -1 for no current entry, falls back to the first order.
    list.ReadHistoryEx(kSortFlags[index >= 0 && index < 5 ? index : 0], 0, urls_.get());
    QList<QTreeWidgetItem*> rows;
    rows.reserve(list.Count());
    QFont font = WordFont();
    for (int i = 0; i < list.Count(); ++i) {
        const HISTFREQ* item = list.Item(i);
        const std::vector<std::u16string>* sources = urls_->Find(item->text.c_str());
        // Only the first source fits in the column; OpenSources offers the others.
        auto* row = new QTreeWidgetItem({QS(item->text.c_str()), GroupedNumber(item->count),
                                         sources && !sources->empty() ? QString::fromStdU16String(sources->front())
                                                                      : QString()});
        row->setFont(0, font);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Every row starts with the unmarked icon and flag 0, because the real mark takes a
        // dictionary lookup per word, too slow to do for the whole list here.
        row->setIcon(0, MarkIcon(0));
        row->setData(0, kDoneRole, 0);
        rows.append(row);
    }
    lvHist_->addTopLevelItems(rows);
    lvHist_->setUpdatesEnabled(true);
    WaitCursor(false);
    tmUpdate_->start();
    lbCount_->setText(GroupedNumber(lvHist_->topLevelItemCount()));
}

void THistoryDialog::Refresh() {
    FillList();
    tmSearch_->setInterval(kKeyboardSpeed + 100);
    tmSearch_->start();
}

// Returns false only when there is no active group; the flag then stays 0 and a later run can try
// again. A word without an entry counts as attribute 0 and is still settled with 1.
bool THistoryDialog::ComputeMark(QTreeWidgetItem* row) {
    MultiQarn* group = GetUIMainActiveGroup();
    if (!group) return false;
    __tnstrW word = W(row->text(0));
    Japa entry;
    uint8_t attribute = FindWordEntry(group, word.c_str(), &entry) ? entry.attribute : 0;
    Japa shown;
    shown.attribute = attribute;
    // The icon is chosen after this call, not from the dictionary attribute alone, so bookmarks
    // can have their say even for a word that has no entry.
    MarkBookmarkedEntry(GetDisplayWord(word.c_str()), shown);
    row->setIcon(0, MarkIcon((shown.attribute & 0x20) ? 1 : 0));
    row->setData(0, kDoneRole, 1);
    return true;
}

// Settles all visible rows first, then one more row counted from the top, and returns with the
// timer running. Once a pass finds nothing left to do, or there is no active group, it stops the
// timer; FillList and the mark toggle start it again.
void THistoryDialog::UpdateMarksStep() {
    int count = lvHist_->topLevelItemCount();
    QTreeWidgetItem* top = lvHist_->itemAt(0, 0);
    int first = top ? lvHist_->indexOfTopLevelItem(top) : 0;
    int rowHeight = count ? std::max(1, lvHist_->visualItemRect(lvHist_->topLevelItem(0)).height()) : 1;
    // The extra row covers one cut off at the bottom. A viewport of 300 pixels with rows of 18
    // gives 16 + 1 = 17, so with row 40 on top, rows 40 to 56 are checked. The minimum height of 1
    // above prevents a division by zero.
    int visible = lvHist_->viewport()->height() / rowHeight + 1;
    for (int i = first; i < std::min(count, first + visible); ++i) {
        QTreeWidgetItem* row = lvHist_->topLevelItem(i);
        if (row->data(0, kDoneRole).toInt()) continue;
        if (!ComputeMark(row)) {
            tmUpdate_->stop();
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = lvHist_->topLevelItem(i);
        if (row->data(0, kDoneRole).toInt()) continue;
        if (!ComputeMark(row)) break;
        // One row per tick is enough here; the next tick goes on with the next unsettled row.
        return;
    }
    tmUpdate_->stop();
}

void THistoryDialog::UpdatePopup() {
    bool any = !lvHist_->selectedItems().isEmpty();
    for (const char* name : {"miSearch", "miEdit", "miToggleMemory", "miCopy", "miDelete", "miPlay"})
        if (auto* a = findChild<QAction*>(name)) a->setEnabled(any);
    QString word = SelectedWord();
    const std::vector<std::u16string>* sources = urls_ && any ? urls_->Find(W(word).c_str()) : nullptr;
    miJumpToWeb_->setEnabled(sources && !sources->empty());
    // The word is passed as a function and read when a site is clicked, not when the menu is
    // built.
    FillWebSearchMenu(miSearchWeb_, this, any, [this] { return W(SelectedWord()); });
}

void THistoryDialog::SearchSelected() {
    QString word = SelectedWord();
    THistoryUIMain* main = GetHistoryUIMain();
    if (word.isEmpty()) return;
    if (main) {
        // An input word that is already right is not set again; the search itself runs in either
        // case.
        if (main->GetInputWord().ToWideString() != word.toStdU16String()) main->SetInputWord(W(word).c_str(), true);
        main->SubSearch(nullptr);
    }
    // Reached without a main window too; only an empty selection leaves the dialog open.
    close();
}

void THistoryDialog::CopySelected() {
    QString text;
    int n = 0;
    // Walks the list rather than selectedItems() so that the words come out in the displayed
    // order. One word is copied bare, while several each end in a line break: "a", but "a\nb\n".
    for (int i = 0; i < lvHist_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvHist_->topLevelItem(i);
        if (!row->isSelected()) continue;
        if (n++) text += u'\n';
        text += row->text(0);
    }
    if (n == 0) return;
    if (n > 1) text += u'\n';
    __tnstrW units = W(text);
    CopyTextToClipboard(this, units.c_str(), static_cast<int>(units.Length()));
}

void THistoryDialog::DeleteSelected() {
    QList<QTreeWidgetItem*> rows = lvHist_->selectedItems();
    if (rows.isEmpty()) return;
    // The lowest selected index has to be taken before the rows are deleted, as it decides which
    // row is selected afterwards.
    int first = lvHist_->topLevelItemCount();
    for (QTreeWidgetItem* row : rows) first = std::min(first, lvHist_->indexOfTopLevelItem(row));
    lvHist_->setUpdatesEnabled(false);
    tnstrW_vec words;
    for (QTreeWidgetItem* row : rows) {
        // The text must be read before the row is deleted in the next statement.
        words.Add(W(row->text(0)).c_str());
        delete row;
    }
    RemoveWordsFromHistory(words, miAntiHistory_->isChecked());
    int count = lvHist_->topLevelItemCount();
    if (count > 0) {
        // Selects the row that moved up into the gap, or the last one if the end was deleted. Of
        // 10 rows, deleting 8 and 9 leaves 8, and min(8, 7) picks row 7. With synchronous search
        // on, this selection also starts tmSearch_.
        QTreeWidgetItem* next = lvHist_->topLevelItem(std::min(first, count - 1));
        lvHist_->setCurrentItem(next);
        next->setSelected(true);
    }
    lvHist_->setUpdatesEnabled(true);
    lbCount_->setText(GroupedNumber(count));
    // Called only to bring file_time_ up to date, so that the watcher does not take this deletion
    // for an outside change and reload the list.
    HistoryFileChanged(&file_time_);
}

// A single source is opened at once; several are offered in a menu below the first selected row.
void THistoryDialog::OpenSources() {
    QString word = SelectedWord();
    const std::vector<std::u16string>* sources = urls_ && !word.isEmpty() ? urls_->Find(W(word).c_str()) : nullptr;
    if (!sources || sources->empty()) return;
    if (sources->size() == 1) {
        OpenHistorySource(sources->front().c_str(), this);
        return;
    }
    pmUrls_->clear();
    for (size_t i = 0; i < sources->size(); ++i) {
        QAction* item = pmUrls_->addAction(QString::fromStdU16String((*sources)[i]));
        item->setObjectName(QString::asprintf("mi%d", static_cast<int>(i)));
        item->setData(static_cast<int>(i));
        // The lambda keeps its own copy of the text, because a refresh while the menu is open
        // replaces urls_ and everything in it.
        std::u16string source = (*sources)[i];
        connect(item, &QAction::triggered, this, [this, source] { OpenHistorySource(source.c_str(), this); });
    }
    QList<QTreeWidgetItem*> rows = lvHist_->selectedItems();
    QRect rect = lvHist_->visualItemRect(rows.first());
    pmUrls_->popup(lvHist_->viewport()->mapToGlobal(QPoint(32, rect.top() + 18)));
}

// One selected word is played or spoken directly; a longer selection goes to a new playing dialog
// in list order.
void THistoryDialog::PlaySelected() {
    int count = lvHist_->topLevelItemCount();
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (lvHist_->topLevelItem(i)->isSelected()) first = i;
    if (first < 0) return;
    auto* words = new tnstrW_vec;
    if (GetUIMainActiveGroup()) {
        for (int i = first; i < count; ++i)
            if (lvHist_->topLevelItem(i)->isSelected()) words->Add(W(lvHist_->topLevelItem(i)->text(0)).c_str());
    }
    if (words->Count() == 1) {
        Japa entry;
        // The word has to be taken out before the list that holds it is deleted.
        __tnstrW word = words->Text(0);
        delete words;
        // A count of 1 implies an active group, since words are gathered only when there is one.
        if (FindWordEntry(GetUIMainActiveGroup(), word.c_str(), &entry)) {
            JLink* sound = FindSoundLink(entry);
            if (sound) {
                if (sound->kind() == 2 && !(playing_ && playing_->IsPlaying()))
                    HistoryServices().PlaySoundLink(this, sound);
                // A sound link that was found ends the method even if it was not played. Speech is
                // the fallback only for a word without an entry or without a link.
                return;
            }
        }
        HistoryServices().SpeakText(word.c_str(), this);
        return;
    }
    // The previous playing dialog goes first, so at most one exists. The word list is handed over
    // by SetWords and not deleted here.
    delete playing_;
    playing_ = new TPlayingDialog(parentWidget());
    playing_->SetWords(words);
    CenterFormOver(playing_, this);
    playing_->show();
    playing_->Start();
}

void THistoryDialog::SelectionChanged() {
    // start() restarts a running timer, so stepping quickly through ten rows causes one search,
    // not ten. Nothing is started while the playing dialog is playing.
    if (g_sync_search && !lvHist_->selectedItems().isEmpty() && !(playing_ && playing_->IsPlaying())) tmSearch_->start();
}

// Sets the input word only; unlike SearchSelected it neither calls SubSearch nor closes the
// dialog.
void THistoryDialog::SyncSearchFire() {
    tmSearch_->stop();
    QString word = SelectedWord();
    THistoryUIMain* main = GetHistoryUIMain();
    if (word.isEmpty() || !main) return;
    if (main->GetInputWord().ToWideString() != word.toStdU16String()) main->SetInputWord(W(word).c_str(), true);
}

void THistoryDialog::RefreshWatcher() {
    if (HistoryFileChanged(&file_time_)) {
        DbgPrintf("History Refresh!!");
        Refresh();
    }
}

// Spontaneous events come from the window system, for instance when a minimized window is
// restored, and must not reload the list or the settings.
void THistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    LoadFormPosByName(u"History", this);
    LoadListViewColumns(AppProfile().SelectSection(u"History"), lvHist_->header());
    int sort = AppProfile().ReadInteger(u"History", u"ViewSort", 0);
    // The order must be set before Refresh, because FillList reads it from the box. A stored value
    // that is out of range becomes 0.
    cbSort_->setCurrentIndex(sort >= 0 && sort < cbSort_->count() ? sort : 0);
    miSyncSearch_->setChecked(g_sync_search);
    Refresh();
    // file_time_ starts at 0; taking the file's present state here keeps the first watcher tick
    // from filling the list again.
    HistoryFileChanged(&file_time_);
    tmRefreshWatcher_->start();
    __tnstrW path = GetHistoryFileName();
    if (AppProfile().IsDebug() && FileExists(path.c_str()))
        lbFileSize_->setText(GroupedNumber(GetFileSize64(path.c_str())) + u" Bytes"_qs);
}

// The counterpart of showEvent: the settings are written on every real hide, and with the timers
// stopped a hidden dialog neither polls the file nor changes the input word.
void THistoryDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    SaveFormPosByName(u"History", this);
    SaveListViewColumns(AppProfile().SelectSection(u"History"), lvHist_->header());
    AppProfile().WriteInteger(u"History", u"ViewSort", cbSort_->currentIndex());
    tmUpdate_->stop();
    tmSearch_->stop();
    tmRefreshWatcher_->stop();
}

THistoryDialog* OpenHistoryDialog(QWidget* owner) { return OpenOnce(g_dialog, owner); }

void CloseHistoryDialog() { CloseOnce(g_dialog); }

THistoryDialog* GetHistoryDialog() { return g_dialog; }

bool IsHistoryDialogVisible() { return g_dialog && g_dialog->isVisible(); }

// Splits "path|position,length" and decides by the extension of the path. If txt is a listed
// extension, "notes.txt|120,5" opens at position 120 with length 5, and "notes.txt" alone passes
// -1 and 0. Null or empty text returns false.
bool OpenHistorySource(const char16_t* text, QWidget* owner) {
    if (!text || !*text) return false;
    tnstrW_vec pieces;
    SplitString(pieces, text, u"|");
    const char16_t* path = pieces.Count() ? pieces.Text(0) : u"";
    const char16_t* name = GetFileNamePtr(path);
    const char16_t* ext = name ? GetFileExtPtr(name) : nullptr;
    if (ext && *ext && StringListContainsNoCase(GlobalTextExtension(), ext)) {
        int position = -1, length = 0;
        if (pieces.Count() > 1) {
            tnstrW_vec range;
            SplitString(range, pieces.Text(1), u",");
            // toInt gives 0 for text that is not a number, so a malformed position becomes 0 and
            // not -1.
            if (range.Count() > 0) position = QString::fromUtf16(range.Text(0)).toInt();
            if (range.Count() > 1) length = QString::fromUtf16(range.Text(1)).toInt();
        }
        return HistoryServices().OpenTextInPSWindow(path, position, length, -1);
    }
    // The whole text is passed, not the first piece, so an address that contains "|" stays
    // complete.
    return SafeOpenUrl(owner, text);
}
