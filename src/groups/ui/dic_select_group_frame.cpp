/*
 * Lists the stored groups and reports a change of the chosen row to the notification object. A new
 * selection, by the user or by SelectIndex, arrives through selectionChanged and ends in
 * ChangeSelection, while a click also runs the AfterSelect hook. currentIndex holds the row last
 * reported, so selecting that row again after a refresh sends nothing.
 */
#include "groups/ui/dic_select_group_frame.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "groups/dic_group.h"

TDicSelectGroupFrame::TDicSelectGroupFrame(QWidget* owner) : QWidget(owner) {
    setObjectName("DicSelectGroupFrame");
    resize(150, 202);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lvGroupList = new QTreeWidget(this);
    lvGroupList->setObjectName("lvGroupList");
    lvGroupList->setColumnCount(1);
    lvGroupList->setHeaderLabels({QStringLiteral("Group List")});
    lvGroupList->setHeaderHidden(true);
    lvGroupList->setRootIsDecorated(false);
    lvGroupList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvGroupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvGroupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lvGroupList);
    connect(lvGroupList, &QTreeWidget::itemClicked, this, [this] { lvGroupListClick(); });
    connect(lvGroupList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // Clearing the list or the selection arrives with nothing selected and is passed
                // over, so currentIndex keeps its row.
                if (!selected.indexes().isEmpty()) lvGroupListSelectItem(selected.indexes().first().row(), true);
            });
}

TDicSelectGroupFrame::~TDicSelectGroupFrame() = default;

void TDicSelectGroupFrame::SetNotify(TDicSelectGroupNotify* notify) { notify_.reset(notify); }

void TDicSelectGroupFrame::RefreshList() {
    lvGroupList->clear();
    FillList();
    // The application's selection is asked for while initialIndex is -1. The answer is kept: if it
    // was 2, later refreshes select row 2 again.
    if (initialIndex == -1) initialIndex = AppGroups().GetSel();
    if (initialIndex != -1) SelectIndex(initialIndex);
}

void TDicSelectGroupFrame::FillList() {
    SelGroupArray& groups = AppGroups();
    for (int i = 0; i < groups.Count(); ++i)
        lvGroupList->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf16(groups[i]->name.c_str())}));
}

void TDicSelectGroupFrame::SelectIndex(int n) {
    if (n < 0 || n >= lvGroupList->topLevelItemCount()) return;
    QTreeWidgetItem* item = lvGroupList->topLevelItem(n);
    lvGroupList->setCurrentItem(item);
    item->setSelected(true);
    lvGroupList->scrollToItem(item);
    lvGroupList->viewport()->update();
    AfterSelect();
}

int TDicSelectGroupFrame::GetSelIndex() const {
    QList<QTreeWidgetItem*> selected = lvGroupList->selectedItems();
    return selected.isEmpty() ? -1 : lvGroupList->indexOfTopLevelItem(selected.first());
}

void TDicSelectGroupFrame::lvGroupListSelectItem(int index, bool selected) {
    if (!selected) return;
    // CanChangeFrom is not asked for the first selection, when there is no row to leave. If it
    // answers false, currentIndex stays and no Changed is sent.
    if (index != currentIndex && (currentIndex == -1 || CanChangeFrom(currentIndex))) ChangeSelection(index);
}

void TDicSelectGroupFrame::ChangeSelection(int n) {
    // Changed runs before currentIndex is updated, so a handler that reads the field still sees
    // the old row.
    if (notify_) notify_->Changed(n, currentIndex);
    currentIndex = n;
}
