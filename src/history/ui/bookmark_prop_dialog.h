// TBookmarkPropDialog: one bookmark's word, comment, date and memory mark,
// edited modally from the bookmark dialog. Both edits take Ctrl+Backspace
// (delete the word before the caret) and Ctrl+Space (convert the
// characters before it).
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class TBookmarkPropDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBookmarkPropDialog(QWidget* owner);

    QLineEdit* edWord;
    QLineEdit* edComment;
    QLabel* lbDate;
    QCheckBox* cbMark;

protected:
    void showEvent(QShowEvent* event) override;
};
