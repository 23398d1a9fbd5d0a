// TJEditDialog: the modal form in which the user types one entry, and
// TJDialogEditor, the controller that shows it. The dialog writes no
// dictionary: it fills its fields from the controller's edit record when
// shown and writes them back on OK, after checking the word.
//
// Keys of the text fields: Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+Shift+B and
// Ctrl+Shift+X toggle mark-up tags in the translation and the example;
// Ctrl+E pastes a URL as a link (also in the pronunciation); Ctrl+V pastes
// a clipboard picture into the translation as a new object; Ctrl+Backspace
// deletes the word before the caret in all five fields. With
// JEdit\WantReturns on, Enter breaks lines in the memos and Ctrl+Enter is
// OK; off, Enter is OK. Files dropped on a memo become "<file:...>" lines;
// on any other field nothing is inserted.
//
// Settings: section JEdit (placement, ExpTop, ExpHeight; KeywordVisible,
// PronVisible, WantTabs, WantReturns, InitCaretPos read at each showing);
// Common\OldMem shows the memory mark.
//
// Ownership: the record, the group and the dictionary are borrowed from
// the controller; one dialog lives for one showing.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "dictionary/japa.h"
#include "editing/word_editor.h"

class DicOwner;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class Qarn;

// The help context of the dialog and its Help button.
inline constexpr int kJEditHelpContext = 384;
// Key commands the dialog hands on to the main window.
inline constexpr uint32_t kMsgJEditKeyCommand = 0x8201;

class TJEditDialog : public QDialog {
    Q_OBJECT
public:
    // With a dictionary and no group for an entry outside the active group.
    TJEditDialog(QWidget* owner, Qarn* dictionary, MultiQarn* group);
    ~TJEditDialog() override;

    // State 0 new, 1 existing; the fixed-dictionary box; the start index.
    void Setup(int state, bool fixed, int index);
    void SetRecord(JEditRecord* record) { record_ = record; }
    // Modified in an earlier showing: Cancel asks even with nothing typed.
    void SetCarriedModified(bool modified) { carried_ = modified; }

    virtual void LoadRecord();
    virtual void StoreRecord();
    // The check on OK and Delete: false with the field at fault focused.
    virtual bool CheckInput(bool deleting);

    // A field differs from what was shown (level, mark, dictionary and
    // objects do not count), or it was modified in an earlier showing.
    bool IsModified() const;
    void ReadEntry(Japa& entry) const;
    void WriteEntry(const Japa& entry);
    void FillKeyword();

    int ChosenIndex() const;
    bool FixedChecked() const;
    bool ObjectsChanged() const { return objectsChanged_; }
    // The dictionary objects and dropped paths are made for.
    DicOwner* TargetDictionary() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The key of a text field; true when it was taken.
    bool FieldKey(QWidget* field, QKeyEvent* key);
    void EditObjects();
    void Translate();
    void DeleteClicked();
    void ApplyFieldFonts();
    QWidget* FocusedField() const;

    Qarn* dictionary_;
    MultiQarn* group_;
    int state_ = 0;
    int startIndex_ = 0;
    bool merged_ = false;
    JEditRecord* record_ = nullptr;
    bool carried_ = false;
    bool objectsChanged_ = false;
    bool swallowNext_ = false;
    bool wantReturns_ = false;
    bool labelsHeld_ = false;
    QString initialWord_, initialKeyword_;
    Japa initialEntry_;

    QWidget* wordRow_;
    QWidget* keywordRow_;
    QWidget* pronRow_;
    QBoxLayout* pronLayout_;
    QBoxLayout* japaLayout_;
    QBoxLayout* expLayout_;
    QBoxLayout* levelLayout_;
    QBoxLayout* buttonLayout_;
    QLabel* pronLabel_;
    QLabel* japaLabel_;
    QLabel* expLabel_;
    QLabel* levelLabel_;
    QLabel* dicLabel_;
    QLineEdit* word_;
    QLineEdit* keyword_;
    QLineEdit* pron_;
    QPlainTextEdit* japa_;
    QPlainTextEdit* exp_;
    QComboBox* level_;
    QCheckBox* memory_;
    QComboBox* dic_;
    QCheckBox* fixDic_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
    QPushButton* editObject_;
    QPushButton* delete_;
    QSplitter* splitter_;
    QWidget* bottom_;
};

// The controller whose ShowDialog shows TJEditDialog over `owner`.
class TJDialogEditor : public TJEditor {
public:
    TJDialogEditor(QWidget* owner, TJEditorHost* host) : TJEditor(owner, host) {}
    int ShowDialog(MultiQarn* group, int* index, bool* modified) override;
};

// Installs TJDialogEditor as what EditWordDialog makes (owner: a QWidget).
void InstallEditWordDialog();
