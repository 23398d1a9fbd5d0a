/*
 * Builds a small modal form with two edits, a date label and a check box, and closes it through
 * the button box as accepted or rejected. The four widgets are public and nothing here loads or
 * stores a bookmark, so whoever opens the dialog fills them beforehand and reads them back after
 * an accept.
 */
#include "history/ui/bookmark_prop_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/ui/edit_keys.h"
#include "foundation/ui/form_position.h"
#include "history/ui/history_ui_common.h"

TBookmarkPropDialog::TBookmarkPropDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("BookmarkPropDialog");
    setWindowTitle(QS(u"単語帳 - 項目の設定"));
    edWord = new QLineEdit(this);
    edWord->setObjectName("edWord");
    edComment = new QLineEdit(this);
    edComment->setObjectName("edComment");
    lbDate = new QLabel(this);
    lbDate->setObjectName("lbDate");
    lbDate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cbMark = new QCheckBox(QS(u"暗記マーク(&M)"), this);
    cbMark->setObjectName("cbMark");
    // The keys are installed per edit, so another line edit added to this form would need its own
    // call.
    InstallEditKeys(edWord);
    InstallEditKeys(edComment);
    auto* wordLabel = new QLabel(QS(u"見出語(&W):"), this);
    wordLabel->setBuddy(edWord);
    auto* commentLabel = new QLabel(QS(u"コメント(&C):"), this);
    commentLabel->setBuddy(edComment);
    auto* dateLabel = new QLabel(QS(u"日付(&D):"), this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(u"OK"_qs, QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    // Being the default button, OK also takes Enter typed in either edit.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(u"Cancel"_qs, QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(wordLabel, 0, 0);
    grid->addWidget(edWord, 0, 1);
    grid->addWidget(commentLabel, 1, 0);
    grid->addWidget(edComment, 1, 1);
    grid->addWidget(dateLabel, 2, 0);
    grid->addWidget(lbDate, 2, 1);
    grid->addWidget(cbMark, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    setMinimumWidth(360);
}

// Centring waits for the show event, after the base class has handled it, and is repeated on every
// show, so a moved owner is followed.
void TBookmarkPropDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterFormOver(this, parentWidget());
}
