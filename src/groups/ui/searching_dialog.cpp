/*
 * Shows the window of a running search and turns its buttons into one result that the search loop
 * polls. The buttons, closing and outside hiding each store their answer in result_; nothing sets
 * it back to 0, so a later answer replaces an earlier one, as a stop after a hide does. Pump and
 * RunUntilDone share pumping_, which keeps event handling from nesting. CloseDialog raises
 * closing_ while it hides, and hideEvent reads that flag to tell the search's own hiding from
 * another's.
 */
#include "groups/ui/searching_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QWindow>

#include "foundation/ui/form_position.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

// The dialog is no child of its owner: the search disables the main window
// while it runs, and a child would be disabled with it. It stays above the
// owner as its transient window instead.
TSearchingDialog::TSearchingDialog(QWidget* owner, bool restart_mode) : QDialog(nullptr), owner_(owner) {
    setObjectName("SearchingDialog");
    setWindowTitle(U(u"検索中..."));
    btnStop_ = new QPushButton(U(u"中止(&C)"), this);
    btnStop_->setObjectName("btnStop");
    btnHide_ = new QPushButton(U(u"非表示(&S)"), this);
    btnHide_->setObjectName("btnHide");
    btnRestart_ = new QPushButton(U(u"再開"), this);
    btnRestart_->setObjectName("btnRestart");
    btnHide_->setVisible(!restart_mode);
    btnRestart_->setVisible(restart_mode);
    btnStop_->setDefault(true);
    connect(btnStop_, &QPushButton::clicked, this, &TSearchingDialog::btnStopClick);
    connect(btnHide_, &QPushButton::clicked, this, &TSearchingDialog::btnHideClick);
    connect(btnRestart_, &QPushButton::clicked, this, &TSearchingDialog::btnRestartClick);
    auto* row = new QHBoxLayout(this);
    row->addWidget(btnStop_);
    row->addWidget(btnHide_);
    row->addWidget(btnRestart_);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TSearchingDialog::ShowRunning() {
    if (isVisible()) return;
    if (owner_) {
        // winId creates the native window now; before the first show windowHandle would otherwise
        // be null and the transient parent could not be set.
        winId();
        if (windowHandle() && owner_->window()->windowHandle())
            windowHandle()->setTransientParent(owner_->window()->windowHandle());
        CenterFormOver(this, owner_);
    }
    show();
    raise();
    activateWindow();
}

bool TSearchingDialog::Pump() {
    if (pumping_) return false;
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping_ = false;
    return true;
}

void TSearchingDialog::RunUntilDone() {
    if (pumping_) return;
    ShowRunning();
    // kHidden does not end the wait, because the hide button leaves the window on screen. pumping_
    // is raised around the event step, so a Pump called from a handler returns false.
    while (isVisible() && result_ != kStopped && result_ != kRestart) {
        pumping_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        pumping_ = false;
    }
}

void TSearchingDialog::CloseDialog() {
    // hide delivers its event before it returns, so the flag need cover just this call, and a
    // search closing its own dialog keeps the result it had.
    closing_ = true;
    hide();
    closing_ = false;
}

void TSearchingDialog::btnStopClick() {
    result_ = kStopped;
    CloseDialog();
}

void TSearchingDialog::btnHideClick() {
    result_ = kHidden;
    btnHide_->setEnabled(false);
}

void TSearchingDialog::btnRestartClick() {
    result_ = kRestart;
    btnRestart_->setEnabled(false);
}

void TSearchingDialog::reject() {
    // Escape and the window's close button arrive here. The base reject is not called: result_
    // carries the answer, not QDialog's own result code.
    result_ = kStopped;
    CloseDialog();
}

void TSearchingDialog::hideEvent(QHideEvent* event) {
    // Hidden by anyone but the search itself: the search stops. A desktop's
    // own hiding (minimising) does not count.
    if (!closing_ && !event->spontaneous()) result_ = kStopped;
    QDialog::hideEvent(event);
}

TISearchingDialog::TISearchingDialog(QWidget* owner, bool restart_mode)
    : form_(new TSearchingDialog(owner, restart_mode)) {
    form_->ShowRunning();
}

TISearchingDialog::~TISearchingDialog() { delete form_; }

void TISearchingDialog::ProcessMessages() { form_->Pump(); }

void TISearchingDialog::CloseDialog() { form_->CloseDialog(); }

bool TISearchingDialog::IsStopped() { return form_->ModalResult() == TSearchingDialog::kStopped; }

bool TISearchingDialog::IsHidden() { return form_->ModalResult() == TSearchingDialog::kHidden; }

void TISearchingDialog::WaitForRestart() { form_->RunUntilDone(); }

std::unique_ptr<ISearchingDlg> NewSearchingDialog(QObject* owner, bool restart_mode) {
    // The cast gives null for a null owner and for one that is no widget; the dialog is then shown
    // without centring.
    auto* widget = qobject_cast<QWidget*>(owner);
    return std::make_unique<TISearchingDialog>(widget ? widget->window() : nullptr, restart_mode);
}
