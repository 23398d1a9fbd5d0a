// TLabelEditDialog ("ラベルの編集"): the label file as a tree the user
// edits: labels, separators "-", column breaks "|" and sub-lists, each list
// with its decoration strings and comment option (set in
// TLabelConfigDialog, "ラベリングオプション"). OK writes the whole file at
// once (label_list.h: a failed write keeps the old file, shows the error
// with the path and keeps the editor open) and makes the label menu read
// it again.
//
// FillLabelTree and BuildLabelList convert between the label tree and the
// editor's tree; a node's options (ListItemEdit) travel in its item data.
// A node without children is always a plain label.
//
// Widgets (object names): TreeView, lbLabel, btnOK, btnCancel, btnHelp,
// cbRightClick; pop-up MainPopup with miEdit, miLabel, miInsert,
// miDelete, miRight, miLeft, miUp, miDown, miOpenFile. The option dialog:
// cbAppendStr, lbLeft, edLeft, lbRight, edRight, cbComment, rgApply (with
// rbApplyChildren and rbApplyAll), btnOK, btnCancel, btnHelp.
//
// Threads: the GUI thread.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class ListArray;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int kLabelEditHelpContext = 386;
inline constexpr int kLabelConfigHelpContext = 387;

struct ListItemEdit {
    bool append = false;
    bool comment = false;
    QString left;
    QString right;
};
// The options kept with a node (an empty record when none).
ListItemEdit NodeOptions(const QTreeWidgetItem* node);
void SetNodeOptions(QTreeWidgetItem* node, const ListItemEdit& options);

void FillLabelTree(const ListArray& list, QTreeWidgetItem* node);
void BuildLabelList(ListArray* list, const QTreeWidgetItem* node);

class TLabelConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLabelConfigDialog(QWidget* owner, int help_context = kLabelConfigHelpContext);
    QCheckBox* cbAppendStr;
    QLabel* lbLeft;
    QLineEdit* edLeft;
    QLabel* lbRight;
    QLineEdit* edRight;
    QCheckBox* cbComment;
    QRadioButton* rbApplyChildren;
    QRadioButton* rbApplyAll;
    int ApplyIndex() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateEnabled();
    int help_context_;
};

class TLabelEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLabelEditDialog(QWidget* owner);
    ~TLabelEditDialog() override;

    bool modified() const { return modified_; }
    QTreeWidget* tree() const { return tree_; }
    // The commands (public for the menu and tests).
    void EditOptions();
    void EditLabel();
    void InsertNode();
    void DeleteNode();
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();
    void OpenFile();
    void UpdateMenuStates();
    // Places `moved` before `target` (a drop of the selected node).
    void DropBefore(QTreeWidgetItem* moved, QTreeWidgetItem* target);

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(const char* name, const QString& caption, const QKeySequence& key);
    QTreeWidgetItem* Selected() const;
    void Select(QTreeWidgetItem* node);
    void UpdatePreview();
    void SetEditShortcuts(bool on);
    bool Editing() const;
    // Ends an edit in place, keeping or dropping its text.
    void EndEdit(bool keep);
    int AbsoluteIndex(QTreeWidgetItem* node) const;
    QTreeWidgetItem* NodeAt(int index) const;
    void StoreSelection();
    // Ends an edit, lets `place` move the selected node (node, parent, its
    // index; false: not moved) and keeps it selected.
    void Move(const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*, int)>& place);
    void Shift(int delta);
    void Changed() { modified_ = true; }

    QTreeWidget* tree_;
    QTreeWidgetItem* root_;
    QLabel* preview_;
    QCheckBox* right_click_;
    QMenu* popup_;
    QAction* edit_;
    QAction* label_;
    QAction* delete_;
    QAction* right_;
    QAction* left_;
    QAction* up_;
    QAction* down_;
    QAction* open_file_;
    QKeySequence edit_key_;
    QKeySequence delete_key_;
    std::unique_ptr<TLabelConfigDialog> options_;
    bool modified_ = false;
    bool loaded_ = false;
};
