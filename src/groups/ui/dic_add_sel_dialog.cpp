/*
 * Puts a two-way choice to the user and turns it into a number for the caller. The constructor
 * gives the radio buttons the ids that Ask later maps to its answers, and ApplyAll is meant to be
 * read after Ask has returned.
 */
#include "groups/ui/dic_add_sel_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/window_helpers.h"

TDicAddSelDialog::TDicAddSelDialog(QWidget* owner, const QString& file, bool moreFollow) : QDialog(owner) {
    setObjectName("DicAddSelDialog");
    setWindowTitle(QStringLiteral("辞書の追加"));
    setFont(InterfaceFont());
    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(file, this);
    label->setObjectName("lbFile");
    top->addWidget(label);
    rgAction = new QButtonGroup(this);
    rgAction->setObjectName("rgAction");
    auto* convert = new QRadioButton(QStringLiteral("変換して追加する(&C)"), this);
    convert->setObjectName("rbConvert");
    auto* as_is = new QRadioButton(QStringLiteral("そのまま追加する(&A)"), this);
    as_is->setObjectName("rbAsIs");
    rgAction->addButton(convert, 0);
    rgAction->addButton(as_is, 1);
    // One button is checked from the start, so a plain OK gives id 0 and the answer 6.
    convert->setChecked(true);
    top->addWidget(convert);
    top->addWidget(as_is);
    cbApplyAll = new QCheckBox(QStringLiteral("以降のファイルにも適用する(&L)"), this);
    cbApplyAll->setObjectName("cbApplyAll");
    cbApplyAll->setVisible(moreFollow);
    top->addWidget(cbApplyAll);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("btnOk");
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Closing the window or pressing Escape also counts as not accepted and gives 2. Otherwise id 1
// gives 7.
int TDicAddSelDialog::Ask() {
    if (ExecDialog(this) != QDialog::Accepted) return 2;
    return rgAction->checkedId() == 1 ? 7 : 6;
}

// Tests isHidden and not isVisible: once the dialog has closed, its children are no longer
// visible, but isHidden still tells whether the box itself was hidden by the constructor.
bool TDicAddSelDialog::ApplyAll() const { return !cbApplyAll->isHidden() && cbApplyAll->isChecked(); }
