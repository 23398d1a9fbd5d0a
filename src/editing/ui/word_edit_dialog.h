// TJEditDialog: the modal form in which the user types one entry, and
// TJDialogEditor, the controller that shows it. The dialog writes no
// dictionary: it fills its fields from the controller's edit record when
// shown and writes them back on OK, after checking the word.
// Ownership: the record and the group are borrowed from the controller.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <memory>

#include "editing/word_editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TJEditDialog : public QDialog {
    Q_OBJECT
public:
    TJEditDialog(QWidget* owner, MultiQarn* group);

    // State 0 new, 1 existing; the fixed-dictionary box; the start index.
    void Setup(int state, bool fixed, int index, JEditRecord* record, bool modified);
    int ChosenIndex() const;
    bool FixedChecked() const;
    // True when a field differs from what was shown, or it was modified in
    // an earlier showing.
    bool IsModified() const;

    void done(int result) override;

private:
    // The checks on OK: false with the field focused after a message.
    bool CheckInput();
    void WriteBack();

    MultiQarn* group_;
    JEditRecord* record_ = nullptr;
    bool carried_ = false;
    QLineEdit* word_;
    QLineEdit* keyword_;
    QLineEdit* pron_;
    QPlainTextEdit* japa_;
    QPlainTextEdit* exp_;
    QComboBox* level_;
    QCheckBox* memory_;
    QComboBox* dic_;
    QCheckBox* fixDic_;
    QPushButton* delete_;
    QString shown_[5];
    int shownLevel_ = 0;
    bool shownMemory_ = false;
};

// The controller whose ShowDialog shows TJEditDialog over `owner`.
class TJDialogEditor : public TJEditor {
public:
    TJDialogEditor(QWidget* owner, TJEditorHost* host) : TJEditor(owner, host) {}
    int ShowDialog(MultiQarn* group, int* index, bool* modified) override;
};

// Installs TJDialogEditor as what EditWordDialog makes (owner: a QWidget).
void InstallEditWordDialog();
