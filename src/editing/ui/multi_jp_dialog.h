// TMultiJpDialog: which dictionary of the group an entry is edited in. Lists
// the group's dictionaries with, for each, whether it holds the word (the
// start of its translation) or is no target of the edit, preselects one and
// answers the one picked. It can delete the word from the selected
// dictionary. Ctrl+1 to Ctrl+9 and Ctrl+0 pick items 1 to 10; Ctrl+Up and
// Ctrl+Down step to the nearest dictionary holding the word. OK on a
// dictionary that is no target beeps; a double click picks any.
//
// Settings: section MultiJp holds the placement.
// Ownership: the group is borrowed. Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class MultiQarn;
class QLabel;
class QListWidget;
class QPushButton;

class TMultiJpDialog : public QDialog {
    Q_OBJECT
public:
    enum Status { kNoWord = 0, kHolds = 1, kLacks = 2, kNoTarget = 4 };
    TMultiJpDialog(QWidget* owner, MultiQarn* group);

    // title 0: no title. flags: the dictionaries' target flags (-1 all).
    void Setup(const char16_t* word, int preselected, int title, int flags);
    // Fills the list once; true when more than one dictionary can be
    // picked (the dialog is to be shown), else the preselection stands.
    bool Prepare();
    int chosen() const { return chosen_; }
    bool deleted() const { return deleted_; }
    Status StatusOf(int row) const { return items_.at(static_cast<size_t>(row)).status; }
    // What the second column shows for a row.
    QString SecondColumn(int row) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Item {
        Status status = kNoWord;
        QString translation;
    };
    // First fill, or a refresh of the texts and states already listed.
    int FillList(bool refresh);
    void DeleteClicked();
    void UpdateDelete();
    bool IsTargetRow(int row) const;

    MultiQarn* group_;
    std::u16string word_;
    int chosen_ = -1;
    int flags_ = -1;
    bool filled_ = false;
    bool deleted_ = false;
    int targets_ = 0;
    std::vector<Item> items_;
    QLabel* title_;
    QListWidget* list_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* delete_;
};

// The choice as the controller asks it: true with *index picked (the
// preselection when the dialog need not be shown); false when cancelled,
// *deleted telling whether the word was deleted in it.
bool ChooseDictionary(QWidget* owner, MultiQarn* group, const char16_t* headword, int* index, int title, int flags,
                      bool hideDelete, bool* deleted);
