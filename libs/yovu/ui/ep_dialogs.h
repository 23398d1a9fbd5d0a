// The driver's conversion dialogs, Qt Widgets forms on the host's GUI
// thread: the subbook dialog TEPDocList (subbooks, gaiji table, basic
// options and presets), the option dialog TEPOption (every option and a
// test conversion over the book), the copyright dialog TEPRightDlg and the
// subbook choice TSelectDocDlg of the gaiji table editor. Controls carry
// their names as object names.
//
// SelectDocument runs the subbook dialog over the host's selection record:
// OK writes the choice back and answers the number of subbooks chosen;
// Cancel answers -1 and leaves the record untouched.
//
// Ownership: the subbook dialog lives for one SelectDocument call and owns
// the option dialog, made on first use. Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <string>

#include "yovu.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TTextResource;

namespace yovu {

// The driver's text resource (the library opens it from its own path).
TTextResource& DriverTexts();

// A driver text by id (the driver's text resource; empty when missing).
std::u16string DriverText(uint32_t id);
// The folder of the host program (with a trailing '/'), where the presets'
// table lies.
std::u16string HostProgramFolder();

// The gaiji table path edit: Ctrl+Backspace deletes the selection, or the
// word before the caret.
class TGConvEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
// Where Ctrl+Backspace starts deleting in `text` with the caret at `caret`.
int WordStartBefore(const QString& text, int caret);

class TEPOption : public QDialog {
public:
    explicit TEPOption(QWidget* owner);

    void SetFlags(int32_t flags);
    int32_t Flags() const;
    void Prepare(const std::u16string& catalog, const std::u16string& table, EPHelpFunc help, void* font);
    bool TestRunning() const { return running_; }

    DocumentSelection selection{};

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnConvert();
    void LayOutRight();
    static int32_t TestEntry(EBSearchInfo* state, const char* headword, int32_t position, uint8_t* abort,
                             int32_t options, intptr_t user);
    static uint8_t TestOutput(const char* text, intptr_t, intptr_t, intptr_t user);

    std::u16string catalog_;
    EPHelpFunc help_ = nullptr;
    bool running_ = false;
    int32_t flags_ = 1;
    QWidget* right_ = nullptr;
    QLabel* lbGConvName = nullptr;
    QLabel* lbCatalogName = nullptr;
    QLabel* lbConverted = nullptr;
    QPlainTextEdit* mmSource = nullptr;
    QPlainTextEdit* mmDest = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnConvert = nullptr;
};

class TEPDocList : public QDialog {
public:
    TEPDocList(QWidget* owner, const std::u16string& catalog, EPHelpFunc help, GaijiEditParam* gaiji, void* font);

    void AddTitle(const std::u16string& title, int subbook);
    void Apply(const DocumentSelection& selection);
    // Writes the choice into the record; answers the number chosen.
    int Collect(DocumentSelection& selection) const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnPreset(int index);
    void OnAdvance();
    void OnEdit();

    std::u16string catalog_;
    EPHelpFunc help_;
    GaijiEditParam* gaiji_;
    void* font_;
    int32_t kept_ = 1;
    int count_ = 0;
    TEPOption* option_ = nullptr;
    QLabel* lbTitle = nullptr;
    QLabel* DocListTitle = nullptr;
    QListWidget* DocList = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* AllSelectBtn = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnAdvance = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnHelp = nullptr;
    TGConvEdit* edGConv = nullptr;
    QComboBox* cbEasySelect = nullptr;
    QCheckBox* cbOnlyEnglish = nullptr;
    QCheckBox* cbOnlyJapanese = nullptr;
    QCheckBox* cbConvertAll = nullptr;
};

class TEPRightDlg : public QDialog {
public:
    TEPRightDlg(QWidget* owner, const std::u16string& text);
};

class TSelectDocDlg : public QDialog {
public:
    explicit TSelectDocDlg(QWidget* owner);
    QListWidget* DocList = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The test-conversion function of the option dialog (SelectDocument keeps
// the host's).
void SetTestConversion(EPTestConvertFunc function);
EPTestConvertFunc TestConversion();
// The gaiji table editor that btnEdit opens (installed by the editor).
using GaijiEditorOpener = void (*)(QWidget* owner, const std::u16string& catalog, const std::u16string& table,
                                   EPHelpFunc help, GaijiEditParam* param);
void SetGaijiEditorOpener(GaijiEditorOpener opener);

int32_t SelectDocument(const std::u16string& catalog, DocumentSelection* selection, EPHelpFunc help,
                       EPTestConvertFunc test, GaijiEditParam* gaiji, void* font);

// Installs the copyright dialog and the message box of the conversion.
void InstallConversionUi();

}  // namespace yovu
