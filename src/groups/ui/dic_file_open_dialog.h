// The dictionary file-open dialog: the program's open dialog with a check
// box "辞書グループから(&G)" (object name "1042") under its controls. Ticked,
// a list of the current group's dictionaries (list "133", each line the
// file name in 12 characters) takes the place of the file view, and the
// dialog's file-type and look-in rows, its tool buttons and its view are
// hidden; choosing lines writes their quoted full paths, joined by one
// blank, into the file-name field, which the dialog resolves; a double
// click accepts. The choice is remembered for the rest of the run.
//
// The current group is the list the group settings dialog is editing while
// it is open, else the selected group (GetDicsOfCurrentGroup); an empty one
// disables the box.
//
// Several files chosen from different folders come back as the first
// one's folder followed by the full paths ("folder|/a/x.dic|/b/y.dic"),
// which SplitFileNames reads as they are.
//
// Threads: the GUI thread.
#pragma once

#include "foundation/ui/comm_file_dialog.h"

class QCheckBox;
class QListWidget;

class DicFileOpenDialog : public CommFileOpenDialog {
public:
    DicFileOpenDialog(QWidget* owner, __tnstrW& result, const char16_t* title);
    bool Execute() override;

    // The added controls, once Dialog() has built the dialog.
    QCheckBox* GroupBox() const { return box_; }
    QListWidget* GroupList() const { return list_; }
    // What the box's command does (also run once the dialog first shows).
    void ShowGroupList(bool show);
    // The text the chosen lines put into the file-name field.
    QString ChosenText() const;

protected:
    void Configure(QFileDialog* dialog) override;

private:
    void InitDone();
    void ListCommand(bool double_click);

    QCheckBox* box_ = nullptr;
    QListWidget* list_ = nullptr;
    QFileDialog* file_dialog_ = nullptr;
    bool init_done_ = false;
};

// Whether the group list was chosen last (off at program start).
bool DicFileOpenRemembered();
void SetDicFileOpenRemembered(bool on);
// Makes OpenFileDialog show this dialog for the dictionary-file kind
// (start-up).
void InstallDicFileOpenDialog();
