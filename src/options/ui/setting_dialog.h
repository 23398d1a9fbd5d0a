// TSettingDialog: the options dialog. A tree of 19 pages on the left
// (tvSelect; node i in depth-first order stands for page i), the current
// page on the right (pgConfig, one sheet per page), cbUniq for settings a
// dictionary group may keep for itself, and OK, Cancel, Help.
//
// Pages are made when the dialog first shows and loaded when they first
// become current. F1 (help), F2 (focus the tree), Ctrl+Tab and
// Ctrl+Shift+Tab (next and previous page, wrapping) are taken before any
// control sees them.
//
// OK is all or nothing: every loaded page's range checks and Check run
// first; the first page that refuses becomes current with its message and
// the focus on the field, and nothing is written. Only when all pass do the
// loaded pages apply their values, then save in sheet order, then hear that
// the save is done (the hot keys are registered again then). Pages never
// visited are not saved. Cancel writes nothing. Either way the page shown
// at the close is remembered for the run and in Config\InitialSel.
//
// The pages of other parts of the program (clipboard history, web search,
// network, settings file) are dummy frames until their makers are set.
//
// Ownership: the dialog owns its pages (through their sheets); the records
// in the record slots belong to the pages that use them.
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TConfigDummyFrame;

class TSettingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageCount = 19;
    // Page indexes with a meaning of their own.
    static constexpr int kPageFonts = 0;
    static constexpr int kPageViewItems = 6;
    static constexpr int kPageAutoSearch = 8;
    static constexpr int kPageClipHistory = 12;

    explicit TSettingDialog(QWidget* owner);
    ~TSettingDialog() override;

    // The remembered start page of the run (-1: not read yet).
    static int InitialSelection();
    // Page 0 keeps a remembered font sub-page (1 to 5); other pages are
    // taken as they are.
    static void SetInitialSelection(int page);
    // Forgets the remembered page (tests: a new run).
    static void ResetInitialSelection();

    // A maker of a page that another part of the program provides.
    using PageMaker = std::function<TConfigDummyFrame*(QWidget* sheet)>;
    static void SetPageMaker(int page, PageMaker maker);

    QCheckBox* cbUniq() const { return cbUniq_; }
    QTreeWidget* Tree() const { return tvSelect_; }
    // The page of sheet i, null before the dialog has shown.
    TConfigDummyFrame* Page(int index) const;
    TConfigDummyFrame* CurrentPage() const { return current_; }
    int CurrentIndex() const;
    // Selects node `index` (which switches the page); out of range selects
    // nothing.
    void SelectPage(int index);
    // The pages made and the tree expanded (what the first show does).
    void BuildPages();

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tvSelectChange();
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void StepPage(int delta);
    void btnHelpClick();
    void cbUniqClick();
    // The checks of every loaded page, then Apply, SaveSettings and Saved;
    // false when a page refused (nothing is written then).
    bool ApplyAll();

    QTreeWidget* tvSelect_;
    QStackedWidget* pgConfig_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
    QCheckBox* cbUniq_;
    QPushButton* btnHelp_;
    std::vector<QTreeWidgetItem*> nodes_;
    std::vector<TConfigDummyFrame*> pages_;
    TConfigDummyFrame* current_ = nullptr;
    bool built_ = false;
};
