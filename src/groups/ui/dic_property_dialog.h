// The dictionary property dialog: the file of a group's dictionary, its
// read-only and no-search flags, compression policy, the group's language
// processor, the EPWING book and gaiji table, the default folder of file
// links, the automatic Japanese-English conversion file and the shared-
// dictionary settings, through a DicProperty record.
//
// A compressed distribution dictionary is always read-only: while the file
// named is one, cbReadOnly is checked and disabled, and the user's own
// choice comes back when the name changes to an ordinary dictionary.
// Reading the header for this never opens or changes the file.
//
// Widgets (object names): DicPropertyDialog, edFileName, btnChangeFileName,
// lbNotFindFile, lbTempDicName, edTempDicName, cbReadOnly, cbNoSearch,
// cbLangProc, cbComp, grpFileLink, edFileLinkPath, btnChangeFileLinkPath,
// grpAutoWaei, edWaeiFile, btnChangeWaeiFile, btnWaeiConfig, grpEPWing,
// edEpwing, btnEpwing, edGaiji, btnGaiji, lbEditGaiji, grpSkylex,
// btnInetConfig, cbInetEnabled, btnOk, btnCancel, btnHelp.
//
// Threads: the GUI thread.
#pragma once

#include <QDialog>
#include <string>

#include "foundation/strings.h"
#include "groups/dic_prop_record.h"

class DICNAME;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The record the dialog edits: a DICNAME's values (the EPWING, gaiji and
// file-link texts point into the DICNAME itself) and the index of the
// group's language processor among the registered ones.
struct DicProperty : TDicPropRecord {
    int langProcIndex = -1;
};

// Opens the gaiji table editor for a book and its table, modal over the
// dialog; the EPWING bridge installs it at start-up. While none is
// installed the Edit button (lbEditGaiji) stays disabled.
using GaijiEditorHook = void (*)(QWidget* owner, const std::u16string& catalog, const std::u16string& table);
GaijiEditorHook SetGaijiEditorHook(GaijiEditorHook hook);

class TDicPropertyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDicPropertyDialog(QWidget* owner);

    // save false: the record into the controls; true: back.
    void Transfer(bool save, DicProperty& record);
    void FormShow();
    // The Japanese-English conversion settings for the dictionary of
    // edFileName and the file of edWaeiFile; a chosen target replaces
    // edWaeiFile.
    void btnWaeiConfigClick();
    void edFileNameChange();
    void cbReadOnlyClick();
    void btnChangeFileNameClick();
    void btnChangeEpwingClick();
    void btnChangeGaijiClick();
    void lbEditGaijiClick();
    void btnChangeWaeiFileClick();
    void btnChangeFileLinkPathClick();
    void btnInetConfigClick();
    void accept() override;

    // Whether the file named is a distribution (read-only forced).
    bool ReadOnlyForced() const { return forced_; }

    QLineEdit* edFileName = nullptr;
    QLabel* lbNotFindFile = nullptr;
    QLabel* lbTempDicName = nullptr;
    QLineEdit* edTempDicName = nullptr;
    QCheckBox* cbReadOnly = nullptr;
    QCheckBox* cbNoSearch = nullptr;
    QComboBox* cbLangProc = nullptr;
    QComboBox* cbComp = nullptr;
    QGroupBox* grpFileLink = nullptr;
    QLineEdit* edFileLinkPath = nullptr;
    QGroupBox* grpAutoWaei = nullptr;
    QLineEdit* edWaeiFile = nullptr;
    QPushButton* btnWaeiConfig = nullptr;
    QGroupBox* grpEPWing = nullptr;
    QLineEdit* edEpwing = nullptr;
    QLineEdit* edGaiji = nullptr;
    QPushButton* lbEditGaiji = nullptr;
    QGroupBox* grpSkylex = nullptr;
    QPushButton* btnInetConfig = nullptr;
    QCheckBox* cbInetEnabled = nullptr;

private:
    bool ChooseFile(QLineEdit* edit, int kind, uint32_t title);
    void UpdateSharedControls();

    uint8_t user_read_only_ = 0;
    bool forced_ = false;
    bool filling_ = false;
};

// Builds the record of a group's dictionary.
void MakeDicProperty(DICNAME& name, int langProcIndex, DicProperty& record);
// Takes the record back into the DICNAME.
void TakeDicProperty(const DicProperty& record, DICNAME& name);
