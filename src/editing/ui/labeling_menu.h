// The label menu: while at least one window that offers labels holds it
// (AcquireLabelingMenu / ReleaseLabelingMenu), an application event filter
// watches the program's edit widgets (QLineEdit, QPlainTextEdit, QTextEdit
// and the own controls built on them). In a focused, writable edit, a right
// button release (when Labeling\EnableRB is on; the context menu of that
// click is swallowed) or Ctrl+L opens a menu of the labels at the mouse or
// the caret; choosing one inserts its text at that edit's caret, as one
// undo step. Ctrl+";" inserts the date (Labeling\DateFmt) and Ctrl+":" the
// time (Labeling\TimeFmt).
//
// The menu's commands count from the owner's first command id (3000) and
// reach the owner as the in-process WM_COMMAND (0x0111, wParam the id),
// which hands ids 3000 to 3999 back to LabelingMenuCommand. Until an owner
// is set, a chosen label is inserted at once. A "|" column break of the
// label file is a separator here (the menu has no columns).
//
// TCustObject follows one widget through an event filter on it (an edit of
// a combo box, through the box, which takes the focus for it); TCustEdit
// remembers an edit's selection and input-method state across focus
// changes (the first focus selects the whole text, unless the program set
// the selection before) and holds the label menu while it has the focus.
//
// Ownership: the one label menu owns its labels and its last pop-up menu;
// the target edit is watched (QPointer). A TCustObject belongs to whoever
// made it and must not outlive its widget's owner's interest in it; it
// removes its filter when deleted.
// Threads: the GUI thread.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class ListArray;
class QEvent;
class QMenu;
class QWidget;

inline constexpr int kLabelFirstCommand = 3000;
inline constexpr int kLabelLastCommand = 3999;

void AcquireLabelingMenu();
void ReleaseLabelingMenu();
int LabelingMenuCount();
// The window that receives the commands and the first command id.
void SetLabelingMenuOwner(QObject* owner, int first_command);
// Inserts the label with that command id into the last target edit.
void LabelingMenuCommand(int command_id);
// The loaded labels (null until first needed, or after DropLabelList).
ListArray* GetLabelList();
void DropLabelList();
// The pop-up menu last built (null when none).
QMenu* LabelingPopupMenu();
// Builds the commands of `list` into `menu`, numbering them from *counter.
void BuildLabelMenu(QMenu* menu, const ListArray& list, int* counter);
// Where a chosen label goes instead of the target's caret: the router gets
// the target edit and the label's number counted from 0, and answers true
// when it took the label (a dialog that inserts labels itself); empty or
// false: the label's text replaces the target's selection.
using LabelTargetRouter = std::function<bool(QWidget* target, int number)>;
void SetLabelTargetRouter(LabelTargetRouter router);
// The clock of the date and time keys (Unix seconds); empty: the system's.
void SetLabelingClock(std::function<int64_t()> clock);
// Whether the right button opens the menu (read at each first acquisition).
bool LabelingRightClickEnabled();

class TCustObject : public QObject {
    Q_OBJECT
public:
    explicit TCustObject(QWidget* window);
    ~TCustObject() override;

    // Starts following the widget's events.
    void Subclass();
    QWidget* window() const { return window_; }
    // The object registered for a widget (the last made), null when none.
    static TCustObject* Find(QWidget* window);

protected:
    // Answers true when the event is handled and must not reach the widget.
    virtual bool MessageHandler(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The widget whose focus events are the edit's: the combo box an edit
    // belongs to, else the edit.
    QWidget* FocusOwner() const;

    QPointer<QWidget> window_;
    QPointer<QWidget> host_;  // the edit's combo box, when it has one
    bool subclassed_ = false;
};

class TCustEdit : public TCustObject {
    Q_OBJECT
public:
    explicit TCustEdit(QWidget* edit);
    ~TCustEdit() override;

    void SetSel(int start, int end);
    void GetSel(int* start, int* end) const;
    void SetLabelMenu(bool on);
    void SetImeRestore(bool on, bool open);
    bool focused() const { return focused_; }

protected:
    bool MessageHandler(QEvent* event) override;
    void GotFocus();
    void LostFocus();

private:
    bool focused_ = false;
    bool leaving_ = false;  // inside the edit's own handling of a focus loss
    int sel_start_ = 0;
    int sel_end_ = 9999999;
    bool label_menu_ = false;
    bool ime_restore_ = false;
    bool ime_open_ = false;
};
