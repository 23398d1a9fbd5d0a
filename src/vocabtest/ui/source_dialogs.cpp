/*
 * Lets the user set up a test over the history or the bookmarks before it starts. Both dialogs
 * share the helpers for the test form, the question limit and the button row, and work on a values
 * struct that belongs to the caller. The struct is read in showEvent and written in accept, so
 * Cancel leaves it as it was. Purging the history is the exception: it takes effect at once,
 * whatever button closes the dialog later.
 */
#include "vocabtest/ui/source_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/ui/form_position.h"
#include "history/que_history.h"
#include "vocabtest/ui/config_dialogs.h"

namespace {

constexpr uint32_t kMsgPurgeQuestion = 0x100002A2;
constexpr uint32_t kCaptionPurge = 0x1000032B;

// The index in forms is also the stored test_form: 0 for memorising, 1 for spelling. The buttons
// share one parent, which makes them exclude each other.
QGroupBox* FormGroup(QWidget* parent, QRadioButton* forms[2]) {
    auto* group = new QGroupBox(QString::fromUtf8("出題形式(&T)"), parent);
    group->setObjectName("rgTestForm");
    auto* column = new QVBoxLayout(group);
    forms[0] = new QRadioButton(QString::fromUtf8("&1 単語暗記テスト"), group);
    forms[1] = new QRadioButton(QString::fromUtf8("&2 スペルテスト"), group);
    column->addWidget(forms[0]);
    column->addWidget(forms[1]);
    return group;
}

QSpinBox* MaxNumRow(QDialog* dialog, QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    auto* spin = new QSpinBox(dialog);
    spin->setObjectName("udMaxNum");
    // A spin box creates its inner line edit in its own constructor, so the search finds it here.
    spin->findChild<QLineEdit*>()->setObjectName("edMaxNum");
    spin->setRange(0, 100);
    // Text that is no valid number when editing ends, such as an emptied field, falls back to the
    // previous value instead of the nearest allowed one.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    auto* label = new QLabel(QString::fromUtf8("最大出題数(&N)"), dialog);
    label->setBuddy(spin);
    row->addWidget(label);
    row->addWidget(spin);
    column->addLayout(row);
    return spin;
}

void Buttons(QDialog* dialog, QVBoxLayout* column, int topic) {
    auto* box = new QDialogButtonBox(dialog);
    auto* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    box->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole)->setObjectName("btnHelp");
    // accept is virtual, so OK runs the derived dialog's override, which checks and stores the
    // values before it closes.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, [dialog, topic] { ShowHelpTopic(dialog, topic); });
    column->addWidget(box);
}

}  // namespace

// The values pointer is borrowed and may be null, in which case the dialog runs with the widgets'
// own defaults and stores nothing. Otherwise the struct must outlive the dialog.
TWordTestHistoryDialog::TWordTestHistoryDialog(QWidget* owner, TWordTestSourceValues* values)
    : QDialog(owner), owner_(owner), values_(values) {
    setObjectName("WordTestHistoryDialog");
    setWindowTitle(QString::fromUtf8("単語テスト - 履歴から"));
    setFixedWidth(320);
    auto* column = new QVBoxLayout(this);
    column->addWidget(FormGroup(this, forms_));
    udMaxNum_ = MaxNumRow(this, column);
    auto* level_label = new QLabel(QString::fromUtf8("難易度(&R)"), this);
    auto* level_row = new QHBoxLayout;
    tbLevel_ = new QSlider(Qt::Horizontal, this);
    tbLevel_->setObjectName("tbLevel");
    // The slider cannot go below 10. A stored value of 5 would show as 10 and come back as 10
    // after OK.
    tbLevel_->setRange(10, 100);
    tbLevel_->setSingleStep(2);
    tbLevel_->setPageStep(10);
    tbLevel_->setTickInterval(10);
    tbLevel_->setTickPosition(QSlider::TicksBelow);
    level_label->setBuddy(tbLevel_);
    level_row->addWidget(new QLabel(QString::fromUtf8("易"), this));
    level_row->addWidget(tbLevel_, 1);
    level_row->addWidget(new QLabel(QString::fromUtf8("難"), this));
    column->addWidget(level_label);
    column->addLayout(level_row);
    cbDeleteOne_ = new QCheckBox(QString::fromUtf8("正解したら履歴から1語ずつ削除(&D)"), this);
    cbDeleteOne_->setObjectName("cbDeleteOne");
    column->addWidget(cbDeleteOne_);
    auto* purge = new QPushButton(QString::fromUtf8("辞書に無い単語を削除(&A)..."), this);
    purge->setObjectName("btnDeleteNoRec");
    column->addWidget(purge);
    Buttons(this, column, 736);
    connect(purge, &QPushButton::clicked, this, &TWordTestHistoryDialog::DeleteNoRec);
}

// Loads the controls anew on each show, dropping edits that were not accepted. Any test_form other
// than 1 selects the first button, so a stray stored value still leaves one chosen. Numbers
// outside the spin box's range are clamped: 150 becomes 100.
void TWordTestHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (values_) {
        forms_[values_->test_form == 1 ? 1 : 0]->setChecked(true);
        udMaxNum_->setValue(values_->number);
        tbLevel_->setValue(values_->random);
        cbDeleteOne_->setChecked(values_->flag);
    }
    CenterFormOver(this, owner_);
}

// Any answer but Yes leaves the history alone. Cancelling the dialog afterwards does not bring the
// deleted words back.
void TWordTestHistoryDialog::DeleteNoRec() {
    if (ShowMessageById(this, kMsgPurgeQuestion, kCaptionPurge, kMbYesNo | kMbIconQuestion) != kIdYes) return;
    DeleteUnregisteredHistory();
}

// A failed range check returns before anything is written, so the dialog stays open and the
// caller's values are never half updated.
void TWordTestHistoryDialog::accept() {
    if (!CheckRangeOrComplain(this, udMaxNum_)) return;
    // Makes the spin box take over text still being typed, so that value() below returns what the
    // user sees.
    udMaxNum_->interpretText();
    if (values_) {
        values_->test_form = forms_[1]->isChecked() ? 1 : 0;
        values_->number = udMaxNum_->value();
        values_->random = tbLevel_->value();
        values_->flag = cbDeleteOne_->isChecked();
    }
    QDialog::accept();
}

TWordTestBookmarkDialog::TWordTestBookmarkDialog(QWidget* owner, TWordTestSourceValues* values)
    : QDialog(owner), owner_(owner), values_(values) {
    setObjectName("WordTestBookmarkDialog");
    setWindowTitle(QString::fromUtf8("単語テスト - 単語帳から"));
    setFixedWidth(320);
    auto* column = new QVBoxLayout(this);
    column->addWidget(FormGroup(this, forms_));
    udMaxNum_ = MaxNumRow(this, column);
    cbOnlyMarked_ = new QCheckBox(QString::fromUtf8("暗記マークされている単語のみ出題(&M)"), this);
    cbOnlyMarked_->setObjectName("cbOnlyMarked");
    column->addWidget(cbOnlyMarked_);
    auto* hidden = new QCheckBox(QString::fromUtf8("正解したら履歴から1語ずつ削除(&D)"), this);
    hidden->setObjectName("cbDeleteOne");
    hidden->hide();
    column->addWidget(hidden);
    Buttons(this, column, 737);
}

// Here flag means that only marked words are asked. The random member has no control in this
// dialog and keeps the caller's value.
void TWordTestBookmarkDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (values_) {
        forms_[values_->test_form == 1 ? 1 : 0]->setChecked(true);
        udMaxNum_->setValue(values_->number);
        cbOnlyMarked_->setChecked(values_->flag);
    }
    CenterFormOver(this, owner_);
}

// Follows the same order as the history dialog: check, commit the typed text, store, close.
void TWordTestBookmarkDialog::accept() {
    if (!CheckRangeOrComplain(this, udMaxNum_)) return;
    udMaxNum_->interpretText();
    if (values_) {
        values_->test_form = forms_[1]->isChecked() ? 1 : 0;
        values_->number = udMaxNum_->value();
        values_->flag = cbOnlyMarked_->isChecked();
    }
    QDialog::accept();
}
