// Thin classes over the file dialog (QFileDialog, never the platform's
// native one, so that every desktop and the tests see the same widgets):
// open and save, multiple selection answered as "folder|a|b", '|'
// separated filters, a dropped file that fills the name box, a Help button,
// and the text-file save dialog with its encoding box (label 1549, list
// 1550). Names have no length limit.
//
// Life: build, configure, Execute once (or Reset and again), destroy.
// Dialog() builds the configured QFileDialog without showing it, so tests
// can act on it; Execute runs it through ExecDialog.
// Threads: the GUI thread.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "foundation/strings.h"

class QComboBox;
class QFileDialog;
class QWidget;

// The option flags callers set (their classic values).
enum : unsigned {
    kOfnReadOnly = 0x1,
    kOfnOverwritePrompt = 0x2,
    kOfnHideReadOnly = 0x4,
    kOfnNoValidate = 0x100,
    kOfnAllowMultiSelect = 0x200,
    kOfnPathMustExist = 0x800,
    kOfnFileMustExist = 0x1000,
    kOfnExplorer = 0x80000,
    kOfnLongNames = 0x200000,
    kOfnEnableSizing = 0x800000,
    kOfnShowHelp = 0x10,
};

class CommFileDialog {
public:
    virtual ~CommFileDialog();

    // Clears the options to the defaults of the kind and forgets the
    // dialog built so far.
    virtual void Reset();
    virtual bool Execute() = 0;

    void AllowMultiSelect(int size);
    // With a separator, every separator splits the filter into its
    // (description, pattern) entries; without, the text is one pattern list.
    void SetFilter(const char16_t* filter, char16_t separator);
    void SetFilterIndex(int index) { filter_index_ = index; }  // 1-based
    void SetDefaultExtension(const char16_t* ext) { default_ext_ = ext ? QString::fromUtf16(ext) : QString(); }
    void SetTemplate(int id) { template_id_ = id; }
    void EnableDefaultHook() {}
    void AcceptDroppedFiles() { own_flags_ |= kAcceptDrop; }
    void SetHelp(const char16_t* help_file, int command, intptr_t data);
    void AddFlags(unsigned flags) { flags_ |= flags; }
    unsigned Flags() const { return flags_; }

    // The dialog as Execute shows it (built on first call).
    QFileDialog* Dialog();
    // Stores the selection into the result string when accepted; answers
    // `accepted`.
    bool TakeResult(bool accepted);
    // Offset of the file name within the result (after the last '/').
    int FileOffset() const;

    // The filter entries as the dialog lists them ("text (*.txt)").
    QStringList NameFilters() const { return filters_; }

protected:
    CommFileDialog(QWidget* owner, __tnstrW& result, const char16_t* title, bool save);
    virtual void Configure(QFileDialog* dialog) {}
    virtual void Finish(QFileDialog* dialog, bool accepted) {}
    bool Run();

    enum : unsigned { kAcceptDrop = 1u << 1 };
    QWidget* owner_;
    __tnstrW& result_;
    QString title_;
    bool save_;
    unsigned flags_ = 0;
    unsigned own_flags_ = 0;
    QStringList filters_;
    int filter_index_ = 1;
    QString default_ext_;
    int template_id_ = 0;
    QString help_file_;
    int help_command_ = 0;
    intptr_t help_data_ = 0;
    std::unique_ptr<QFileDialog> dialog_;
};

class CommFileOpenDialog : public CommFileDialog {
public:
    CommFileOpenDialog(QWidget* owner, __tnstrW& result, const char16_t* title);
    void Reset() override;
    bool Execute() override { return Run(); }
};

class CommFileSaveDialog : public CommFileDialog {
public:
    CommFileSaveDialog(QWidget* owner, __tnstrW& result, const char16_t* title);
    void Reset() override;
    bool Execute() override { return Run(); }
};

// The save dialog of text files: an encoding list (1550) filled from text
// 0x10000024; the encoding is one of 0 (UTF-16), 1 (ANSI), 1201 (UTF-16BE)
// and 65001 (UTF-8); "rtf" becomes the default extension when asked.
class TTextFileSaveDialog : public CommFileSaveDialog {
public:
    TTextFileSaveDialog(QWidget* owner, __tnstrW& result, const char16_t* title = nullptr);
    void SetEncoding(int code) { encoding_ = code; }
    int Encoding() const { return encoding_; }
    void SetRichText(bool rtf) { rich_text_ = rtf; }
    bool Execute() override;

    // Encoding code <-> list item.
    static int ItemOfEncoding(int code);
    static int EncodingOfItem(int item);

protected:
    void Configure(QFileDialog* dialog) override;
    void Finish(QFileDialog* dialog, bool accepted) override;

private:
    int encoding_ = 0;
    bool rich_text_ = false;
    QComboBox* codes_ = nullptr;
};

class QColor;
// The colour chooser; its 16 custom colours live in the profile section
// Common (value "CustColors", 0x00BBGGRR each). True with the colour chosen.
bool ChooseColorDialog(QWidget* owner, QColor* colour);
