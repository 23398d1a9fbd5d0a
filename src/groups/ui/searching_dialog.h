// TSearchingDialog: the small window shown while a long search runs, with
// a stop button and either a hide button (the hits stop going to the
// page's list) or, in its restart form, a restart button.
//
// The dialog is not run modally: the search loop shows it, lets the
// application handle its events between steps (ProcessMessages) and reads
// the result. Results: kStopped when stopped or closed, kHidden after the
// hide button, kRestart after the restart button; 0 while none of these.
//
// TISearchingDialog: the ISearchingDlg that the pages' searches use, over
// one dialog it owns. NewSearchingDialog makes one; it is what the main
// window's CreateSearchingDialog hands out.
//
// Re-entry: handling events may reach code that asks the same dialog to
// handle events again (a timer, a posted call); such nested calls return
// at once, so no second event loop ever runs inside the first.
//
// Ownership: the caller owns what NewSearchingDialog answers; the owner
// window outlives it. Threads: GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>

#include "groups/searching_dlg.h"

class QPushButton;

class TSearchingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStopped = ISearchingDlg::kStopped;
    static constexpr int kHidden = ISearchingDlg::kHidden;
    static constexpr int kRestart = ISearchingDlg::kRestart;

    TSearchingDialog(QWidget* owner, bool restart_mode);

    int ModalResult() const { return result_; }
    // Shows the dialog when it is not yet visible.
    void ShowRunning();
    // Handles the pending events once; false when called from inside a
    // call already handling them.
    bool Pump();
    // Shows the dialog and handles events until it is gone or the result
    // is kStopped or kRestart.
    void RunUntilDone();
    void CloseDialog();

protected:
    void reject() override;
    void hideEvent(QHideEvent* event) override;

private:
    void btnStopClick();
    void btnHideClick();
    void btnRestartClick();

    QPushButton* btnStop_;
    QPushButton* btnHide_;
    QPushButton* btnRestart_;
    QPointer<QWidget> owner_;
    int result_ = 0;
    bool pumping_ = false;
    bool closing_ = false;
};

class TISearchingDialog final : public ISearchingDlg {
public:
    TISearchingDialog(QWidget* owner, bool restart_mode);
    ~TISearchingDialog() override;

    void ProcessMessages() override;
    void CloseDialog() override;
    bool IsStopped() override;
    bool IsHidden() override;
    void WaitForRestart() override;

    TSearchingDialog* Form() const { return form_; }

private:
    TSearchingDialog* form_;
};

// The dialog of a running search over `owner` (a widget, or null).
std::unique_ptr<ISearchingDlg> NewSearchingDialog(QObject* owner, bool restart_mode);
