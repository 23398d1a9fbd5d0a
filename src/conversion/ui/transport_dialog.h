// The conversion dialogs' base: TTransportDialog owns the source and
// destination file combos (with their histories) and the two format combos
// with their format tables, opens the two dictionaries of a conversion into
// the caller's holder, and runs the dialogs' protocol: on show InitDialog
// (TransferData load, then the source format from the remembered source
// file) and centring; on OK CheckClose and, when it answers true,
// TransferData save.
//
// TConvertOptions is the record a conversion front end hands to its dialog;
// TAdvancedConvertSettings is the part the advanced dialog edits.
//
// Ownership: the dialog fills the caller's DicPair (the caller owns what is
// opened after OK); the options record and its parts belong to the caller.
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "conversion/uty_convert.h"
#include "foundation/string_list.h"

class QComboBox;
class QPushButton;
class HistoryGroupArray;

// The advanced settings of a conversion: the files named there (the first
// of which may never be a source or the destination) and the flag that
// gives the destination its open option.
struct TAdvancedConvertSettings {
    tnstrW_vec Files;
    bool OpenFlag = false;
};

struct TConvertOptions {
    HistoryGroupArray* SourceHistory = nullptr;
    HistoryGroupArray* DestinationHistory = nullptr;
    int SourceFormat = 0;
    int DestinationFormat = 0;
    int MergeMode = 0;
    TAdvancedConvertSettings* Advanced = nullptr;
    int* ItemMask = nullptr;
};

// The option bit a destination is given when the advanced settings' open
// flag is set.
inline constexpr uint32_t kDestinationOpenOption = 0x100;

class TTransportDialog : public QDialog {
    Q_OBJECT
public:
    TTransportDialog(QWidget* owner, DicPair* holder);
    ~TTransportDialog() override;

    void SetOptions(TConvertOptions* options) { options_ = options; }
    TConvertOptions* Options() const { return options_; }

    virtual void InitDialog();
    virtual void TransferData(bool save);
    // side 0 source, 1 destination: the format code of the combo's
    // selection (-1 when nothing is selected).
    virtual int GetFormat(int side) const;
    // Selects the item of `code` (an older generation's 18 or 19: the
    // program's own format, 0); a code without an item changes nothing.
    virtual void SetFormat(int side, int code);
    virtual bool OpenDictionaries();
    virtual bool CheckClose();

    // The format codes of the two combos' items, in item order.
    static const int kSourceFormats[6];
    static const int kDestinationFormats[5];

    bool CreateDestination = true;
    uint32_t DestinationOptions = 0;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

    // Bound by the derived dialog to its controls.
    QComboBox* fileCombo_[2] = {nullptr, nullptr};
    QComboBox* formatCombo_[2] = {nullptr, nullptr};
    DicPair* holder_;
    TConvertOptions* options_ = nullptr;
    bool shown_ = false;
};

// The dictionary file chosen in a source or destination combo (its text,
// trimmed); with `first` only the part before the first "|".
bool GetComboDicName(QComboBox* combo, __tnstrW& name, bool first);
// Fills a history combo from the history (newest first) with the edit text
// of the selected or newest entry; SaveHistoryCombo adds the edit text.
void LoadHistoryCombo(QComboBox* combo, const HistoryGroupArray* history);
void SaveHistoryCombo(QComboBox* combo, HistoryGroupArray* history);
