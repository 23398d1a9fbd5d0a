/*
 * Shows the progress of a long operation and records whether the user gave up. The setters only
 * update widgets, and the operation learns of a cancel by asking IsCancelled, which combines the
 * flag set by the Cancel button with the dialog result. Showing the form notes its caption, folds
 * away an unused detail panel and centres it; Reset clears the cancel state before another run.
 */
#include "desktop/ui/progress_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/message_texts.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"

namespace {
// Differs from QDialog's own Rejected (0) and Accepted (1), so a cancel can be told from a result
// not yet set.
constexpr int kCancelled = 2;
}

TProgressDialog::TProgressDialog(QWidget* owner) : QDialog(owner) {
    setFont(InterfaceFont());
    setWindowTitle(QString::fromUtf16(u"処理中..."));
    auto* layout = new QVBoxLayout(this);
    top_ = new QWidget(this);
    top_->setObjectName("pnlTop");
    auto* grid = new QGridLayout(top_);
    status_ = new QLabel(top_);
    status_->setObjectName("lbStatus");
    status_->setMinimumWidth(320);
    percent_ = new QLabel(top_);
    percent_->setObjectName("lbPercent");
    count_ = new QLabel(top_);
    count_->setObjectName("lbCount");
    unit_ = new QLabel(QString::fromUtf16(u"語"), top_);
    unit_->setObjectName("lbUnit");
    unit_->hide();
    bar_ = new QProgressBar(top_);
    bar_->setObjectName("pbProgress");
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    elapsed_ = new QLabel(top_);
    elapsed_->setObjectName("lbElapseTime");
    cancel_ = new QPushButton(tr("Cancel"), top_);
    cancel_->setObjectName("btCancel");
    grid->addWidget(status_, 0, 0, 1, 4);
    grid->addWidget(bar_, 1, 0, 1, 3);
    grid->addWidget(percent_, 1, 3);
    grid->addWidget(count_, 2, 0);
    grid->addWidget(unit_, 2, 1);
    grid->addWidget(elapsed_, 2, 2);
    grid->addWidget(cancel_, 2, 3);
    layout->addWidget(top_);
    detail_ = new QWidget(this);
    detail_->setObjectName("pnlDetail");
    layout->addWidget(detail_);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // The flag outlives later changes of the dialog result; only Reset clears it.
        cancelled_ = true;
        done(kCancelled);
    });
}

// Folds the detail panel away once: detail_used_ is cleared at the end, so further calls do
// nothing until SetDetailInUse(true). The panel must be hidden before the layout is activated, or
// it would still take part in the layout. The new height is the top panel's hint plus the margins,
// so a hint of 90 with margins of 9 and 9 gives 108.
void TProgressDialog::Collapse() {
    if (!detail_used_) return;
    detail_->hide();
    layout()->activate();
    resize(width(), top_->sizeHint().height() + layout()->contentsMargins().top() + layout()->contentsMargins().bottom());
    detail_used_ = false;
}

void TProgressDialog::Reset() {
    // Both halves of the cancel state have to go, since IsCancelled is true if either is set.
    setResult(0);
    cancelled_ = false;
    count_->clear();
    status_->clear();
    elapsed_->clear();
    unit_->hide();
    bar_->setValue(0);
}

void TProgressDialog::SetTitle(const char16_t* text) {
    // The caption is captured once and then reused, so titles replace each other instead of piling
    // up: "A" and then "B" over the caption "X" gives "B - X".
    if (!caption_kept_) {
        shown_caption_ = windowTitle();
        caption_kept_ = true;
    }
    if (!text) setWindowTitle(shown_caption_);
    else setWindowTitle(QString::fromUtf16(text) + QStringLiteral(" - ") + shown_caption_);
}

void TProgressDialog::SetCount(int n) {
    count_->setText(QString::number(n));
    unit_->show();
}

void TProgressDialog::SetCountOf(int n, int total) {
    count_->setText(QString::number(n) + QStringLiteral(" / ") + QString::number(total));
    unit_->show();
}

void TProgressDialog::SetStatus(const char16_t* text) { status_->setText(text ? QString::fromUtf16(text) : QString()); }

void TProgressDialog::SetPercent(int percent) {
    bar_->setValue(percent);
    percent_->setText(QString::asprintf("%3d%%", percent));
    percent_->show();
}

void TProgressDialog::SetElapsed(int seconds) {
    if (seconds < 0) seconds = 0;
    // Hours are not wrapped: 3725 seconds show as 01:02:05, and 360000 as 100:00:00.
    elapsed_->setText(QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
}

// Only the button's text changes; a press still runs the cancel handler and ends with result 2.
void TProgressDialog::SetDone() { cancel_->setText(QString::fromUtf16(GetResText(0x100002D7))); }

bool TProgressDialog::IsCancelled() const { return cancelled_ || result() == kCancelled; }

void TProgressDialog::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not capture the caption or move the form again.
    if (!event->spontaneous()) {
        shown_caption_ = windowTitle();
        caption_kept_ = true;
        full_height_ = height();
        // Collapsing comes before centring so that the reduced height is the one centred.
        Collapse();
        CenterWindowOnOwner(this, parentWidget());
    }
    QDialog::showEvent(event);
}

void TProgressDialog::hideEvent(QHideEvent* event) {
    // A hide by the program while the result is still 0 counts as a cancel, so an operation that
    // hides the form after success must set another result first if IsCancelled is read
    // afterwards. Minimising is spontaneous and does not count.
    if (result() == 0 && !event->spontaneous()) setResult(kCancelled);
    QDialog::hideEvent(event);
}
