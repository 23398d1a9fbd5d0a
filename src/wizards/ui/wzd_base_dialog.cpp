/*
 * Builds the wizard window and ties it to a model: presses of Help, Back, Next and Skip go to
 * model_, and the model answers through ShowPage, ApplyButtons and the result setters, which
 * change widgets and tell the current frame. Pages must be added before the first show, because
 * showEvent starts the model's page or closes an empty wizard. Closing runs through done or
 * closeEvent, which both ask MayClose, and finishing_ keeps the question from coming twice.
 */
#include "wizards/ui/wzd_base_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/form_position.h"

TWzdBaseFrame::TWzdBaseFrame(QWidget* parent) : QWidget(parent) { setMinimumSize(440, 320); }

void TWzdBaseFrame::UpdateButtons() {
    if (Dialog && Model) Dialog->ApplyButtons(Model->GetButtonState());
}
void TWzdBaseFrame::GoNext() {
    if (Model) Model->GoNext();
}
void TWzdBaseFrame::EnableNext(bool on) {
    // Only the model's flag is changed: a button enabled directly would be overwritten by the next
    // ApplyButtons.
    if (Model) Model->SetFlag(WZF_NEXT, on);
}
void TWzdBaseFrame::Inform(const char16_t* text) {
    if (Model) Model->Inform(text);
}

TWzdBaseDialog::TWzdBaseDialog(QWidget* owner, std::unique_ptr<TWzdBaseModel> model)
    : QDialog(owner), model_(std::move(model)) {
    model_->SetHost(this);
    setMinimumSize(676, 461);
    QFont f = font();
    f.setFamily(QStringLiteral("Meiryo UI"));
    f.setPixelSize(12);
    setFont(f);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* notation = new QWidget(this);
    notation->setObjectName(QStringLiteral("pnlNotation"));
    notation->setFixedWidth(31);
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("pnlBody"));
    body_->setMinimumSize(550, 400);
    top->addWidget(notation);
    top->addWidget(body_, 1);
    outer->addLayout(top, 1);
    auto* row = new QHBoxLayout;
    auto button = [this, row](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    btnHelp_ = button("btnHelp", QStringLiteral("&Help"));
    row->addStretch(1);
    btnBack_ = button("btnBack", QString::fromUtf8("戻る(&B)"));
    btnNext_ = button("btnNext", QString::fromUtf8("次へ(&N)"));
    btnFinish_ = button("btnFinish", QString::fromUtf8("完了(&F)"));
    btnSkip_ = button("btnSkip", QString::fromUtf8("スキップ(&S)>>"));
    btnCancel_ = button("btnCancel", QStringLiteral("Cancel"));
    btnNext_->setDefault(true);
    btnFinish_->hide();
    btnSkip_->hide();
    outer->addLayout(row);
    connect(btnHelp_, &QPushButton::clicked, this, [this] { model_->ShowHelp(); });
    connect(btnBack_, &QPushButton::clicked, this, [this] { model_->GoBack(); });
    connect(btnNext_, &QPushButton::clicked, this, [this] { model_->GoNext(); });
    connect(btnSkip_, &QPushButton::clicked, this, [this] { model_->GoSkip(); });
    connect(btnFinish_, &QPushButton::clicked, this, [this] {
        finishing_ = true;
        accept();
    });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    qApp->installEventFilter(this);
}

TWzdBaseDialog::~TWzdBaseDialog() {
    qApp->removeEventFilter(this);
    // Frames may still ask the model while they go.
    for (auto& [id, frame] : pages_) delete frame;
    pages_.clear();
}

QWidget* TWzdBaseDialog::Body() const { return body_; }

// The stacked widget becomes the frame's parent and the map keeps a plain pointer, so each page
// number should be used once.
void TWzdBaseDialog::AddPage(TWzdBaseFrame* frame, int page) {
    pages_[page] = frame;
    frame->Model = model_.get();
    frame->PageId = page;
    frame->Dialog = this;
    body_->addWidget(frame);
    frame->hide();
}

TWzdBaseFrame* TWzdBaseDialog::Frame(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second;
}

TWzdBaseFrame* TWzdBaseDialog::CurrentFrame() const { return model_ ? Frame(model_->CurPage) : nullptr; }

void TWzdBaseDialog::ShowPage(int old_page, int new_page) {
    if (old_page >= 0)
        if (TWzdBaseFrame* old = Frame(old_page)) {
            old->PageHidden();
            old->hide();
        }
    if (new_page < 0) return;
    TWzdBaseFrame* frame = Frame(new_page);
    if (!frame) return;
    body_->setCurrentWidget(frame);
    frame->show();
    // Button visibility must be settled before the focus is chosen below. PageShown comes last, so
    // a page can move the focus to a control of its own.
    model_->UpdateButtons();
    if (btnNext_->isVisible() && btnNext_->isEnabled())
        btnNext_->setFocus();
    else if (btnFinish_->isVisible() && btnFinish_->isEnabled())
        btnFinish_->setFocus();
    frame->PageShown();
}

void TWzdBaseDialog::ApplyButtons(uint32_t state) {
    btnBack_->setEnabled(state & WZB_BACK);
    btnNext_->setEnabled(state & WZB_NEXT);
    btnHelp_->setEnabled(state & WZB_HELP);
    btnFinish_->setVisible(state & WZB_FINISH);
    btnSkip_->setVisible(state & WZB_SKIP);
    btnCancel_->setVisible(state & WZB_CANCEL);
    if (btnFinish_->isVisible()) btnFinish_->setFocus();
    // Next and Finish share one place: with WZB_FINISH set Next disappears, otherwise it returns.
    // isVisible also depends on the parents, so this holds only while the window is shown.
    btnNext_->setVisible(!btnFinish_->isVisible());
    if (TWzdBaseFrame* frame = CurrentFrame()) frame->ButtonsChanged(state);
}

void TWzdBaseDialog::SetResultText(const char16_t* text) {
    if (TWzdBaseFrame* frame = CurrentFrame()) frame->SetResultText(QString::fromStdU16String(text ? text : u""));
}

void TWzdBaseDialog::SetResultDetail(const char16_t* text) {
    if (TWzdBaseFrame* frame = CurrentFrame()) frame->SetResultDetail(QString::fromStdU16String(text ? text : u""));
}

void TWzdBaseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown again, for instance after being hidden; the page start and the
    // centring belong to the first time only.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (pages_.empty()) {
        // Closing is put off to the event loop so that the show finishes first; finishing_ lets
        // reject pass without the question.
        QTimer::singleShot(0, this, [this] {
            finishing_ = true;
            reject();
        });
        return;
    }
    model_->SetPage(model_->CurPage);
    if (parentWidget()) CenterFormOver(this, parentWidget());
}

// Tests in order: already closing, finish mode, the model's refusal, then the user's answer.
// Cancelled is called only after Yes, so a refusal or a No never reaches it.
bool TWzdBaseDialog::MayClose() {
    if (finishing_) return true;
    if (model_->Flags & WZF_FINISH) return true;
    if (!model_->CanCancel()) return false;
    const std::u16string caption = windowTitle().toStdU16String();
    const char16_t* text = GetResText(0x1000014C);
    if (ShowMessageBox(this, text ? text : u"", caption.c_str(), kMbYesNo | kMbIconQuestion) != kIdYes) return false;
    model_->Cancelled();
    return true;
}

// accept and reject both end here. A No returns before QDialog::done, which leaves the dialog
// open.
void TWzdBaseDialog::done(int result) {
    if (result != QDialog::Accepted && !MayClose()) return;
    finishing_ = true;
    QDialog::done(result);
}

void TWzdBaseDialog::closeEvent(QCloseEvent* event) {
    if (!finishing_ && !MayClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject on a visible dialog, which comes back through done; the
    // flag, set first, stops a second question.
    finishing_ = true;
    QDialog::closeEvent(event);
}

// Escape and F1 reach the wizard before the focused control does.
bool TWzdBaseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isActiveWindow()) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the keys of its other windows too; those, such
    // as a message box over the wizard, pass untouched.
    if (!w || w->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        model_->ShowHelp();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        TWzdBaseFrame* frame = CurrentFrame();
        // The frame is offered the key as kind 0, then as kind 1; the first claim ends it, and
        // only an unclaimed Escape tries to close.
        if (frame && (frame->EscapeKey(0) || frame->EscapeKey(1))) return true;
        reject();
        return true;
    }
    return false;
}
