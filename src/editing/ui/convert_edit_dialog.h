// TJEditConvertDialog: the word edit dialog for an entry outside the active
// group (the conversion's conflict editing): made with a dictionary and no
// group, for an existing entry, with the word and keyword fixed. There is
// no dictionary list, no existence question and no picture paste; the
// objects button works on the record's objects with the dictionary.
// Threads: GUI thread only.
#pragma once

#include "editing/ui/word_edit_dialog.h"

class TJEditConvertDialog : public TJEditDialog {
    Q_OBJECT
public:
    TJEditConvertDialog(QWidget* owner, Qarn* dictionary);
};
