// TSelObjectDialog: asks in which form the clipboard is pasted as an entry
// object ("貼り付けの形式の指定"): the list lbObjects holds one paste form a
// line, each with its value; a double click or OK answers the selected one.
// The embedded OLE form (value 1) is offered only while the clipboard can be
// pasted as such, which never happens on this system: the list is then
// empty and GetSelectedFormat answers -1.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <vector>

class QListWidget;

class TSelObjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelObjectDialog(QWidget* owner);
    // The paste-form value of the selected line; -1 when none is selected.
    int GetSelectedFormat() const;

private:
    QListWidget* lbObjects_;
    std::vector<int> formats_;  // one value per line, in list order
};
