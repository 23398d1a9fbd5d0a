// TPopupConfigDialog: the modal dialog over the pop-up search's options
// (TPopupOptions) and the Popup Search Window's delay, click-search and
// menu-size values. ShowPopupConfigDialog opens at most one at a time.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "popup/popup_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

struct TPopupConfigTransfer {
    bool uniq = false;
    TPopupOptions options;
    bool clickSearch = false;
    int delayTenths = 5;
    int wordNum = 20;
};

class TPopupConfigDialog : public QDialog {
    Q_OBJECT
public:
    TPopupConfigDialog(QWidget* owner, TPopupConfigTransfer& transfer, bool searchWindowMode);

    // Controls into the record (closing) and back (showing).
    void ToRecord();
    void FromRecord();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    QCheckBox* Box(const char* name, const QString& caption, QWidget* parent);

    TPopupConfigTransfer& transfer_;
    bool searchWindowMode_;
    QLineEdit* edDelayTime_;
    QSpinBox* udDelayTime_;
    QLineEdit* edMaxMenuNum_;
    QSpinBox* udMaxMenuNum_;
    QSlider* tbAlpha_;
    QLabel* lbAlpha_;
};

// mode 1: from the Popup Search Window. Does nothing while one is open.
void ShowPopupConfigDialog(QWidget* owner, int searchWindowMode);
// The open dialog, or null.
TPopupConfigDialog* OpenPopupConfigDialog();
