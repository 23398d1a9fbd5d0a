/*
 * Asks for the target dictionary's name, keeping the proposed and chosen names in two histories
 * that last as long as the process. RunWaeiDialog enters source and target before it builds the
 * dialog, because the constructor fills the target box from the history. The dialog refuses an
 * empty name in done, so an accepted run has a target to hand back.
 */
#include "groups/ui/waei_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/message_box.h"

namespace {

// A null pointer becomes an empty string here, since constructing a string view or string from
// null is not allowed.
QString Q(const char16_t* s) { return QString::fromStdU16String(s ? s : u""); }

}  // namespace

HistoryArray& WaeiSourceHistory() {
    // Made on the first call and shared by later runs of the dialog.
    static HistoryArray history(10);
    return history;
}

HistoryArray& WaeiTargetHistory() {
    static HistoryArray history(10);
    return history;
}

TWaeiDialog::TWaeiDialog(QWidget* owner, const char16_t* source, const char16_t* target) : QDialog(owner) {
    setObjectName(QStringLiteral("WaeiDialog"));
    setWindowTitle(QStringLiteral("和英辞書の作成"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* lbSrc = new QLabel(QStringLiteral("元の辞書:"), this);
    edSrcDic = new QLineEdit(Q(source), this);
    edSrcDic->setObjectName(QStringLiteral("edSrcDic"));
    edSrcDic->setReadOnly(true);
    grid->addWidget(lbSrc, 0, 0);
    grid->addWidget(edSrcDic, 0, 1, 1, 2);
    auto* lbDst = new QLabel(QStringLiteral("和英辞書(&D):"), this);
    cbDstDic = new QComboBox(this);
    cbDstDic->setObjectName(QStringLiteral("cbDstDic"));
    cbDstDic->setEditable(true);
    // Enter in the box adds nothing to its list; names enter the history through RunWaeiDialog.
    cbDstDic->setInsertPolicy(QComboBox::NoInsert);
    InstallEditKeys(cbDstDic);
    lbDst->setBuddy(cbDstDic);
    const HistoryArray& targets = WaeiTargetHistory();
    // Added from the last history entry to the first, so the last one heads the list.
    for (int i = targets.Count() - 1; i >= 0; --i) cbDstDic->addItem(Q(targets.Text(i)));
    // Must follow the filling: the first item added to an empty box becomes its current text. With
    // no proposed target this clears the field.
    cbDstDic->setEditText(Q(target));
    btnBrowse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    grid->addWidget(lbDst, 1, 0);
    grid->addWidget(cbDstDic, 1, 1);
    grid->addWidget(btnBrowse, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        // The dialog starts from the name now in the box; when it is cancelled the box keeps that
        // name.
        __tnstrW path = Target();
        if (OpenFileDialog(this, 0, path, 0, 0, true, false)) cbDstDic->setEditText(Q(path.c_str()));
    });
}

// Outer blanks are cut, so a name made of blanks counts as empty in done, and " a " is returned as
// "a".
__tnstrW TWaeiDialog::Target() const { return __tnstrW(cbDstDic->currentText().trimmed().toStdU16String().c_str()); }

void TWaeiDialog::done(int result) {
    // Accepting passes through done as well, so returning here without the base call keeps the
    // dialog open. Cancel is never held up by an empty name.
    if (result == QDialog::Accepted && Target().IsEmpty()) {
        ShowMessageBox(this, u"和英辞書のファイル名を入力してください", windowTitle().toStdU16String().c_str(),
                       kMbOk | kMbIconWarning);
        return;
    }
    QDialog::done(result);
}

bool RunWaeiDialog(QWidget* owner, const char16_t* source, tnstrW_vec* list, const char16_t* target, bool) {
    HistoryArray& sources = WaeiSourceHistory();
    // Must be looked up before the Add below, after which the source would seem known in any case.
    // A source from an earlier run stays in the history on cancel.
    const bool known = sources.Find(source ? source : u"") >= 0;
    if (source && source[0]) sources.Add(source);
    if (target && target[0]) WaeiTargetHistory().Add(target);
    TWaeiDialog dialog(owner, source, target);
    if (dialog.exec() != QDialog::Accepted) {
        if (!known && source && source[0]) {
            // Searched again because adding may have changed positions. The proposed target is not
            // taken out.
            const int at = sources.Find(source);
            if (at >= 0) sources.Delete(at);
        }
        return false;
    }
    const __tnstrW chosen = dialog.Target();
    WaeiTargetHistory().Add(chosen.c_str());
    if (list) {
        // The caller's list is replaced only after OK; a cancelled run leaves it as it was.
        list->Clear();
        list->Add(source ? source : u"");
        list->Add(chosen.c_str());
    }
    return true;
}
