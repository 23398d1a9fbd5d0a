// The dump-log viewer: "qarn-dump.txt" of the private temporary folder (a
// text file in any encoding the text reader detects; nothing in the program
// writes it) shown in TMemoDialog, from which it can be copied.
//
// Widgets (object names): edMemo (editable; Ctrl+Backspace deletes the
// selection or the word before the caret), TntPanel1, btnCopy (puts the
// whole text on the clipboard; an empty memo leaves the clipboard as it
// was), btnCancel (zero height; Esc closes).
// Ownership: ShowDumpLog owns the dialog for its one showing.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TMemoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMemoDialog(QWidget* owner);

    void AppendLine(const QString& text);
    QPlainTextEdit* edMemo() const { return edMemo_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnCopyClick();

    QPlainTextEdit* edMemo_;
    QPushButton* btnCopy_;
};

// Fills a TMemoDialog with the lines of the file at `path` (the memo stays
// empty when it cannot be opened).
void LoadDumpLog(TMemoDialog* dialog, const char16_t* path);

// Shows the viewer modally over `owner` with "qarn-dump.txt".
void ShowDumpLog(QWidget* owner);
