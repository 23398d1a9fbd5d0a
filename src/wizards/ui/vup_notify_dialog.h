// TVupNotifyDialog: the notice that a newer program version is out, with
// the running and the newer version, "never ask about this version" and a
// hidden "never notify" box; Yes (6) visits the download page, No (7) does
// not. The notifier (TVupNotifyCommon::ShowNotice) decides what the answer
// does; the dialog only shows and returns it.
//
// InstallVupNotifyDialog makes ShowNotice use this dialog (run through
// ExecDialog, so tests answer it). MakeProgramVersionCheck gives the About
// box its view of the program's notifier.
//
// Widgets: TntLabel1-4, lbCurVersion, lbLatestVersion, cbNeverAsk,
// cbNeverCheck (hidden), btnYes (default, first focus), btnNo (Escape).
// Threads: the GUI thread.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

#include "foundation/strings.h"

class IProgramVersionCheck;
class QCheckBox;
class QLabel;
class QPushButton;

class TVupNotifyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;

    TVupNotifyDialog(QWidget* owner, const __tnstrW& current, const __tnstrW& latest);

    uint8_t neverAsk = 0;
    uint8_t neverCheck = 0;
    __tnstrW currentVersion;
    __tnstrW latestVersion;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Transfer(int dir);

    QLabel* lbCurVersion_;
    QLabel* lbLatestVersion_;
    QCheckBox* cbNeverAsk_;
    QCheckBox* cbNeverCheck_;
    QPushButton* btnYes_;
};

void InstallVupNotifyDialog();
std::unique_ptr<IProgramVersionCheck> MakeProgramVersionCheck();
