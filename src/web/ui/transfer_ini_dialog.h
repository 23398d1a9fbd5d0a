// TTransferIniDialog: the confirmation before the settings upload. It shows
// the whole settings file that is about to be sent (read with its encoding
// from the byte-order mark); OK (btnOk, "送信する") means send.
// UploadSettings: the whole upload from the settings-file page, only after
// the user has seen the file here and chosen to send.
//
// Widgets (object names): TntLabel1, edText, btnOk, btnCancel, actEsc.
// Ownership: the dialog lives for one upload. Threads: the GUI thread.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QPlainTextEdit;
class QPushButton;

class TTransferIniDialog : public QDialog {
    Q_OBJECT
public:
    TTransferIniDialog(QWidget* owner, const QString& path);

    QPlainTextEdit* edText() const { return edText_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The memo filled with the file's lines; empty when it cannot be read.
    void LoadText();

    QString path_;
    QPlainTextEdit* edText_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
    QAction* actEsc_;
};

// The settings upload with `owner` as the owner of its windows. True when
// the request was sent (whatever the server answered: a failed answer is
// told as a failure); false when the user cancelled, the settings could not
// be written or packed, or the HTTP library cannot be loaded.
bool UploadSettings(QWidget* owner);
