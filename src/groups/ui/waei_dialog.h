// TWaeiDialog: the settings of a Japanese-English (reversed) dictionary made
// from a source dictionary: the source, shown, and the target dictionary,
// chosen from a history of names or with the file dialog. RunWaeiDialog
// runs it modally with a proposed target; on OK the list's second entry
// holds the chosen target. Both names go into the dialog's name histories
// (process-wide); on cancel the source name added there is taken out again.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "foundation/string_list.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TWaeiDialog : public QDialog {
    Q_OBJECT
public:
    TWaeiDialog(QWidget* owner, const char16_t* source, const char16_t* target);
    void done(int result) override;
    __tnstrW Target() const;

    QLineEdit* edSrcDic;
    QComboBox* cbDstDic;
    QPushButton* btnBrowse;
};

// `list` gets two entries: the source and, on OK, the chosen target.
bool RunWaeiDialog(QWidget* owner, const char16_t* source, tnstrW_vec* list, const char16_t* target, bool flag);
// The dialog's name histories (tests).
HistoryArray& WaeiSourceHistory();
HistoryArray& WaeiTargetHistory();
