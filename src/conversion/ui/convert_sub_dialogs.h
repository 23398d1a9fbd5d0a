// The two small dialogs of the conversion settings: TAdvancedConvertDialog,
// the converter's advanced settings (the code table of each entry item,
// offered from the code-table folder, the text format's delimiter and
// brackets, and the files of the advanced settings with their open flag),
// and TTransItemDialog, the entry items a conversion transfers (a bit mask,
// bit 0 headword up to bit 6 objects).
//
// Ownership: modal, made and deleted by the conversion settings dialog; the
// advanced dialog writes the converter's process-wide settings on OK and
// the caller's advanced record. Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "conversion/ui/transport_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TCConvTableMan;

class TAdvancedConvertDialog : public QDialog {
    Q_OBJECT
public:
    TAdvancedConvertDialog(QWidget* owner, int mergeIndex, int destinationFormat, int sourceFormat,
                           TAdvancedConvertSettings* advanced);
    ~TAdvancedConvertDialog() override;
    void done(int result) override;

    // [0] headword, [1] pronunciation, [2] translation, [3] example.
    QComboBox* cbCodeTable[4];
    QLineEdit* edDelimiter;
    QLineEdit* edLbr;
    QLineEdit* edRbr;
    QLineEdit* edFiles;
    QCheckBox* cbOpenFlag;

private:
    std::unique_ptr<TCConvTableMan> tables_;
    TAdvancedConvertSettings* advanced_;
};

class TTransItemDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kItems = 7;
    explicit TTransItemDialog(QWidget* owner);
    void SetMask(int mask);
    int GetMask() const;

    QCheckBox* cbItem[kItems];
};
