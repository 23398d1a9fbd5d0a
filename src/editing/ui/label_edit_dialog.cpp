/*
 * Loads the label file into a tree under one fixed root, lets the user rearrange it, and writes it
 * back on OK. The tree items are the working copy: texts and list options live in them, and a
 * ListArray exists only while loading and saving. Commands from the menu, the shortcuts and drops
 * change the tree and then set the modified flag, which blocks opening the file outside and makes
 * Cancel ask first. An edit in place comes before everything else: OK and Cancel first end it, and
 * the shortcuts that would take its keys are switched off meanwhile.
 */
#include "editing/ui/label_edit_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <functional>

#include "desktop/help.h"
#include "desktop/ui/edit_keys.h"
#include "dictionary/file_link_view.h"
#include "editing/label_list.h"
#include "editing/ui/labeling_menu.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/ui/form_position.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kStrSeparator = 4001;
constexpr uint32_t kStrColumnBreak = 4002;

// The four options of a list sit in column 0 of its node under these roles, apart from the visible
// text.
enum Role : int { kAppend = Qt::UserRole + 1, kComment, kLeft, kRight };

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }

QString StringText(uint32_t id, const char16_t* fallback) {
    const char16_t* text = LoadResString(id);
    return Q(text && *text ? text : fallback);
}

std::unique_ptr<TRegKey> LabelingKey() { return std::unique_ptr<TRegKey>(AppProfile().CreateKey(u"Labeling")); }

// The tree of the editor: a drop places the dragged node before the node
// it lands on, and nothing else moves.
class LabelTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem*, QTreeWidgetItem*)> on_drop;

protected:
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->source() == this)
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        QTreeWidgetItem* moved = currentItem();
        // The ignore action keeps the view that started the drag from removing the source row
        // afterwards, as it would for a move. The base handler is not called either, so `on_drop`
        // alone changes the tree; a drop on empty space has no target and does nothing.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        if (target && moved && on_drop) on_drop(moved, target);
    }
};

// Ctrl+Backspace in an edit of the option dialog deletes the word before
// the caret.
class WordDeleteFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Backspace || !(key->modifiers() & Qt::ControlModifier)) return false;
        // The code goes in as a variable because the call can clear it. Zero afterwards means the
        // key was used up, and the event stops here; otherwise the edit handles it as usual.
        int code = kKeyCtrlBackspace;
        DeleteWordBeforeCaret(static_cast<QWidget*>(watched), code);
        return code == 0;
    }
};

// The OK, Cancel and Help buttons of both dialogs, in a row after `left`
// (null: none); Help shows the topic that `topic` answers at the time.
QHBoxLayout* OkCancelHelp(QDialog* dialog, const QString& ok_caption, QWidget* left,
                          const std::function<int()>& topic) {
    auto* ok = new QPushButton(ok_caption, dialog);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName("btnCancel");
    auto* help = new QPushButton(QStringLiteral("Help"), dialog);
    help->setObjectName("btnHelp");
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The topic is asked for at the click and not when the row is built, so a later change of
    // context would still be followed.
    QObject::connect(help, &QPushButton::clicked, dialog, [dialog, topic] { ShowHelpTopic(dialog, topic()); });
    auto* row = new QHBoxLayout;
    if (left) row->addWidget(left);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

}  // namespace

// A null node gives the default record, so a caller may pass the parent of a top-level item
// without a check.
ListItemEdit NodeOptions(const QTreeWidgetItem* node) {
    ListItemEdit o;
    if (!node) return o;
    o.append = node->data(0, kAppend).toBool();
    o.comment = node->data(0, kComment).toBool();
    o.left = node->data(0, kLeft).toString();
    o.right = node->data(0, kRight).toString();
    return o;
}

void SetNodeOptions(QTreeWidgetItem* node, const ListItemEdit& o) {
    node->setData(0, kAppend, o.append);
    node->setData(0, kComment, o.comment);
    node->setData(0, kLeft, o.left);
    node->setData(0, kRight, o.right);
}

// The node must come in without children, because the second loop finds the node of list item i as
// child i. Options are set on the node itself, and each child starts with an empty record that the
// recursion replaces when the item has a sub-list.
void FillLabelTree(const ListArray& list, QTreeWidgetItem* node) {
    ListItemEdit o;
    o.left = QString::fromStdU16String(list.left);
    o.right = QString::fromStdU16String(list.right);
    // The append flag is worked out from the strings, not read from the list: with either string
    // present it is on, with both empty it is off.
    o.append = !o.left.isEmpty() || !o.right.isEmpty();
    o.comment = list.comment;
    SetNodeOptions(node, o);
    for (int i = 0; i < list.Count(); ++i) {
        auto* child = new QTreeWidgetItem(node, {QString::fromStdU16String(list.Item(i).text)});
        child->setFlags(child->flags() | Qt::ItemIsEditable);
        SetNodeOptions(child, ListItemEdit());
    }
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i).sub) FillLabelTree(*list.Item(i).sub, node->child(i));
}

// Writes into a list that should be empty, since labels are only added. The children alone decide
// the kind of an entry: a node with at least one becomes a sub-list, and a node that has lost its
// last child is stored as a plain label, without its options.
void BuildLabelList(ListArray* list, const QTreeWidgetItem* node) {
    const ListItemEdit o = NodeOptions(node);
    list->decorate = o.append;
    // The strings are handed over only with the append flag on, so text kept in the node while the
    // option is off does not reach the list.
    if (o.append) {
        list->left = o.left.toStdU16String();
        list->right = o.right.toStdU16String();
    }
    list->comment = o.comment;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const std::u16string text = child->text(0).toStdU16String();
        if (child->childCount() > 0)
            BuildLabelList(&list->AddSubList(text), child);
        else
            list->AddLabel(text);
    }
}

// ---- TLabelConfigDialog

TLabelConfigDialog::TLabelConfigDialog(QWidget* owner, int help_context) : QDialog(owner), help_context_(help_context) {
    setWindowTitle(QStringLiteral("ラベリングオプション"));
    cbAppendStr = new QCheckBox(QStringLiteral("貼り付け時に文字列を付加(&A)"), this);
    cbAppendStr->setObjectName("cbAppendStr");
    lbLeft = new QLabel(QStringLiteral("左側(&L):"), this);
    lbLeft->setObjectName("lbLeft");
    edLeft = new QLineEdit(this);
    edLeft->setObjectName("edLeft");
    lbLeft->setBuddy(edLeft);
    lbRight = new QLabel(QStringLiteral("右側(&R):"), this);
    lbRight->setObjectName("lbRight");
    edRight = new QLineEdit(this);
    edRight->setObjectName("edRight");
    lbRight->setBuddy(edRight);
    cbComment = new QCheckBox(QStringLiteral("貼り付け時 ; (ｾﾐｺﾛﾝ)以降はｺﾒﾝﾄ扱い(&C)"), this);
    cbComment->setObjectName("cbComment");
    auto* apply = new QGroupBox(QStringLiteral("適用範囲"), this);
    apply->setObjectName("rgApply");
    rbApplyChildren = new QRadioButton(QStringLiteral("１つ下の階層の項目に適用(&O)"), apply);
    rbApplyChildren->setObjectName("rbApplyChildren");
    rbApplyAll = new QRadioButton(QStringLiteral("以下の階層全ての項目に適用(&P)"), apply);
    rbApplyAll->setObjectName("rbApplyAll");
    rbApplyChildren->setChecked(true);
    auto* apply_layout = new QVBoxLayout(apply);
    apply_layout->addWidget(rbApplyChildren);
    apply_layout->addWidget(rbApplyAll);

    connect(cbAppendStr, &QCheckBox::toggled, this, &TLabelConfigDialog::UpdateEnabled);

    auto* filter = new WordDeleteFilter(this);
    edLeft->installEventFilter(filter);
    edRight->installEventFilter(filter);

    auto* grid = new QGridLayout;
    grid->addWidget(cbAppendStr, 0, 0, 1, 2);
    grid->addWidget(lbLeft, 1, 0);
    grid->addWidget(edLeft, 1, 1);
    grid->addWidget(lbRight, 2, 0);
    grid->addWidget(edRight, 2, 1);
    grid->addWidget(cbComment, 3, 0, 1, 2);
    grid->addWidget(apply, 4, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(OkCancelHelp(this, QStringLiteral("OK"), nullptr, [this] { return help_context_; }));
    // A check box that starts unchecked sends no toggled signal, so the first state of the fields
    // has to be set by hand.
    UpdateEnabled();
}

// 0 stands for the list itself, 1 for the list and all lists below it; EditOptions acts on the 1.
int TLabelConfigDialog::ApplyIndex() const { return rbApplyAll->isChecked() ? 1 : 0; }

void TLabelConfigDialog::UpdateEnabled() {
    const bool on = cbAppendStr->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lbLeft), static_cast<QWidget*>(edLeft), static_cast<QWidget*>(lbRight),
                       static_cast<QWidget*>(edRight)})
        w->setEnabled(on);
}

void TLabelConfigDialog::showEvent(QShowEvent* e) {
    UpdateEnabled();
    QDialog::showEvent(e);
    if (parentWidget()) CenterFormOver(this, parentWidget());
}

// ---- TLabelEditDialog

TLabelEditDialog::TLabelEditDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ラベルの編集"));
    resize(420, 460);
    auto* tree = new LabelTree(this);
    tree_ = tree;
    tree_->setObjectName("TreeView");
    tree_->setHeaderHidden(true);
    tree_->setIndentation(19);
    // No key or click opens an editor by itself. Editing starts only through EditLabel, which can
    // therefore turn off the competing shortcuts first.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->on_drop = [this](QTreeWidgetItem* moved, QTreeWidgetItem* target) { DropBefore(moved, target); };
    tree_->installEventFilter(this);

    preview_ = new QLabel(this);
    preview_->setObjectName("lbLabel");
    right_click_ = new QCheckBox(QStringLiteral("右ｸﾘｯｸで表示(&C)"), this);
    right_click_->setObjectName("cbRightClick");

    popup_ = new QMenu(this);
    popup_->setObjectName("MainPopup");
    edit_ = AddItem("miEdit", QStringLiteral("オプション編集(&E)..."), QKeySequence(Qt::Key_Return));
    popup_->setDefaultAction(edit_);
    label_ = AddItem("miLabel", QStringLiteral("ラベル編集(&L)"), QKeySequence(Qt::Key_F2));
    QAction* insert = AddItem("miInsert", QStringLiteral("新規追加(&N)"), QKeySequence(Qt::Key_Insert));
    delete_ = AddItem("miDelete", QStringLiteral("削除(&E)"), QKeySequence(Qt::Key_Delete));
    popup_->addSeparator();
    right_ = AddItem("miRight", QStringLiteral("右へ移動(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    left_ = AddItem("miLeft", QStringLiteral("左へ移動(&L)"), QKeySequence(Qt::CTRL | Qt::Key_Left));
    up_ = AddItem("miUp", QStringLiteral("上へ移動(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    down_ = AddItem("miDown", QStringLiteral("下へ移動(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    popup_->addSeparator();
    open_file_ = AddItem("miOpenFile", QStringLiteral("エディタで開く(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(edit_, &QAction::triggered, this, &TLabelEditDialog::EditOptions);
    connect(label_, &QAction::triggered, this, &TLabelEditDialog::EditLabel);
    connect(insert, &QAction::triggered, this, &TLabelEditDialog::InsertNode);
    connect(delete_, &QAction::triggered, this, &TLabelEditDialog::DeleteNode);
    connect(right_, &QAction::triggered, this, &TLabelEditDialog::MoveRight);
    connect(left_, &QAction::triggered, this, &TLabelEditDialog::MoveLeft);
    connect(up_, &QAction::triggered, this, &TLabelEditDialog::MoveUp);
    connect(down_, &QAction::triggered, this, &TLabelEditDialog::MoveDown);
    connect(open_file_, &QAction::triggered, this, &TLabelEditDialog::OpenFile);
    connect(popup_, &QMenu::aboutToShow, this, [this] {
        // The shortcuts may still be off from an edit in place; they are put back before the menu
        // appears, so that its entries show their keys.
        SetEditShortcuts(true);
        UpdateMenuStates();
    });
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(tree_->viewport()->mapToGlobal(at)); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdatePreview(); });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        // Filling the tree changes items too. Without this test the dialog would count as modified
        // as soon as it opened.
        if (!loaded_) return;
        UpdatePreview();
        Changed();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addWidget(preview_);
    layout->addLayout(OkCancelHelp(this, QStringLiteral("&OK"), right_click_, [] { return kLabelEditHelpContext; }));

    root_ = new QTreeWidgetItem(tree_, {Q(GetResText(kMsgLabelRoot))});
    SetNodeOptions(root_, ListItemEdit());
    ListArray list;
    const __tnstrW path = AppProfile().GetLabelFilePath(false);
    LoadLabelFile(path.c_str(), &list);
    FillLabelTree(list, root_);
    root_->setExpanded(true);
    // Set last, after the root, its options and the loaded labels are in place; from here on an
    // item change is taken as the user's.
    loaded_ = true;
}

TLabelEditDialog::~TLabelEditDialog() = default;

// The action belongs to the menu and is also added to the dialog, which makes its shortcut work
// while the menu is closed.
QAction* TLabelEditDialog::AddItem(const char* name, const QString& caption, const QKeySequence& key) {
    QAction* action = popup_->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

QTreeWidgetItem* TLabelEditDialog::Selected() const { return tree_->currentItem(); }

void TLabelEditDialog::Select(QTreeWidgetItem* node) {
    if (!node) return;
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
}

// Counts the nodes from the top down, parents before their children and closed branches included.
// With the root, A, its child A1, and B, the numbers are 0, 1, 2 and 3. A null or unknown node
// gives 0, the root.
int TLabelEditDialog::AbsoluteIndex(QTreeWidgetItem* node) const {
    int index = 0;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++index)
        if (*it == node) return index;
    return 0;
}

// The reverse of AbsoluteIndex. A stored number that no longer fits, such as 9 in a tree of four
// nodes or a negative one, leads to the root.
QTreeWidgetItem* TLabelEditDialog::NodeAt(int index) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++i)
        if (i == index) return *it;
    return root_;
}

void TLabelEditDialog::StoreSelection() { AppProfile().WriteInteger(u"Labeling", u"Sel", AbsoluteIndex(Selected())); }

void TLabelEditDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (auto key = LabelingKey()) LoadFormPos(key.get(), this, parentWidget());
    Select(NodeAt(AppProfile().ReadInteger(u"Labeling", u"Sel", 0)));
    right_click_->setChecked(AppProfile().ReadInteger(u"Labeling", u"EnableRB", 0) != 0);
    if (parentWidget()) CenterFormOver(this, parentWidget());
    // SetEditShortcuts(true) restores what is recorded here, so the keys must be read while they
    // are still assigned, before an edit clears them.
    edit_key_ = edit_->shortcut();
    delete_key_ = delete_->shortcut();
    UpdatePreview();
}

// Runs for every way of closing, so the window position is kept after Cancel as well as after OK.
void TLabelEditDialog::hideEvent(QHideEvent* e) {
    if (auto key = LabelingKey()) SaveFormPos(key.get(), this, parentWidget());
    QDialog::hideEvent(e);
}

void TLabelEditDialog::UpdatePreview() {
    QTreeWidgetItem* node = Selected();
    if (!node || node == root_) return;
    const QString text = node->text(0);
    if (text == u"-") {
        preview_->setText(StringText(kStrSeparator, u"--- ｾﾊﾟﾚｰﾀ ---"));
    } else if (text == u"|") {
        preview_->setText(StringText(kStrColumnBreak, u"--- ﾒﾆｭｰﾌﾞﾚｰｸ ---"));
    } else if (node->childCount() > 0) {
        preview_->clear();
    } else {
        // Options belong to the list, so a label is shown with those of its parent and not with
        // its own.
        const ListItemEdit o = NodeOptions(node->parent());
        QString shown = text;
        // The comment is cut before the strings are added, so a semicolon inside them survives.
        // With left "[", right "]" and both options on, "run;verb" becomes "run" and is shown as
        // "[run]".
        if (o.comment && shown.contains(u';')) shown = shown.left(shown.indexOf(u';'));
        if (o.append) shown = o.left + shown + o.right;
        preview_->setText(shown);
    }
}

void TLabelEditDialog::UpdateMenuStates() {
    QTreeWidgetItem* node = Selected();
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    // For the root or with no selection the index is -1, which turns off the moves to the right
    // and up; the null parent turns off the other two.
    const int at = parent ? parent->indexOfChild(node) : -1;
    edit_->setEnabled(node && node->childCount() > 0);
    label_->setEnabled(node && node != root_);
    right_->setEnabled(parent && at > 0);
    left_->setEnabled(parent && parent != root_);
    up_->setEnabled(parent && at > 0);
    down_->setEnabled(parent && at + 1 < parent->childCount());
    // The file on disk lacks unsaved changes, so it can be opened only while the tree is
    // unmodified.
    open_file_->setEnabled(!modified_);
}

// Return and Delete are needed by the editor in the tree. As window shortcuts they would start the
// option dialog or delete the node during typing, so EditLabel clears them.
void TLabelEditDialog::SetEditShortcuts(bool on) {
    edit_->setShortcut(on ? edit_key_ : QKeySequence());
    delete_->setShortcut(on ? delete_key_ : QKeySequence());
}

// The view's indexWidget also returns an open item editor, and no other widgets are placed on the
// items, so a non-null result means a label is being edited.
bool TLabelEditDialog::Editing() const { return tree_->indexWidget(tree_->currentIndex()) != nullptr; }

void TLabelEditDialog::EndEdit(bool keep) {
    QWidget* editor = tree_->indexWidget(tree_->currentIndex());
    if (!editor) return;
    // The commit has to come before the close, because closing removes the editor and its text
    // with it. Committing a new text raises itemChanged, which marks the tree as modified.
    if (keep) emit tree_->itemDelegate()->commitData(editor);
    emit tree_->itemDelegate()->closeEditor(
        editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void TLabelEditDialog::keyReleaseEvent(QKeyEvent* e) {
    // The shortcuts come back on a key release, not at the end of the edit. The press of Return
    // that finishes an edit therefore cannot open the options as well. While the editor is still
    // open, for instance at the release of F2, they stay off.
    if (!Editing()) SetEditShortcuts(true);
    QDialog::keyReleaseEvent(e);
}

bool TLabelEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Return is the shortcut for the options; with Shift as the only modifier the key
        // edits the label instead.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ShiftModifier) {
            EditLabel();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLabelEditDialog::EditOptions() {
    QTreeWidgetItem* node = Selected();
    if (!node) return;
    if (node->childCount() == 0) {
        ShowMessageBox(this, GetResText(kMsgLabelNoChildren), windowTitle().toStdU16String().c_str(), kMbOk);
        return;
    }
    // Opened from here the option dialog has a help context of its own
    // that nothing sets.
    if (!options_) options_ = std::make_unique<TLabelConfigDialog>(this, 0);
    ListItemEdit o = NodeOptions(node);
    options_->cbAppendStr->setChecked(o.append);
    options_->edLeft->setText(o.left);
    options_->edRight->setText(o.right);
    options_->cbComment->setChecked(o.comment);
    if (options_->exec() != QDialog::Accepted) return;
    o.left = options_->edLeft->text();
    o.right = options_->edRight->text();
    // Appending two empty strings would do nothing, so the flag is stored as off in that case,
    // matching the rule in FillLabelTree.
    o.append = options_->cbAppendStr->isChecked() && !(o.left.isEmpty() && o.right.isEmpty());
    o.comment = options_->cbComment->isChecked();
    SetNodeOptions(node, o);
    // The options kept in a node already govern the items one level below it, so the narrower
    // range needs nothing more. The wider one copies them to all descendants that have children;
    // plain labels are skipped, as they carry no list options.
    if (options_->ApplyIndex() == 1) {
        std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* n) {
            for (int i = 0; i < n->childCount(); ++i) {
                QTreeWidgetItem* c = n->child(i);
                if (c->childCount() == 0) continue;
                SetNodeOptions(c, o);
                apply(c);
            }
        };
        apply(node);
    }
    UpdatePreview();
    Changed();
}

void TLabelEditDialog::EditLabel() {
    QTreeWidgetItem* node = Selected();
    if (!node || node == root_) return;
    SetEditShortcuts(false);
    tree_->editItem(node, 0);
}

void TLabelEditDialog::InsertNode() {
    // An edit still open is committed first, so its text is kept when the selection moves to the
    // new node.
    EndEdit(true);
    QTreeWidgetItem* node = Selected();
    auto* fresh = new QTreeWidgetItem(QStringList{QString()});
    fresh->setFlags(fresh->flags() | Qt::ItemIsEditable);
    SetNodeOptions(fresh, ListItemEdit());
    if (!node || node == root_) {
        root_->addChild(fresh);
    } else {
        QTreeWidgetItem* parent = node->parent();
        // The new node goes right after the selected one, at the same level; with the root or
        // nothing selected it becomes the root's last child.
        parent->insertChild(parent->indexOfChild(node) + 1, fresh);
    }
    Select(fresh);
    Changed();
    // EditLabel works on the selected node, so the new one must be in the tree and selected before
    // this call.
    EditLabel();
}

void TLabelEditDialog::DeleteNode() {
    QTreeWidgetItem* node = Selected();
    if (!node || node == root_) return;
    QTreeWidgetItem* parent = node->parent();
    // The line above is the previous visible node, possibly the parent, and never lies inside the
    // branch to be deleted. The selection moves there before the delete, so that the current item
    // is not the one being destroyed.
    QTreeWidgetItem* next = tree_->itemAbove(node);
    if (!next) next = parent->child(parent->indexOfChild(node) + 1);
    Select(next);
    delete node;
    Changed();
    UpdatePreview();
}

// The shared frame of the four moves. `place` returns false only before it has touched the tree,
// since a node that has been taken out belongs to nobody until it is inserted again.
void TLabelEditDialog::Move(const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*, int)>& place) {
    EndEdit(true);
    QTreeWidgetItem* node = Selected();
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    if (!parent) return;
    // Taking a node out of the tree loses its expanded state, so it is noted before the move and
    // set again after it.
    const bool open = node->isExpanded();
    if (!place(node, parent, parent->indexOfChild(node))) return;
    node->setExpanded(open);
    Select(node);
    Changed();
}

void TLabelEditDialog::MoveRight() {
    Move([](QTreeWidgetItem* node, QTreeWidgetItem* parent, int at) {
        if (at <= 0) return false;
        // The sibling above becomes the new parent and the node its last child. For index 2 the
        // target is child 1, whose position does not change when the node is taken out. A plain
        // label used as target becomes a sub-list by this.
        QTreeWidgetItem* target = parent->child(at - 1);
        parent->takeChild(at);
        target->addChild(node);
        target->setExpanded(true);
        return true;
    });
}

void TLabelEditDialog::MoveLeft() {
    Move([this](QTreeWidgetItem* node, QTreeWidgetItem* parent, int at) {
        if (parent == root_) return false;
        QTreeWidgetItem* grand = parent->parent();
        parent->takeChild(at);
        // The node lands directly after its former parent. The parent is not the root here, so it
        // has a parent of its own.
        grand->insertChild(grand->indexOfChild(parent) + 1, node);
        return true;
    });
}

void TLabelEditDialog::Shift(int delta) {
    Move([delta](QTreeWidgetItem* node, QTreeWidgetItem* parent, int at) {
        const int to = at + delta;
        // The limit is the child count before the node is taken out. With three children, moving
        // index 1 down gives 2: two remain after the removal, and inserting at 2 appends.
        if (to < 0 || to >= parent->childCount()) return false;
        parent->takeChild(at);
        parent->insertChild(to, node);
        return true;
    });
}

void TLabelEditDialog::MoveUp() { Shift(-1); }

void TLabelEditDialog::MoveDown() { Shift(1); }

void TLabelEditDialog::DropBefore(QTreeWidgetItem* moved, QTreeWidgetItem* target) {
    if (!moved || !target || moved == target || moved == root_ || target == root_) return;
    // A node cannot go below itself.
    for (QTreeWidgetItem* up = target; up; up = up->parent())
        if (up == moved) return;
    EndEdit(true);
    moved->parent()->takeChild(moved->parent()->indexOfChild(moved));
    QTreeWidgetItem* parent = target->parent();
    // The target's index is read only after the node has been taken out, as it may have shifted:
    // moving child 0 before child 2 finds the target at 1 and inserts there.
    parent->insertChild(parent->indexOfChild(target), moved);
    Select(moved);
    Changed();
}

void TLabelEditDialog::OpenFile() {
    if (modified_) return;
    const __tnstrW path = AppProfile().GetLabelFilePath(false);
    if (OpenLinkedFile(this, path.c_str())) {
        StoreSelection();
        // The dialog closes because a later OK would write this tree over whatever was saved in
        // the editor. The base class is called directly, which skips the handling of an open edit
        // in the override.
        QDialog::reject();
        return;
    }
    ShowMessageBox(this, FormatMessageText(kMsgLabelCannotOpen, "w", path.c_str()).c_str(), u"Qarn/Unicode",
                   kMbOk | kMbIconError);
}

void TLabelEditDialog::accept() {
    // While a label is being edited, the first OK only keeps its text; a second one saves.
    if (Editing()) {
        EndEdit(true);
        return;
    }
    ListArray list;
    BuildLabelList(&list, root_);
    const __tnstrW path = AppProfile().GetLabelFilePath(true);
    // The result is zero on success and otherwise an error number, which strerror turns into text.
    // The settings below are written only after a successful save.
    if (const int error = SaveLabelFile(path.c_str(), list)) {
        // The user's tree stays here: nothing is lost when the file cannot
        // be written.
        const std::u16string detail = path.ToWideString() + u"\n" + Utf8ToU16(std::strerror(error));
        ShowMessageBox(this, FormatMessageText(kMsgReadWriteError, "w", detail.c_str()).c_str(),
                       GetResText(kMsgErrorCaption), kMbOk | kMbIconError);
        return;
    }
    AppProfile().WriteInteger(u"Labeling", u"EnableRB", right_click_->isChecked() ? 1 : 0);
    DropLabelList();
    StoreSelection();
    QDialog::accept();
}

// The window's close button arrives here too, through QDialog, so it also asks about unsaved
// changes. During an edit only the typed text is dropped and the dialog stays open.
void TLabelEditDialog::reject() {
    if (Editing()) {
        EndEdit(false);
        return;
    }
    if (modified_ && ShowMessageBox(this, GetResText(kMsgDiscardChanges), windowTitle().toStdU16String().c_str(),
                                    kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    StoreSelection();
    QDialog::reject();
}
