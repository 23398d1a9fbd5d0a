/*
 * Builds on the base dialog: its Setup runs first, then word and keyword are disabled.
 */
#include "editing/ui/convert_edit_dialog.h"

#include <QLineEdit>

TJEditConvertDialog::TJEditConvertDialog(QWidget* owner, Qarn* dictionary) : TJEditDialog(owner, dictionary, nullptr) {
    setObjectName("JEditConvertDialog");
    Setup(1, false, 0);
    word_->setEnabled(false);
    keyword_->setEnabled(false);
}
