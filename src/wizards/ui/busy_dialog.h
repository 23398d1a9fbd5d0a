// TBusyDialog: a small modeless waiting window with a message line and an
// optional Cancel button, shown by code that waits for slow work. The
// waiting caller shows it, keeps processing events while it waits, and
// takes the window's disappearance (Cancel pressed) as a request to stop
// waiting; the caller destroys it.
//
// Threads: GUI thread.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TBusyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBusyDialog(QWidget* owner);

    void SetText(const QString& caption, const QString& message);
    void ShowCancel(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbMessage_;
    QPushButton* btnCancel_;
};
