// TEditObjectDialog ("オブジェクトの編集"): the objects of one entry, one row
// each (title, display name, stored size, state), and the commands that
// insert, paste, copy, cut, delete, reorder, rename, run and save them.
// Changes go straight into the caller's object list; `modified` tells the
// caller afterwards whether anything changed.
//
// Objects of kinds this program cannot use (OLE objects without a service,
// kinds it does not know) are listed, moved and deleted with their stored
// bytes kept whole, never run.
//
// Widgets (object names): lvObjects (QTreeWidget, four columns, in-place
// title editing), btnUp, btnDown, btnOk, btnCancel (hidden), btnHelp,
// lbStatus, mnMain, pmListView and the actions miCopy, miPaste,
// miPasteLink, miCut, miDelete, miDoVerb, miSaveToFile, miLinkProperty,
// miChangeFileName, miEditTitle, miInsertFileObject,
// miInsertFileImageObject, miInsertOleObject and the pop-up's cmiDoVerb,
// cmiSaveToFile, cmiLinkProperty, cmiChangeFileName, cmiEditTitle.
//
// In-process messages (platform/ui/app_message.h): 0x500 (wParam: a
// pending insertion command) and 0x0111 with an id from 400 to 450 (run
// verb id - 400 of the selected object).
//
// Ownership: the dialog borrows the objects and the dictionary.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

class DicOwner;
class JLink;
class JLinks;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int kEditObjectHelpContext = 800;
inline constexpr uint32_t kMsgPendingObjectCommand = 0x500;

class TEditObjectDialog : public QDialog {
    Q_OBJECT
public:
    TEditObjectDialog(QWidget* owner, JLinks* objects, DicOwner* dictionary);

    void SetInitialSelection(int row) { initial_selection_ = row; }
    bool modified() const { return modified_; }
    int last_selection() const { return last_selection_; }

    // The commands (public for the menus, the messages and tests).
    void Copy();
    void Paste();
    void PasteLink();
    void Cut();
    void Delete();
    void MoveUp();
    void MoveDown();
    void RunVerb(int verb);
    void EditTitle();
    void ChangeFileName();
    void SaveToFile();
    void InsertFileObject();
    void InsertFileImageObject();
    void InsertOleObject();
    void RunPendingCommand(int command);
    // Adds dropped files as file links, in order.
    void AddDroppedFiles(const QStringList& paths);
    // Works out the menus' enabled and visible states.
    void UpdateMenuStates();

    void reject() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QAction* AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key);
    void FillRow(QTreeWidgetItem* row, JLink* object);
    int SelectedRow() const;
    JLink* Selected() const;
    void Select(int row);
    void UpdateButtons();
    void AddObject(JLink* object);
    void Remove(bool copy_first);
    void Swap(int row, int other);
    void TitleEdited(QTreeWidgetItem* row, int column);
    bool EditingInPlace() const;

    JLinks* objects_;
    DicOwner* dictionary_;
    int initial_selection_ = -1;
    bool modified_ = false;
    int last_selection_ = -1;
    bool filling_ = false;
    bool shown_once_ = false;

    QTreeWidget* list_;
    QPushButton* up_;
    QPushButton* down_;
    QLabel* status_;
    QMenuBar* menu_bar_;
    QMenu* edit_menu_;
    QMenu* popup_;
    QAction* copy_;
    QAction* paste_;
    QAction* paste_link_;
    QAction* cut_;
    QAction* delete_;
    QAction* do_verb_;
    QAction* save_to_file_;
    QAction* link_property_;
    QAction* change_file_name_;
    QAction* edit_title_;
    QAction* insert_ole_;
    QAction* c_do_verb_;
    QAction* c_save_to_file_;
    QAction* c_link_property_;
    QAction* c_change_file_name_;
    QAction* c_edit_title_;
};
