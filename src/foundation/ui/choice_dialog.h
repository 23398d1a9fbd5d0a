// The small modal choice dialog: a centred message (control 542) and the
// buttons 161 (default), 162 and 163 ("&Cancel"). A button text that begins
// with '~' shows the rest on a disabled button. With a help id, 163 reads
// "Help" and opens that topic instead of cancelling; F1 opens it as well.
// Answers 161, 162, or 2 for Cancel, Escape or closing. The dialog is
// centred over the main window.
//
// Threads: the GUI thread.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TChoiceDialog : public QDialog {
    Q_OBJECT
public:
    TChoiceDialog(QWidget* parent, const QString& title, const QString& message, const QString& first,
                  const QString& second, int help_id);
    int HelpId() const { return help_id_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenHelp();
    int help_id_;
};

int ShowChoiceDialog(QWidget* parent, const char16_t* title, const char16_t* message, const char16_t* first,
                     const char16_t* second, int help_id);
