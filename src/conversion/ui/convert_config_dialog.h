// TConvertConfigDialog ("辞書変換の設定"): the settings of one dictionary
// conversion: the source files (several joined by "|") and their format,
// the destination and its format, the handling of words that exist in the
// destination, the advanced settings, the entry items to transfer, and
// whether a native destination is checked and optimised afterwards.
// TMergeConfigDialog narrows it to a merge into a fixed destination.
//
// Enabling rule, with s the source and d the destination format: the merge
// choice needs d 0 and s not 7; the advanced button d 0, s 5 or s 7; the
// item button d 0 with s not 7, d 20 or d 4; the optimise box shows for d 0.
//
// An EPWING source (7) hands its advanced settings to the book driver
// through the bridge that the EPWING area installs (SetConvertEpwingBridge);
// without one the button does nothing for such a source. A book becomes a
// dictionary of the program's own format only, so such a source selects
// that destination format, and OK only tries the destination (the
// conversion command converts the book).
//
// Ownership: made by its caller over the caller's dictionary holder and
// deleted by it. Threads: GUI thread only.
#pragma once

#include <functional>

#include "conversion/ui/transport_dialog.h"

class QCheckBox;
class QLabel;

// One text of the items, each after the separator unless the text built so
// far is empty (so empty items before the first are dropped, later ones
// kept).
__tnstrW JoinTexts(const tnstrW_vec& items, const char16_t* separator);

struct TConvertEpwingBridge {
    // The driver's settings of the book, owned by `owner`.
    std::function<void(QWidget* owner, const char16_t* book)> selectDocuments;
    // The book's document selection is forgotten.
    std::function<void()> resetDocumentSelection;
};
void SetConvertEpwingBridge(const TConvertEpwingBridge& bridge);

class TConvertConfigDialog : public TTransportDialog {
    Q_OBJECT
public:
    TConvertConfigDialog(QWidget* owner, DicPair* holder);

    void InitDialog() override;
    void TransferData(bool save) override;
    bool OpenDictionaries() override;
    bool CheckClose() override;

    void DisableSourceSide();
    void DisableDestinationSide();
    void LockDestinationFormat();
    bool OptimizeRequested() const;
    void ApplyEnabling();
    // The format detection of a side from its file combo's text.
    void DetectFormat(int side);
    // The source files chosen in the file dialog (btnBrowse1).
    void SourcesChosen(const tnstrW_vec& files);
    void DestinationChosen(const char16_t* file);

    void btnAdvClick();
    void btnItemsClick();

    QComboBox* cbFile1;
    QPushButton* btnBrowse1;
    QComboBox* cbFile2;
    QPushButton* btnBrowse2;
    QComboBox* cbFormat1;
    QComboBox* cbFormat2;
    QLabel* lbJMerge;
    QComboBox* cbJMerge;
    QPushButton* btnAdv;
    QPushButton* btnItems;
    QCheckBox* cbOptimizeAfterConv;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    bool FormatsLocked = false;
    TAdvancedConvertSettings* Advanced = nullptr;

private:
    void ChosenTypeOf(int side, const char16_t* file);
};

class TMergeConfigDialog : public TConvertConfigDialog {
    Q_OBJECT
public:
    TMergeConfigDialog(QWidget* owner, DicPair* holder);
    void InitDialog() override;
};
