// The new-dictionary dialog: asks for the file name (a bare name goes into
// the dictionary folder, ".dic" is added when it has no extension) and the
// language processor, then makes the file with CreateDictionaryFileWhole,
// so that a failed creation leaves the file that was there, or none.
//
// Widgets (object names): DicCreateDialog, edFilename, btnBrowse,
// cbCompress (checked, disabled), cbLangProc, lbNote, btnOk, btnCancel,
// btnHelp (hidden).
//
// Threads: the GUI thread.
#pragma once

#include <QDialog>

#include "foundation/strings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TDicCreateDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDicCreateDialog(QWidget* owner);

    void SetFileName(const char16_t* name);
    __tnstrW FileName() const;
    void SetFixedName(bool fixed) { fixed_name_ = fixed; }
    // Keeps the id and selects its processor (the first one when the id is
    // not registered) once the list is filled.
    void SetLangProcId(int64_t id);
    // The selected processor's id, or the kept id while the list is empty.
    int64_t GetLangProcId() const;

    // What the form does when it is shown (fills the list, applies the
    // fixed name); Execute calls it before running the dialog.
    void FormShow();
    void btnBrowseClick();
    void accept() override;

    QLineEdit* edFilename = nullptr;
    QPushButton* btnBrowse = nullptr;
    QCheckBox* cbCompress = nullptr;
    QComboBox* cbLangProc = nullptr;

private:
    bool fixed_name_ = false;
    int64_t lang_id_ = -1;
};

// 0 when a dictionary was created (its full path then in *result), -1
// otherwise. `path`: the file to (re)create, or null to ask for one.
// `confirm`: ask before replacing an existing dictionary that has words.
int CreateDictionaryDialog(QWidget* owner, const char16_t* path, bool confirm, __tnstrW* result, bool fixed_name);
// The same, the name fixed exactly when a path is given and no result.
int CreateDictionary(QWidget* owner, const char16_t* path, bool confirm, __tnstrW* result);
