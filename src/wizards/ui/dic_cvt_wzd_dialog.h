// The code-conversion wizard: TDicCvtWzdDialog with its nine pages over
// TDicCvtWzdModel, and ExecDicCvtWizard, the one entry point (the group
// settings dialog's conversion of an old dictionary and the opening of a
// group that meets one).
//
// The four code-base pages are one frame class, each made for its item
// (2 headword, 5 translation, 6 example, 3 pronunciation) and named
// "CodeBase<item>"; each owns a TCConvTableMan over the default code-table
// folder. Their font button edits the item's font of the main window's
// word-list view in the options dialog's one-page font dialog.
//
// Ownership: the dialog owns its model and, as Qt children, its pages.
// Threads: GUI thread only.
#pragma once

#include <memory>

#include "wizards/dic_cvt_wzd_model.h"
#include "wizards/ui/wzd_base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCConvTableMan;

class TDicCvtWzdMainFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicCvtWzdMainFrame(QWidget* parent);
    void PageShown() override;

private:
    TDicCvtWzdModel* Wzd() const { return static_cast<TDicCvtWzdModel*>(Model); }
    void btnBrowseClick();
    QLineEdit* edOrgFileName_;
    QLineEdit* edFileName_;
};

class TDicCvtWzdCodePageFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicCvtWzdCodePageFrame(QWidget* parent);
};

class TDicCvtWzdCodeBaseFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    TDicCvtWzdCodeBaseFrame(QWidget* parent, int item);
    ~TDicCvtWzdCodeBaseFrame() override;
    void PageShown() override;

    void SetupLabel();
    void cbCodePageChange();
    void RefreshSample();
    void btnFontClick();
    int Item() const { return item_; }

private:
    TDicCvtWzdModel* Wzd() const { return static_cast<TDicCvtWzdModel*>(Model); }
    int item_;
    std::unique_ptr<TCConvTableMan> tables_;
    QLabel* lbItemName_;
    QComboBox* cbCodePage_;
    QPushButton* btnFont_;
    QPlainTextEdit* edSample_;
    QLabel* lbGettingInfo_;
    QPlainTextEdit* edDescription_;
};

class TDicCvtWzdConfirmFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicCvtWzdConfirmFrame(QWidget* parent);
};

class TDicCvtWzdConfirmNCFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicCvtWzdConfirmNCFrame(QWidget* parent);
    void PageShown() override;

private:
    QLabel* lbFileName_;
};

class TDicCvtWzdFinishFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicCvtWzdFinishFrame(QWidget* parent);
    void PageShown() override;

private:
    QLabel* lbMessage_;
};

class TDicCvtWzdDialog : public TWzdBaseDialog {
    Q_OBJECT
public:
    explicit TDicCvtWzdDialog(QWidget* owner);
    TDicCvtWzdModel* Wzd() const { return static_cast<TDicCvtWzdModel*>(GetModel()); }
};

// True when a converted dictionary (or the kept existing one) is ready;
// `dest` then receives its name.
bool ExecDicCvtWizard(QWidget* owner, const char16_t* source, __tnstrW* dest, bool inPlace);

// Gives the opening of a group (the word-list page's dialogs) and the
// group settings dialog (with the converter's merge and batch editing) the
// code-conversion wizard. Call after the word-list dialogs are installed.
void InstallDicCvtWizard();
