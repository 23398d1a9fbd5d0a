// TUserTempDialog: the editor of the nine user templates: the template's
// text, its number and display name, its file, and a preview that writes
// entries of the active group through the text into a temporary page and
// opens it.
//
// Choosing another number saves the template shown first; OK saves it;
// Cancel after a change asks first. A template changed on disk while the
// editor was inactive is offered for reloading when it becomes active
// again. A file that exists but cannot be read shows an empty text; that
// empty text is never written over the file unless the user typed into it
// and agreed to replace the file.
//
// EditUserTemplate: runs the editor on template `index`; the number chosen
// when closed with OK, else -1.
//
// Ownership: the dialog owns and deletes its preview file. Threads: GUI
// thread.
#pragma once

#include <cstdint>

#include <QDialog>

#include "foundation/strings.h"
#include "groups/ui/search_output.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TUserTempDialog : public QDialog {
    Q_OBJECT
public:
    TUserTempDialog(QWidget* owner, int index, PreviewWriter writer);
    ~TUserTempDialog() override;

    int Number() const { return number_; }
    const __tnstrW& PreviewFile() const { return previewFile_; }
    void btnPreviewClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void accept() override;
    void reject() override;

private:
    void LoadTemplate(int index);
    // False when the user keeps the file of an unreadable template.
    bool SaveTemplate(int index);
    void cbUserNumChange(int index);
    void DeletePreview();

    QPlainTextEdit* Text_;
    QComboBox* cbUserNum_;
    QLineEdit* edName_;
    QLabel* lbFilename_;
    PreviewWriter writer_;
    int number_;
    int64_t fileTime_ = 0;
    // The file exists but could not be read.
    bool unreadable_ = false;
    bool placed_ = false;
    __tnstrW previewFile_;
};

int EditUserTemplate(QWidget* owner, int index, PreviewWriter writer);
