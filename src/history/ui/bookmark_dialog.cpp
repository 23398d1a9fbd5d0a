/*
 * Shows the manager's bookmark tree in a tree widget and lets the user edit it there. RebuildTree
 * loads the file through the manager and hands each item over to a node; SaveTree goes the other
 * way with a deep copy, so between the two the nodes hold the working state and modified_ records
 * unsaved edits. Code that builds or moves nodes sets building_, which keeps the tree's signals
 * from being taken for user actions. Changed words reach the main window through two delayed
 * timers, one for the mark and one for the synchronous search. From showEvent to hideEvent a
 * TBookmarkUIImpl routes the manager's word operations to these nodes.
 */
#include "history/ui/bookmark_dialog.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QShowEvent>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/associate_execute.h"
#include "desktop/help.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/time_utils.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/window_helpers.h"
#include "history/bookmark_man.h"
#include "history/history_main.h"
#include "history/ui/bookmark_prop_dialog.h"
#include "history/ui/history_ui_common.h"
#include "settings/qn_profile.h"

namespace {

// Data role under which a node keeps its TBookmarkItem pointer, stored as a quintptr. The node
// owns that item, but Qt does not know it: deleting a node frees no item, so DeleteNodeItems has
// to run first.
constexpr int kItemRole = Qt::UserRole + 1;

// A QPointer turns null by itself when the dialog is destroyed, so the accessors at the end of the
// file need no reset.
QPointer<TBookmarkDialog> g_dialog;
// Lives outside the dialog, so the choice survives closing and reopening it, until the program
// ends.
bool g_sync_search = true;

__tnstrW W(const QString& s) { return __tnstrW(reinterpret_cast<const char16_t*>(s.utf16())); }

// The manager's word operations while the dialog is shown.
class TBookmarkUIImpl : public TBookmarkUI {
public:
    explicit TBookmarkUIImpl(TBookmarkDialog* dialog) : dialog_(dialog) {}
    void SetBookmark(const char16_t* word, bool on) override {
        // The QPointer is null once the dialog is destroyed; each operation then does nothing or
        // answers null or false.
        if (!dialog_) return;
        // SetWordMark answers whether the word was found, not whether a mark changed. So a word
        // already marked is not added twice, and unmarking an unknown word adds nothing.
        if (!dialog_->SetWordMark(word, on) && on) dialog_->AddTopLevel(word, true);
    }
    // The returned item stays owned by its node: the next RebuildTree or deletion of the node
    // frees it.
    TBookmarkItem* Add(const char16_t* word, bool mark) override {
        return dialog_ ? dialog_->AddTopLevel(word, mark) : nullptr;
    }
    // True for a marked word alone: FindWordMark gives 0 for a word present without a mark and -1
    // for a missing one.
    bool Find(const char16_t* word) override { return dialog_ && dialog_->FindWordMark(word) == 1; }
    void Sync() override {
        // Reloads only after a successful save, because RebuildTree throws the nodes away; after a
        // failed save the edits stay in the tree.
        if (dialog_ && dialog_->modified() && dialog_->SaveTree()) dialog_->RebuildTree(true);
    }

private:
    QPointer<TBookmarkDialog> dialog_;
};

// A deep copy of a node's subtree into the manager's form.
TBookmarkItem* CopySubtree(QTreeWidgetItem* node) {
    TBookmarkItem* source = TBookmarkDialog::ItemOf(node);
    // A node without an item still gets an empty one, so its children keep their place in the
    // copy.
    TBookmarkItem* copy = source ? source->CopyFields() : new TBookmarkItem;
    for (int i = 0; i < node->childCount(); ++i) TBookmarkItem::EnsureChildren(copy)->Add(CopySubtree(node->child(i)));
    return copy;
}

}  // namespace

// --- TBookmarkTree -----------------------------------------------------------

TBookmarkTree::TBookmarkTree(QWidget* parent) : QTreeWidget(parent) {}

// Ends an open edit from code, taking the typed text (keep) or dropping it. commitData writes the
// text into the node, which raises itemChanged and so NodeRenamed; it has to come before
// closeEditor, which gives up the editor.
void TBookmarkTree::EndEdit(bool keep) {
    if (!IsEditing()) return;
    QWidget* editor = QApplication::focusWidget();
    // The focus may be elsewhere, for instance in a menu; the line edit inside the viewport is
    // then taken as the editor.
    if (!editor || !viewport()->isAncestorOf(editor)) editor = viewport()->findChild<QLineEdit*>();
    if (!editor) return;
    if (keep) commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Any drag is accepted; a drop only ever moves the selected node.
void TBookmarkTree::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void TBookmarkTree::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void TBookmarkTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The base class is not called and the action is reported as ignored, since after a MoveAction
    // the view that began the drag would remove the dragged row itself. The move is left to the
    // NodeDropped handler, which keeps the node and its item. A drop on empty space does nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (target) emit NodeDropped(target);
}

// --- TBookmarkDialog ---------------------------------------------------------

TBookmarkDialog::TBookmarkDialog(QWidget* owner, TBookmarkMan* manager)
    : QDialog(owner), manager_(manager ? manager : &BookmarkMan()) {
    setObjectName("BookmarkDialog");
    setWindowTitle(QS(u"単語帳"));
    setSizeGripEnabled(true);
    resize(320, 460);
    tree_ = new TBookmarkTree(this);
    tree_->setObjectName("TreeView");
    tree_->setHeaderHidden(true);
    tree_->setIndentation(20);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No click or key opens an editor by itself. Edits begin with editItem, after EditStarted has
    // noted the node and its old text, which NodeRenamed relies on.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDefaultDropAction(Qt::MoveAction);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the tree's key releases, where the shortcuts taken away for an edit are
    // given back.
    tree_->installEventFilter(this);
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName("lbStatus");
    lbStatus_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tree_, 1);
    layout->addWidget(lbStatus_);

    pmPopup_ = new QMenu(this);
    pmPopup_->setObjectName("pmPopup");
    miSearch_ = AddMenuItem(pmPopup_, this, "miSearch", QS(u"検索(&S)"), QKeySequence(Qt::Key_Return));
    pmPopup_->setDefaultAction(miSearch_);
    QAction* miProperty =
        AddMenuItem(pmPopup_, this, "miProperty", QS(u"プロパティ(&R)"), QKeySequence(Qt::ALT | Qt::Key_Return));
    QAction* miEdit = AddMenuItem(pmPopup_, this, "miEdit", QS(u"登録語編集(&E)"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    QAction* miSelectEdit =
        AddMenuItem(pmPopup_, this, "miSelectEdit", QS(u"辞書選択＋編集"), QKeySequence(Qt::SHIFT | Qt::Key_Return));
    QAction* miEditWord = AddMenuItem(pmPopup_, this, "miEditWord", QS(u"見出し語変更"), QKeySequence(Qt::Key_F2));
    QAction* miToggleMark =
        AddMenuItem(pmPopup_, this, "miToggleMark", QS(u"暗記マーク反転(&M)"), QKeySequence(u"Ctrl+Space"_qs));
    miSearchWeb_ = pmPopup_->addMenu(QS(u"We&bで検索"));
    miSearchWeb_->setObjectName("miSearchWeb");
    pmPopup_->addSeparator();
    QAction* miCopyWord = AddMenuItem(pmPopup_, this, "miCopyWord", QS(u"見出語コピー(&C)"), QKeySequence(u"Ctrl+C"_qs));
    pmPopup_->addSeparator();
    miSyncSearch_ = AddMenuItem(pmPopup_, this, "miSyncSearch", QS(u"同期検索(&Y)"));
    miSyncSearch_->setCheckable(true);
    pmPopup_->addSeparator();
    QAction* miInsert = AddMenuItem(pmPopup_, this, "miInsert", QS(u"新規追加(&N)"), QKeySequence(Qt::Key_Insert));
    miDelete_ = AddMenuItem(pmPopup_, this, "miDelete", QS(u"削除(&D)"), QKeySequence(Qt::Key_Delete));
    pmPopup_->addSeparator();
    QAction* miMoveUp = AddMenuItem(pmPopup_, this, "miMoveUp", QS(u"上へ移動"), QKeySequence(u"Ctrl+Up"_qs));
    QAction* miMoveDown = AddMenuItem(pmPopup_, this, "miMoveDown", QS(u"下へ移動"), QKeySequence(u"Ctrl+Down"_qs));
    QAction* miMoveLeft = AddMenuItem(pmPopup_, this, "miMoveLeft", QS(u"左へ移動"), QKeySequence(u"Ctrl+Left"_qs));
    QAction* miMoveRight = AddMenuItem(pmPopup_, this, "miMoveRight", QS(u"右へ移動"), QKeySequence(u"Ctrl+Right"_qs));
    pmPopup_->addSeparator();
    QAction* miOpenFile = AddMenuItem(pmPopup_, this, "miOpenFile", QS(u"ファイルを開く(&O)"), QKeySequence(u"Ctrl+O"_qs));
    pmPopup_->addSeparator();
    QAction* miHelp = AddMenuItem(pmPopup_, this, "miHelp", QS(u"ヘルプ(&H)"), QKeySequence(Qt::Key_F1));
    auto* actEsc = new QAction(this);
    actEsc->setObjectName("actEsc");
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the dialog itself, since the action is in no menu and its shortcut would otherwise
    // have no widget to work in.
    addAction(actEsc);
    auto* actTab = new QAction(this);
    actTab->setObjectName("actTab");
    actTab->setShortcut(QKeySequence(Qt::Key_Tab));
    addAction(actTab);

    connect(miSearch_, &QAction::triggered, this, &TBookmarkDialog::SearchCommand);
    connect(miProperty, &QAction::triggered, this, &TBookmarkDialog::ShowProperties);
    // Shared by the two edit commands, which differ only in `choose`. An empty or missing
    // selection opens nothing.
    auto edit = [this](bool choose) {
        __tnstrW word = SelectedWord();
        if (!word.IsEmpty()) HistoryServices().EditWordDialog(this, word.c_str(), -1, nullptr, choose, 0);
    };
    connect(miEdit, &QAction::triggered, this, [edit] { edit(false); });
    connect(miSelectEdit, &QAction::triggered, this, [edit] { edit(true); });
    connect(miEditWord, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* node = tree_->currentItem()) {
            // Must precede editItem: it records the old text and removes the Return and Delete
            // shortcuts before the editor takes keys.
            EditStarted(node);
            tree_->editItem(node, 0);
        }
    });
    auto toggle = [this] { ToggleMark(tree_->currentItem()); };
    connect(miToggleMark, &QAction::triggered, this, toggle);
    connect(actTab, &QAction::triggered, this, toggle);
    connect(miCopyWord, &QAction::triggered, this, [this] {
        __tnstrW word = SelectedWord();
        if (!word.IsEmpty()) CopyTextToClipboard(this, word.c_str(), static_cast<int>(word.Length()));
    });
    connect(miSyncSearch_, &QAction::triggered, this, [this] {
        // A checkable action has already flipped its own check mark when triggered arrives;
        // setting it from the variable keeps the two equal.
        g_sync_search = !g_sync_search;
        miSyncSearch_->setChecked(g_sync_search);
    });
    connect(miInsert, &QAction::triggered, this, &TBookmarkDialog::InsertItem);
    connect(miDelete_, &QAction::triggered, this, &TBookmarkDialog::DeleteItem);
    connect(miMoveUp, &QAction::triggered, this, &TBookmarkDialog::MoveUp);
    connect(miMoveDown, &QAction::triggered, this, &TBookmarkDialog::MoveDown);
    connect(miMoveLeft, &QAction::triggered, this, &TBookmarkDialog::MoveLeft);
    connect(miMoveRight, &QAction::triggered, this, &TBookmarkDialog::MoveRight);
    connect(miOpenFile, &QAction::triggered, this, &TBookmarkDialog::OpenFile);
    connect(miHelp, &QAction::triggered, this, [this] { ShowHelpTopic(this, 8512); });
    // Close rather than reject, so that Escape passes through closeEvent, which ends an open edit
    // or saves the tree.
    connect(actEsc, &QAction::triggered, this, &QDialog::close);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdatePopup();
        pmPopup_->popup(tree_->viewport()->mapToGlobal(at));
    });
    // itemChanged also comes for icon and data changes, so it counts as a rename only for the node
    // being edited and outside code that sets building_.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        if (!building_ && node == editing_) NodeRenamed(node);
    });
    // The delegate commits the text before it signals closeEditor, so editing_ still names the
    // node when the rename arrives.
    connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EditEnded(); });
    // Takes the new current node. While building_ is set nothing follows, so filling or
    // rearranging the tree starts no search.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (building_ || !node) return;
        if (TBookmarkItem* item = ItemOf(node)) item->word = W(node->text(0));
        RestartSearch();
    });
    connect(tree_, &TBookmarkTree::NodeDropped, this, [this](QTreeWidgetItem* target) {
        // The dragged node is the current one, as the tree allows a single selection. Its open
        // edit is committed before the node is taken out of the tree.
        QTreeWidgetItem* node = tree_->currentItem();
        tree_->EndEdit(true);
        if (node) MoveInFront(node, target);
    });

    tmSearch_ = new QTimer(this);
    tmSearch_->setObjectName("tmSearch");
    tmSearch_->setSingleShot(true);
    tmNotify_ = new QTimer(this);
    tmNotify_->setObjectName("tmNotify");
    tmNotify_->setSingleShot(true);
    // The short delay lets the handler that started the timer finish first, so tmNotifyTimer looks
    // at the tree as it is after the rename or deletion.
    tmNotify_->setInterval(10);
    refresh_ = new QTimer(this);
    refresh_->setObjectName("RefreshTimer");
    refresh_->setInterval(3000);
    connect(tmSearch_, &QTimer::timeout, this, &TBookmarkDialog::SyncSearchFire);
    connect(tmNotify_, &QTimer::timeout, this, &TBookmarkDialog::tmNotifyTimer);
    connect(refresh_, &QTimer::timeout, this, &TBookmarkDialog::RefreshTimer);
    refresh_->start();
}

TBookmarkDialog::~TBookmarkDialog() {
    // The manager must not keep a UI object that refers to a dialog being destroyed.
    if (manager_->GetUI()) manager_->SetUI(nullptr);
    // Frees the items while the tree still exists; the tree widget, a child of the dialog, goes
    // later and would delete the nodes alone.
    ClearNodes();
}

// Null for a null node, and for a node whose data was cleared by DeleteNodeItems, as an empty
// QVariant converts to 0.
TBookmarkItem* TBookmarkDialog::ItemOf(QTreeWidgetItem* node) {
    return node ? reinterpret_cast<TBookmarkItem*>(node->data(0, kItemRole).value<quintptr>()) : nullptr;
}

void TBookmarkDialog::UpdateNodeImage(QTreeWidgetItem* node) {
    TBookmarkItem* item = ItemOf(node);
    node->setIcon(0, MarkIcon(item && item->marked() ? 1 : 0));
}

// Makes a node that takes over `item` and puts it at `index` of `parent`; a null parent means the
// top level, a negative index the end. The node is filled before it joins the tree, so these
// settings raise no itemChanged. Children of the item are not followed; RebuildTree does that.
QTreeWidgetItem* TBookmarkDialog::NewNode(TBookmarkItem* item, QTreeWidgetItem* parent, int index) {
    auto* node = new QTreeWidgetItem;
    node->setText(0, QS(item->word.c_str()));
    node->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setFont(0, WordFont());
    UpdateNodeImage(node);
    if (parent) {
        if (index < 0) parent->addChild(node);
        else parent->insertChild(index, node);
    } else {
        if (index < 0) tree_->addTopLevelItem(node);
        else tree_->insertTopLevelItem(index, node);
    }
    return node;
}

// Frees the items of a whole subtree, children first, but leaves the nodes for the caller to
// delete. Clearing the data makes ItemOf answer null if a signal reaches such a node before it is
// gone.
void TBookmarkDialog::DeleteNodeItems(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) DeleteNodeItems(node->child(i));
    delete ItemOf(node);
    node->setData(0, kItemRole, QVariant());
}

void TBookmarkDialog::ClearNodes() {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) DeleteNodeItems(tree_->topLevelItem(i));
    // The node it may point to is deleted by clear().
    editing_ = nullptr;
    tree_->clear();
}

// A snapshot in display order, each parent before its children. For A with children B and C,
// followed by D, the order is A, B, C, D; AbsoluteIndex gives C the number 2, and that number is
// what the profile stores as the selection.
QList<QTreeWidgetItem*> TBookmarkDialog::Nodes() const {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) out.append(*it);
    return out;
}

int TBookmarkDialog::AbsoluteIndex(QTreeWidgetItem* node) const {
    return node ? static_cast<int>(Nodes().indexOf(node)) : -1;
}

void TBookmarkDialog::SelectAbsolute(int index) {
    QList<QTreeWidgetItem*> nodes = Nodes();
    if (nodes.isEmpty()) return;
    // A number past the end, say 7 after a reload left 5 nodes, falls back to the first node.
    QTreeWidgetItem* node = index >= 0 && index < nodes.size() ? nodes[index] : nodes.first();
    tree_->setCurrentItem(node);
}

__tnstrW TBookmarkDialog::SelectedWord() const {
    TBookmarkItem* item = ItemOf(tree_->currentItem());
    return item ? item->word : __tnstrW();
}

// Marks or unmarks every node showing exactly this word, so duplicates agree. Returns true when
// the word was found, even if its mark was already right; modified_ is set only for a real change.
bool TBookmarkDialog::SetWordMark(const char16_t* word, bool mark) {
    bool found = false;
    for (QTreeWidgetItem* node : Nodes()) {
        if (W(node->text(0)).ToWideString() != std::u16string_view(word)) continue;
        found = true;
        TBookmarkItem* item = ItemOf(node);
        if (!item || item->marked() == mark) continue;
        item->flags = mark ? (item->flags | kBookmarkMark) : (item->flags & ~kBookmarkMark);
        UpdateNodeImage(node);
        SetModified();
    }
    return found;
}

// Answers for the first node with the word: 1 marked, 0 unmarked, -1 when no node has it.
int TBookmarkDialog::FindWordMark(const char16_t* word) {
    for (QTreeWidgetItem* node : Nodes()) {
        if (W(node->text(0)).ToWideString() != std::u16string_view(word)) continue;
        TBookmarkItem* item = ItemOf(node);
        return item && item->marked() ? 1 : 0;
    }
    return -1;
}

TBookmarkItem* TBookmarkDialog::AddTopLevel(const char16_t* word, bool mark) {
    auto* item = new TBookmarkItem(word, GetUnixTime64(nullptr), mark ? kBookmarkMark : 0, u"");
    building_ = true;
    NewNode(item, nullptr);
    building_ = false;
    SetModified();
    return item;
}

// Works by word, not by node: all duplicates change together, then the main window is told through
// attribute bit 0x20. A node with an empty word cannot be marked.
void TBookmarkDialog::ToggleMark(QTreeWidgetItem* node) {
    TBookmarkItem* item = ItemOf(node);
    if (!item || item->word.IsEmpty()) return;
    bool mark = !item->marked();
    SetWordMark(item->word.c_str(), mark);
    if (THistoryUIMain* main = GetHistoryUIMain()) main->UpdateWordAttr(item->word.c_str(), 0x20, mark ? 0x20 : 0);
}

// Replaces all nodes with the file's content, without saving and without asking. The callers have
// just saved, have no unsaved edits, or are showing the dialog. The selection is kept by position,
// not by word.
void TBookmarkDialog::RebuildTree(bool keep_selection) {
    int selected = std::max(0, AbsoluteIndex(tree_->currentItem()));
    building_ = true;
    tree_->setUpdatesEnabled(false);
    manager_->Load();
    ClearNodes();
    TBookmarkItems* top = manager_->DetachTree();
    // Each node takes its item; the arrays that held them go.
    struct Pending {
        TBookmarkItems* items;
        QTreeWidgetItem* parent;
    };
    // An explicit stack instead of recursion. Siblings are added in one loop, so their order
    // holds; the stack decides only which subtree is filled next.
    std::vector<Pending> stack;
    if (top) stack.push_back({top, nullptr});
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        for (int i = 0; i < p.items->Count(); ++i) {
            TBookmarkItem* item = p.items->Item(i);
            TBookmarkItems* children = item->children;
            // From here the hierarchy lives in the nodes; the item would otherwise keep pointing
            // at an array that is deleted once its turn comes.
            item->children = nullptr;
            QTreeWidgetItem* node = NewNode(item, p.parent);
            if (children) stack.push_back({children, node});
        }
        // Lets go of the items first, so that deleting the array does not take along those now
        // owned by nodes.
        p.items->Detach();
        delete p.items;
    }
    tree_->expandAll();
    tree_->setUpdatesEnabled(true);
    building_ = false;
    // Runs after building_ is cleared, so selecting a node here can start the synchronous search.
    if (keep_selection) SelectAbsolute(selected);
}

// Gives the manager a fresh copy of the tree and has it write the file. On failure it shows a
// message and returns false with modified_ still set, so callers must not discard the nodes. An
// empty tree is attached as null.
bool TBookmarkDialog::SaveTree() {
    delete manager_->DetachTree();
    TBookmarkItems* top = nullptr;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        if (!top) top = new TBookmarkItems;
        top->Add(CopySubtree(tree_->topLevelItem(i)));
    }
    manager_->AttachTree(top);
    manager_->SetModified(true);
    bool ok = manager_->Save() == 1;
    if (!ok) {
        __tnstrW text(u"単語帳ファイルを保存できませんでした。変更はまだ保存されていません。\n");
        text.tnstrAppend(manager_->GetFileName().c_str());
        MsgBox(this, text.c_str(), u"Qarn/Unicode", kMbOk | kMbIconError);
        return false;
    }
    // The manager keeps the tree it saved; the nodes keep their own items.
    modified_ = false;
    lbStatus_->hide();
    return true;
}

// While a word is being edited the command only finishes the edit. Otherwise it sets the main
// window's input word if it differs and starts the search even when the word is the same.
void TBookmarkDialog::SearchCommand() {
    if (tree_->IsEditing()) {
        tree_->EndEdit(true);
        return;
    }
    __tnstrW word = SelectedWord();
    THistoryUIMain* main = GetHistoryUIMain();
    if (word.IsEmpty() || !main) return;
    if (CompareUnitsW(main->GetInputWord().c_str(), word.c_str()) != 0) main->SetInputWord(word.c_str(), true);
    main->SubSearch(nullptr);
}

void TBookmarkDialog::InsertItem() {
    auto* item = new TBookmarkItem(u"", GetUnixTime64(nullptr), 0, u"");
    QTreeWidgetItem* current = tree_->currentItem();
    building_ = true;
    QTreeWidgetItem* node;
    if (current) {
        QTreeWidgetItem* parent = current->parent();
        int index = parent ? parent->indexOfChild(current) : tree_->indexOfTopLevelItem(current);
        // Goes right behind the current node under the same parent: with the current node at index
        // 2 the new one gets index 3.
        node = NewNode(item, parent, index + 1);
    } else {
        node = NewNode(item, nullptr);
    }
    building_ = false;
    tree_->setCurrentItem(node);
    SetModified();
    // Records the empty text as the old word, so whatever is typed counts as a rename and the main
    // window is notified.
    EditStarted(node);
    tree_->editItem(node, 0);
}

void TBookmarkDialog::DeleteItem() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    // Read before the node goes. The empty new word tells tmNotifyTimer that there is nothing to
    // update besides the old one.
    old_word_ = W(node->text(0));
    new_word_.Clear();
    tmNotify_->start();
    DeleteNodeItems(node);
    delete node;
    SetModified();
}

namespace {

// Taking a node out of the tree loses the expanded state of its subtree, so it is set again after
// insertion; the dialog shows the tree fully expanded after a load.
void ExpandSubtree(QTreeWidgetItem* node) {
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i) ExpandSubtree(node->child(i));
}

// Moves `node` to index `at` of `parent` (null: the top level).
void Reinsert(QTreeWidget* tree, QTreeWidgetItem* node, QTreeWidgetItem* parent, int at) {
    // `at` counts places after the node has been taken out, which matters when the parent stays
    // the same. Callers hold building_, so the selection set here starts no search.
    QTreeWidgetItem* old_parent = node->parent();
    QTreeWidgetItem* taken = old_parent ? old_parent->takeChild(old_parent->indexOfChild(node))
                                        : tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
    if (parent) parent->insertChild(at, taken);
    else tree->insertTopLevelItem(at, taken);
    ExpandSubtree(taken);
    tree->setCurrentItem(taken);
}

// Top-level nodes have a null parent() and are counted through the tree instead.
int IndexIn(QTreeWidget* tree, QTreeWidgetItem* node) {
    return node->parent() ? node->parent()->indexOfChild(node) : tree->indexOfTopLevelItem(node);
}

int CountIn(QTreeWidget* tree, QTreeWidgetItem* parent) {
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

}  // namespace

void TBookmarkDialog::MoveInFront(QTreeWidgetItem* node, QTreeWidgetItem* target) {
    if (!node || !target || node == target) return;
    // Never into its own subtree.
    for (QTreeWidgetItem* p = target; p; p = p->parent())
        if (p == node) return;
    building_ = true;
    // Taken out first, the target's place is where the node goes.
    QTreeWidgetItem* parent = node->parent();
    QTreeWidgetItem* taken = parent ? parent->takeChild(parent->indexOfChild(node))
                                    : tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(node));
    QTreeWidgetItem* target_parent = target->parent();
    // Looked up after the removal, which may have shifted it. In A, B, C, D, moving A onto D
    // leaves B, C, D with D at 2, giving B, C, A, D.
    int at = target_parent ? target_parent->indexOfChild(target) : tree_->indexOfTopLevelItem(target);
    if (target_parent) target_parent->insertChild(at, taken);
    else tree_->insertTopLevelItem(at, taken);
    ExpandSubtree(taken);
    tree_->setCurrentItem(taken);
    building_ = false;
    SetModified();
}


void TBookmarkDialog::MoveUp() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    // Commits the typed text before the node is taken out, which would close its editor.
    tree_->EndEdit(true);
    int i = IndexIn(tree_, node);
    if (i <= 0) return;
    building_ = true;
    Reinsert(tree_, node, node->parent(), i - 1);
    building_ = false;
    SetModified();
}

void TBookmarkDialog::MoveDown() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    tree_->EndEdit(true);
    int i = IndexIn(tree_, node);
    if (i + 1 >= CountIn(tree_, node->parent())) return;
    building_ = true;
    // Removal closes the gap, so i + 1 is one place further down: for B in A, B, C, i is 1; A, C
    // remain and index 2 gives A, C, B.
    Reinsert(tree_, node, node->parent(), i + 1);
    building_ = false;
    SetModified();
}

// Makes the node the next sibling of its parent: with the parent at index 1 of its own list the
// node goes to 2. A top-level node stays where it is.
void TBookmarkDialog::MoveLeft() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node || !node->parent()) return;
    tree_->EndEdit(true);
    QTreeWidgetItem* parent = node->parent();
    building_ = true;
    Reinsert(tree_, node, parent->parent(), IndexIn(tree_, parent) + 1);
    building_ = false;
    SetModified();
}

// Makes the node the last child of the sibling above it; the first node of a list has none and
// stays. Taking the node out does not move that sibling, so the pointer and its child count stay
// right.
void TBookmarkDialog::MoveRight() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    tree_->EndEdit(true);
    int i = IndexIn(tree_, node);
    if (i <= 0) return;
    QTreeWidgetItem* previous = node->parent() ? node->parent()->child(i - 1) : tree_->topLevelItem(i - 1);
    building_ = true;
    Reinsert(tree_, node, previous, previous->childCount());
    previous->setExpanded(true);
    building_ = false;
    SetModified();
}

void TBookmarkDialog::ShowProperties() {
    QTreeWidgetItem* node = tree_->currentItem();
    TBookmarkItem* item = ItemOf(node);
    if (!item) return;
    TBookmarkPropDialog props(this);
    props.edWord->setText(node->text(0));
    props.edComment->setText(QS(item->comment.c_str()));
    __tnstrW date;
    FormatDateTimeText(date, item->time);
    props.lbDate->setText(QS(date.c_str()));
    props.cbMark->setChecked(item->marked());
    if (props.exec() != QDialog::Accepted) return;
    SetModified();
    item->comment = W(props.edComment->text());
    __tnstrW word = W(props.edWord->text());
    if (W(node->text(0)).ToWideString() != word.ToWideString()) {
        // Compared before the node gets its new text. Both timers fire later from the event loop,
        // when the node and the item already hold the new word.
        old_word_ = W(node->text(0));
        new_word_ = word;
        tmNotify_->start();
        RestartSearch();
    }
    item->word = word;
    building_ = true;
    node->setText(0, QS(item->word.c_str()));
    building_ = false;
    // Comes last because ToggleMark finds nodes by their text and the item's word, which must both
    // be the new word by now.
    if (props.cbMark->isChecked() != item->marked()) ToggleMark(node);
}

void TBookmarkDialog::OpenFile() {
    tree_->EndEdit(true);
    // The file on disk must hold the edits before another program opens it; when saving fails,
    // SaveTree has already told the user.
    if (modified_ && !SaveTree()) return;
    if (AssociateExecute(this, manager_->GetFileName().c_str(), 9, true)) close();
    else MsgBox(this, GetResText(0x1000015A), u"Qarn/Unicode", kMbOk);
}

void TBookmarkDialog::EditStarted(QTreeWidgetItem* node) {
    editing_ = node;
    text_before_edit_ = node->text(0);
    // With these shortcuts off, Return and Delete reach the line editor instead of searching or
    // deleting the node.
    RemoveEditShortcuts();
}

void TBookmarkDialog::EditEnded() {
    editing_ = nullptr;
    // The keys are recorded in showEvent; while they are empty there is nothing to give back.
    if (!search_keys_.isEmpty()) RestoreEditShortcuts();
}

// Takes over the text typed into a node: updates the item, starts the search timer and, if the
// text really changed, has the main window notified.
void TBookmarkDialog::NodeRenamed(QTreeWidgetItem* node) {
    QString text = node->text(0);
    old_word_ = W(text_before_edit_);
    new_word_ = W(text);
    if (TBookmarkItem* item = ItemOf(node)) item->word = new_word_;
    SetModified();
    RestartSearch();
    if (text != text_before_edit_) {
        for (QTreeWidgetItem* other : Nodes()) {
            if (other == node || other->text(0) != text) continue;
            TBookmarkItem* mine = ItemOf(node);
            TBookmarkItem* theirs = ItemOf(other);
            if (mine && theirs)
                mine->flags = (mine->flags & ~kBookmarkMark) | (theirs->flags & kBookmarkMark);
            // Setting the icon raises itemChanged for the node still being edited, which would
            // enter this method again.
            building_ = true;
            UpdateNodeImage(node);
            building_ = false;
            break;
        }
        tmNotify_->start();
    }
    // Updated last, so that a further change during the same edit is compared with this text.
    text_before_edit_ = text;
}

void TBookmarkDialog::RemoveEditShortcuts() {
    miSearch_->setShortcut(QKeySequence());
    miDelete_->setShortcut(QKeySequence());
}

void TBookmarkDialog::RestoreEditShortcuts() {
    miSearch_->setShortcut(search_keys_);
    miDelete_->setShortcut(delete_keys_);
}

bool TBookmarkDialog::eventFilter(QObject* watched, QEvent* event) {
    // Catches edits that ended without EditEnded: EndEdit closes the editor through the view,
    // which does not raise the delegate's closeEditor signal.
    if (watched == tree_ && event->type() == QEvent::KeyRelease && !tree_->IsEditing() &&
        miSearch_->shortcut().isEmpty() && !search_keys_.isEmpty())
        RestoreEditShortcuts();
    return QDialog::eventFilter(watched, event);
}

void TBookmarkDialog::UpdatePopup() {
    if (!search_keys_.isEmpty()) RestoreEditShortcuts();
    FillWebSearchMenu(miSearchWeb_, this, tree_->currentItem() != nullptr, [this] { return SelectedWord(); });
}

void TBookmarkDialog::RestartSearch() {
    // Starting a running timer begins its wait anew, so moving quickly through the list leads to
    // one search, for the node where the selection rests.
    if (g_sync_search && tree_->currentItem()) tmSearch_->start();
}

// Puts the selected word into the main window's input when it differs; unlike SearchCommand it
// does not call SubSearch.
void TBookmarkDialog::SyncSearchFire() {
    tmSearch_->stop();
    __tnstrW word = SelectedWord();
    THistoryUIMain* main = GetHistoryUIMain();
    if (word.IsEmpty() || !main) return;
    if (CompareUnitsW(main->GetInputWord().c_str(), word.c_str()) != 0) main->SetInputWord(word.c_str(), true);
}

void TBookmarkDialog::tmNotifyTimer() {
    THistoryUIMain* main = GetHistoryUIMain();
    if (!main) return;
    // The old word loses its mark only when no node has it any more. If one of two "cat" nodes is
    // renamed, FindWordMark still finds the other and "cat" keeps its attribute.
    if (!old_word_.IsEmpty() && FindWordMark(old_word_.c_str()) < 0) main->UpdateWordAttr(old_word_.c_str(), 0x20, 0);
    QTreeWidgetItem* node = tree_->currentItem();
    // new_word_ only tells that there is something to update; the word and mark sent are those of
    // the current node.
    if (!new_word_.IsEmpty() && node) {
        TBookmarkItem* item = ItemOf(node);
        main->UpdateWordAttr(W(node->text(0)).c_str(), 0x20, item && item->marked() ? 0x20 : 0);
    }
}

void TBookmarkDialog::RefreshTimer() {
    if (!manager_->IsFileChanged()) return;
    if (modified_) {
        // Unsaved edits stay; the next save writes them over the file.
        lbStatus_->setText(QS(u"ファイルが他で変更されました。保存するとこの内容で上書きします。"));
        lbStatus_->show();
        return;
    }
    TraceLogPrintf("BookmarkDlg: reload");
    RebuildTree(true);
}

void TBookmarkDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window;
    // reloading then would drop unsaved edits.
    if (event->spontaneous()) return;
    LoadFormPosByName(u"Bookmark", this);
    miSyncSearch_->setChecked(g_sync_search);
    // Set before the selection below, which can start this timer.
    tmSearch_->setInterval(kKeyboardSpeed * 2 + 100);
    RebuildTree(false);
    SelectAbsolute(AppProfile().ReadInteger(u"Bookmark", u"ItemSel", 0));
    // Read from the actions before any edit empties them; RestoreEditShortcuts puts these values
    // back.
    search_keys_ = miSearch_->shortcut();
    delete_keys_ = miDelete_->shortcut();
    manager_->SetUI(new TBookmarkUIImpl(this));
}

void TBookmarkDialog::closeEvent(QCloseEvent* event) {
    if (tree_->IsEditing()) {
        // A close during an edit ends only the edit and the dialog stays open. The typed text is
        // dropped while the dialog's result is Rejected, and kept otherwise.
        tree_->EndEdit(result() != QDialog::Rejected);
        event->ignore();
        return;
    }
    if (modified_ && !SaveTree()) {
        event->ignore();  // the edits stay on screen, unsaved
        return;
    }
    QDialog::closeEvent(event);
}

void TBookmarkDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    // From here the manager's word operations no longer go through the dialog's nodes; showEvent
    // installs a new object.
    manager_->SetUI(nullptr);
    SaveFormPosByName(u"Bookmark", this);
    // With no current node the index is -1 and 0 is stored, so the next showing selects the first
    // node.
    AppProfile().WriteInteger(u"Bookmark", u"ItemSel", std::max(0, AbsoluteIndex(tree_->currentItem())));
}

TBookmarkDialog* OpenBookmarkDialog(QWidget* owner) { return OpenOnce(g_dialog, owner); }

void CloseBookmarkDialog() { CloseOnce(g_dialog); }

// Null when no dialog exists; callers have to test it.
TBookmarkDialog* GetBookmarkDialog() { return g_dialog; }

bool IsBookmarkDialogVisible() { return g_dialog && g_dialog->isVisible(); }
