/*
 * Shows the log as a tree widget that is rebuilt as a whole on each refresh. Showing the dialog
 * restores its layout and sort choice, fills the list and starts the timer; hiding it saves them
 * and stops the timer. While it is shown, a new sort choice or a changed file time leads to
 * UpdateList, which also records the file time that IsChanged compares against. Opening a row
 * stores its path in result_ and accepts the dialog.
 */
#include "history/ui/wpm_history_dialog.h"

#include <QAction>
#include <QShowEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/associate_execute.h"
#include "foundation/debug_monitor.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"
#include "history/custom_history.h"
#include "history/history_file.h"
#include "history/ui/history_ui_common.h"
#include "settings/qn_profile.h"

TWpmHistoryDialog::TWpmHistoryDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("WpmHistoryDialog");
    setWindowTitle(QS(u"WPM履歴"));
    setSizeGripEnabled(true);
    resize(620, 380);
    auto* top = new QWidget(this);
    top->setObjectName("pnlTop");
    auto* sortLabel = new QLabel(QS(u"並び替え(&S):"), top);
    cbSort_ = new QComboBox(top);
    cbSort_->setObjectName("cbSort");
    for (const char16_t* item : {u"日付順", u"WPM順", u"ファイル名順"}) cbSort_->addItem(QS(item));
    sortLabel->setBuddy(cbSort_);
    lbCount_ = new QLabel(top);
    lbCount_->setObjectName("lbCount");
    auto* lbFileSize = new QLabel(top);
    lbFileSize->setObjectName("lbFileSize");
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sortLabel);
    row->addWidget(cbSort_);
    row->addSpacing(12);
    row->addWidget(lbCount_);
    row->addStretch();
    row->addWidget(lbFileSize);
    lvHist_ = new QTreeWidget(this);
    lvHist_->setObjectName("lvHist");
    lvHist_->setHeaderLabels({QS(u"ファイル名"), u"WPM"_qs, QS(u"日付")});
    lvHist_->setRootIsDecorated(false);
    lvHist_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvHist_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order comes from cbSort_ through the read flags, so header clicks must not suggest
    // sorting.
    lvHist_->header()->setSectionsClickable(false);
    lvHist_->setColumnWidth(0, 300);
    lvHist_->setColumnWidth(1, 63);
    lvHist_->setColumnWidth(2, 225);
    lvHist_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(lvHist_, 1);

    pmPopup_ = new QMenu(this);
    pmPopup_->setObjectName("pmPopup");
    QAction* miOpenFile = AddMenuItem(pmPopup_, this, "miOpenFile", QS(u"ファイルを開く(&O)"), QKeySequence(Qt::Key_Return));
    pmPopup_->setDefaultAction(miOpenFile);
    AddMenuItem(pmPopup_, this, "miOpenWeb", QS(u"We&bを開く"));
    QAction* miOpenEditor = AddMenuItem(pmPopup_, this, "miOpenEditor", QS(u"エディタで開く(&O)"), QKeySequence(u"Ctrl+O"_qs));
    AddMenuItem(pmPopup_, this, "miHelp", QS(u"ヘルプ(&H)"), QKeySequence(Qt::Key_F1));
    auto* actClose = new QAction(this);
    actClose->setObjectName("actClose");
    actClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actClose);
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(miOpenFile, &QAction::triggered, this, [this] {
        QTreeWidgetItem* row = lvHist_->currentItem();
        // With extended selection the current row can be unselected, for instance after a
        // Ctrl+click, so both are checked. result_ is set nowhere else here: a cancelled dialog
        // leaves it as it was.
        if (!row || !row->isSelected()) return;
        result_ = __tnstrW(reinterpret_cast<const char16_t*>(row->text(0).utf16()));
        accept();
    });
    connect(miOpenEditor, &QAction::triggered, this, [this] {
        // This opens the log file itself, not the file named in the selected row.
        __tnstrW path = WpmHistory().GetFileName();
        if (!path.IsEmpty()) AssociateExecute(this, path.c_str(), 9, true);
    });
    connect(lvHist_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmPopup_->popup(lvHist_->viewport()->mapToGlobal(at)); });
    // activated fires only for a choice made by the user, so setting the index in showEvent does
    // not read the log an extra time.
    connect(cbSort_, &QComboBox::activated, this, [this] { UpdateList(); });
    tmRefreshWatcher_ = new QTimer(this);
    tmRefreshWatcher_->setObjectName("tmRefreshWatcher");
    tmRefreshWatcher_->setInterval(3000);
    connect(tmRefreshWatcher_, &QTimer::timeout, this, [this] {
        if (IsChanged()) {
            DbgPrintf("WPMHistory Refresh!!");
            UpdateList();
        }
    });
}

// Not a pure query: each call stores the time it has just seen, so a second call without a write
// in between returns false. A caller that gets true has to refresh, since the change is not
// reported again.
bool TWpmHistoryDialog::IsChanged() {
    int64_t now = HistoryFileTime(WpmHistory().GetFileName().c_str());
    bool changed = now != file_time_;
    file_time_ = now;
    return changed;
}

// Clearing the tree deletes its items, so a refresh also drops the selection and the current row;
// pointers to rows must not be kept across it.
void TWpmHistoryDialog::UpdateList() {
    WaitCursor(true);
    lvHist_->setUpdatesEnabled(false);
    lvHist_->clear();
    int index = cbSort_->currentIndex();
    // In the values of the kRead constants, index 1 gives kReadReverse with kReadByCount, index 2
    // kReadSorted, and anything else, including -1 for no choice, kReadReverse with
    // kReadMoveToEnd.
    uint32_t flags = index == 1 ? 0x8004 : index == 2 ? 0x0002 : 0x8001;
    TWpmSortHistory list;
    WpmHistory().Read(list, flags);
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list.Count(); ++i) {
        const HISTFREQ* item = list.Item(i);
        auto* row = new QTreeWidgetItem({QS(item->text.c_str()), GroupedNumber(item->count), QS(item->second.c_str())});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    // Adding the rows in one call spares the view an insertion per row; the tree owns them from
    // here on.
    lvHist_->addTopLevelItems(rows);
    lvHist_->setUpdatesEnabled(true);
    lbCount_->setText(GroupedNumber(lvHist_->topLevelItemCount()));
    // Called for its side effect: it records the current file time, so that the first timer tick
    // after a refresh does not read the same state again.
    IsChanged();
    WaitCursor(false);
}

void TWpmHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored; they
    // must not reset the user's layout or read the log again.
    if (event->spontaneous()) return;
    LoadFormPosByName(u"WpmHistory", this);
    LoadListViewColumns(AppProfile().SelectSection(u"WpmHistory"), lvHist_->header());
    int sort = AppProfile().ReadInteger(u"WpmHistory", u"ViewSort", 0);
    // A stored index outside the combo box falls back to the first order: with three entries, 7 or
    // -1 becomes 0.
    cbSort_->setCurrentIndex(sort >= 0 && sort < cbSort_->count() ? sort : 0);
    UpdateList();
    tmRefreshWatcher_->start();
}

void TWpmHistoryDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimizing is no real hide: the settings are saved and the polling stopped only when the
    // program hides the dialog.
    if (event->spontaneous()) return;
    SaveFormPosByName(u"WpmHistory", this);
    SaveListViewColumns(AppProfile().SelectSection(u"WpmHistory"), lvHist_->header());
    AppProfile().WriteInteger(u"WpmHistory", u"ViewSort", cbSort_->currentIndex());
    tmRefreshWatcher_->stop();
}
