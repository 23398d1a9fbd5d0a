// TDicAddSelDialog: asks what to do with a text dictionary (types 4 and 5)
// that is being added to a group: convert it into a native dictionary, or
// add it as it is. Answers 2 when not confirmed (cancel the whole
// command), 6 for convert, 7 for add as it is; cbApplyAll (shown only when
// more files follow) keeps the choice for them.
//
// Widgets (object names): DicAddSelDialog, lbFile, rgAction (its two
// buttons rbConvert and rbAsIs), cbApplyAll, btnOk, btnCancel.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;

class TDicAddSelDialog : public QDialog {
    Q_OBJECT
public:
    TDicAddSelDialog(QWidget* owner, const QString& file, bool moreFollow);
    // 2, 6 or 7.
    int Ask();
    bool ApplyAll() const;

    QButtonGroup* rgAction = nullptr;
    QCheckBox* cbApplyAll = nullptr;
};
