// The add path of the dictionary wizard (ids 10 to 15): the choice between
// a new and an existing dictionary (10), the kind of a new one (11), its
// name and language (12), the closing note (13), the group (14) and the
// work with its result line (15).
//
// Page 14 reads the language of each group the user selects for the first
// time on a header reader of its own (TDicInfoReadThread); the reader hands
// the answer back through a queued call guarded by a token that the page
// revokes when it goes, so an answer for a closed wizard is dropped. The
// answers are kept for the page's lifetime.
//
// Ownership: the pages are the dialog's; readers own themselves.
// Threads: GUI thread, but for the readers' InfoReady.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "wizards/ui/dic_wzd_install_pages.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDicSelectGroupFrame;
class TDicWzdAddGroupFrame;

// Registers pages 10 to 15 with the dialog.
void AddAddPages(TWzdBaseDialog* dialog);

class TDicWzdAddMenuFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddMenuFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    void TypeChosen(int item);
    QButtonGroup* rgType_;
    QLabel* lbFileName_;
    QLineEdit* edFileName_;
    QPushButton* btnBrowse_;
};

class TDicWzdAddNewTypeFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddNewTypeFrame(QWidget* parent);
    void PageShown() override;

private:
    void SelectKind(int kind);
    QRadioButton *rgType1_, *rgType2_;
    QWidget* pnlSkylex_;
    QLineEdit* edURL_;
};

class TDicWzdAddNewNameFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddNewNameFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;
    bool EscapeKey(int kind) override;

private:
    QLineEdit* edDicFileName_;
    QLineEdit* edDicPath_;
    QComboBox* cbLangProc_;
};

class TDicWzdAddOptionFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddOptionFrame(QWidget* parent);
};

// The way back from a reader to page 14; Revoke on the GUI thread, Deliver
// from any thread.
struct TAddGroupToken {
    std::mutex lock;
    TDicWzdAddGroupFrame* page = nullptr;
    void Revoke();
    void Deliver(int group, int language);
};

class TDicWzdAddGroupFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddGroupFrame(QWidget* parent);
    ~TDicWzdAddGroupFrame() override;
    void PageShown() override;
    // A reader's answer, on the GUI thread.
    void LanguageRead(int group, int language);

private:
    void SetMode(bool existing);
    void ModeClicked();
    void RefreshWarning();
    int StartReader(int group);
    std::map<int, int> languages_;
    std::shared_ptr<TAddGroupToken> token_;
    QRadioButton *rgAddMode_, *rgNewMode_;
    QWidget *pnlGroupList_, *pnlNewGroup_;
    TDicSelectGroupFrame* frmDicSelectGroup_;
    QLabel* lbMessage_;
    QLineEdit* edGroupName_;
};

class TDicWzdAddFinishFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAddFinishFrame(QWidget* parent);
    void PageShown() override;
    void SetResultText(const QString& text) override;

private:
    QLabel* lbMessage_;
};
