// TFindWordDialog: the find dialog of the Popup Search Window's editor: the
// pattern box with the recent patterns (cbxPattern), case-sensitive
// (cbCaseSense), regular expression (cbRegular, enabled only when the
// regular-expression library can be loaded) and a label for the library
// (lbVersion). OK with an empty pattern warns (text 0x100002C4, caption
// 0x100002E9) and keeps the dialog open; otherwise the controls go back into
// the caller's settings.
//
// Threads: the GUI thread.
#pragma once

#include <QDialog>

#include "foundation/string_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QarnRegExp;

struct FindWordSettings {
    HistoryArray patterns{16};
    bool case_sensitive = false;
    bool regular = false;
};

class TFindWordDialog : public QDialog {
    Q_OBJECT
public:
    TFindWordDialog(QWidget* owner, QarnRegExp* library);
    // Fills the controls from the settings; they are written back on OK.
    void SetSettings(FindWordSettings* settings);
    void accept() override;

private:
    FindWordSettings* settings_ = nullptr;
    QarnRegExp* library_;
    QComboBox* pattern_;
    QCheckBox* case_;
    QCheckBox* regular_;
    QLabel* version_;
};
