// TBookmarkDialog: the word bookmarks as a tree the user edits: search a
// word in the main window, edit its entry, rename it in place, flip its
// memory mark, add, delete and move items (keys, menu, drag and drop), and
// edit an item's word, comment and mark in TBookmarkPropDialog.
//
// While shown, the tree lives in the tree view: each node owns its
// TBookmarkItem, the manager holds no tree, and a TBookmarkUIImpl in the
// manager turns the program's word operations into edits of the view.
// SaveTree hands the manager a copy of the tree and saves it; a failed
// save keeps the dialog's modified flag and says so. The file is watched
// every 3 s: without unsaved edits the tree is read again, with them it is
// left alone and the status line says the file changed.
//
// Ownership: at most one dialog (OpenBookmarkDialog), on the program's
// manager (or one given for tests). Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QTreeWidget>

#include "foundation/strings.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TBookmarkItem;
class TBookmarkMan;

// The tree view: in-place edits that can be ended from outside, and a drop
// that moves the selected node in front of the node under the pointer.
class TBookmarkTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TBookmarkTree(QWidget* parent);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends an in-place edit, keeping (or dropping) the typed text.
    void EndEdit(bool keep);

signals:
    void NodeDropped(QTreeWidgetItem* target);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBookmarkDialog(QWidget* owner, TBookmarkMan* manager = nullptr);
    ~TBookmarkDialog() override;

    TBookmarkTree* tree() const { return tree_; }
    QMenu* popup() const { return pmPopup_; }
    bool modified() const { return modified_; }
    QLabel* status() const { return lbStatus_; }

    // The tree operations (nodes compared by text, pre-order over all).
    bool SetWordMark(const char16_t* word, bool mark);
    int FindWordMark(const char16_t* word);
    TBookmarkItem* AddTopLevel(const char16_t* word, bool mark);
    void ToggleMark(QTreeWidgetItem* node);
    void RebuildTree(bool keep_selection);
    bool SaveTree();
    void InsertItem();
    void DeleteItem();
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    void ShowProperties();
    void OpenFile();
    void MoveInFront(QTreeWidgetItem* node, QTreeWidgetItem* target);

    // Pre-order helpers.
    QList<QTreeWidgetItem*> Nodes() const;
    int AbsoluteIndex(QTreeWidgetItem* node) const;
    void SelectAbsolute(int index);
    static TBookmarkItem* ItemOf(QTreeWidgetItem* node);
    void UpdateNodeImage(QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* NewNode(TBookmarkItem* item, QTreeWidgetItem* parent, int index = -1);
    void DeleteNodeItems(QTreeWidgetItem* node);
    void ClearNodes();
    __tnstrW SelectedWord() const;
    void SetModified() { modified_ = true; }
    void SearchCommand();
    void EditStarted(QTreeWidgetItem* node);
    void EditEnded();
    void NodeRenamed(QTreeWidgetItem* node);
    void RemoveEditShortcuts();
    void RestoreEditShortcuts();
    void tmNotifyTimer();
    void RefreshTimer();
    void SyncSearchFire();
    void RestartSearch();
    void UpdatePopup();

    TBookmarkMan* manager_;
    TBookmarkTree* tree_;
    QLabel* lbStatus_;
    QMenu* pmPopup_;
    QMenu* miSearchWeb_;
    QAction* miSearch_;
    QAction* miDelete_;
    QAction* miSyncSearch_;
    QKeySequence search_keys_;
    QKeySequence delete_keys_;
    QTimer* tmSearch_;
    QTimer* tmNotify_;
    QTimer* refresh_;
    __tnstrW old_word_;
    __tnstrW new_word_;
    QTreeWidgetItem* editing_ = nullptr;
    QString text_before_edit_;
    bool modified_ = false;
    bool building_ = false;
};

TBookmarkDialog* OpenBookmarkDialog(QWidget* owner);
void CloseBookmarkDialog();
TBookmarkDialog* GetBookmarkDialog();
bool IsBookmarkDialogVisible();
