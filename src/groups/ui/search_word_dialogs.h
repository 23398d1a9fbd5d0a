// The two full-text search dialogs.
//
// TSearchWordConfigDialog (simple): three patterns, each with its search
// part (the first may search headword, translation and example together,
// which leaves the others unused), the search options, the dictionary
// selection and the advanced settings.
// TSearchWordConfigExDialog (extended): two pattern slots, each with a
// verb, a word-boundary flag and a part; the second joins the first by AND
// or OR. Its checks on OK, in order: some dictionary selected; no AND of
// two different begin-with (or end-with) patterns and no AND of one
// pattern with its own negation; a first pattern.
//
// The extended dialog takes label-menu items (label_menu.h) into its
// focused pattern box, full-width ASCII made plain when the input option
// of its initial search part asks for that.
//
// Both close with TSearchDialogs::kDialogSwitch when the user asks for the
// other kind (the extended one keeps what was entered). The records are
// written only on OK (the extended one also on a switch); a refused OK
// keeps the dialog open with the named control focused.
//
// Ownership: the records are the caller's, lent for the dialog's life.
// Threads: GUI thread.
#pragma once

#include <QDialog>

#include "groups/search_parameters.h"
#include "groups/ui/dic_select_frame.h"
#include "groups/ui/search_frames.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The part and selection buttons, the dictionary-selection and the
// advanced dialogs that both full-text dialogs share.
class TSearchWordDialogBase : public QDialog {
    Q_OBJECT
public:
    TSearchWordDialogBase(QWidget* owner, SearchWordSettings& settings);

protected:
    void hideEvent(QHideEvent* event) override;
    // The label menu for the pattern boxes.
    void AcquireLabelMenu(QComboBox* const* boxes, int count);
    // Makes the shared buttons; the caller lays them out.
    void MakeButtons();
    void UpdateBold();
    void btnDicSelectClick();
    void btnAdvancedClick();
    // Copies the selection and the advanced part into the record.
    void StoreShared();
    // A pattern box that takes the keys of the edit controls.
    QComboBox* NewPatternBox(const char* name);
    static void SetPatternFont(QComboBox* box, int partBits);

    SearchWordSettings& settings_;
    DicSelection selection_;
    SearchAdvanced advanced_;
    QPushButton* btnDicSelect_ = nullptr;
    QPushButton* btnAdvanced_ = nullptr;
    QPushButton* btnChangeType_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QCheckBox* cbItemClear_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    int helpContext_ = 418;
    bool labelMenu_ = false;
};

class TSearchWordConfigDialog : public TSearchWordDialogBase {
    Q_OBJECT
public:
    // `initialPart`: item bits for the first part box, 0 for the stored one.
    TSearchWordConfigDialog(QWidget* owner, SearchWordSettings& settings, int initialPart = 0);

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void cbPart1Change();
    void cbItemClearClick();

    QComboBox* cbPattern_[3];
    QComboBox* cbPart_[3];
    QLabel* lbPattern_[3];
    TSearchOptionFrame* frmSearchOption_;
    int initialPart_;
    bool loaded_ = false;
};

class TSearchWordConfigExDialog : public TSearchWordDialogBase {
    Q_OBJECT
public:
    TSearchWordConfigExDialog(QWidget* owner, SearchPatternSlot* slotArray, SearchWordSettings& settings,
                              int initialPart = 0, int helpContext = 0);

    // A label-menu item's text into the focused pattern box, selected.
    void InsertLabelItem(int number);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void PartChanged(int which);
    void SelectFocusedPart(int position);
    void StoreControls();
    void btnChangeTypeClick();

    SearchPatternSlot* slots_;
    QComboBox* cbPattern_[2];
    QComboBox* cbVerb_[2];
    QCheckBox* cbWord_[2];
    QComboBox* cbPart_[2];
    QRadioButton* rbAnd_;
    QRadioButton* rbOr_;
    QCheckBox* cbCaseSense_;
    QCheckBox* cbFuzzy_;
    int initialPart_;
    int lastPart_[2] = {0, 0};
    bool loaded_ = false;
};
