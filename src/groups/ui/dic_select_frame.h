// Choosing some dictionaries of the selected group for a search.
//
// DicSelection: the record the frame reads and writes: `all` (every
// dictionary of the group, the mask then unused) and the mask, bit i for
// dictionary i of the group in group order.
//
// TDicSelectFrame: a check box for all dictionaries over a check list of
// the group's dictionaries (their file names). With option kDisableReadOnly
// the dictionaries the group marks read-only are shown disabled and never
// count as chosen. Ctrl+1 to Ctrl+9 toggle dictionaries 1 to 9, Ctrl+0 the
// tenth; the list is enabled only while "all" is not checked.
//
// TDicSelectDialog / ShowDicSelectDialog: the frame in a small sizeable
// OK/Cancel dialog. ShowDicSelectDialog edits one record kept for the whole
// run (all at first), so each call shows the previous choice; it answers
// every bit and flag 1 when cancelled, every bit and flag 0 for all
// dictionaries, else the chosen mask with flag 0. Its two option flags do
// not reach the frame: read-only dictionaries stay selectable there, as
// searches of them work.
//
// Ownership: the frame and dialog are Qt children of their parents; the
// record is borrowed. Threads: GUI thread.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QWidget>

#include "groups/dic_set.h"

class QCheckBox;
class QKeyEvent;
class QListWidget;
class QPushButton;

struct DicSelection {
    uint8_t all = 1;
    DicSet mask;
};

class TDicSelectFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kDisableReadOnly = 2;

    // Fills `panel` (made the parent, its layout holding only the frame).
    TDicSelectFrame(QWidget* panel, uint32_t options);

    void Load(const DicSelection& selection);
    // The number of items.
    int Save(DicSelection& selection);
    void Transfer(DicSelection& selection, bool save) {
        if (save)
            Save(selection);
        else
            Load(selection);
    }
    // Checked and enabled items.
    int CountChecked() const;
    // True with "all" or some dictionary checked; else a warning, the list
    // focused and false.
    bool Validate();
    void ToggleDic(int index);
    // Ctrl+digit handling; true when the key was taken.
    bool HandleDigitKey(QKeyEvent* event);

    QCheckBox* AllBox() const { return cbAllDic_; }
    QListWidget* List() const { return lbDicList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cbAllDicClick();

    QCheckBox* cbAllDic_;
    QListWidget* lbDicList_;
    uint32_t options_;
};

class TDicSelectDialog : public QDialog {
    Q_OBJECT
public:
    TDicSelectDialog(QWidget* owner, DicSelection* selection, uint32_t options = 0);

    TDicSelectFrame* Frame() const { return frmDicSelect_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void accept() override;

private:
    DicSelection* selection_;
    TDicSelectFrame* frmDicSelect_;
    QWidget* owner_;
    bool placed_ = false;
};

// The record that ShowDicSelectDialog edits.
DicSelection& DicSelectRecord();
DicSet ShowDicSelectDialog(QWidget* owner, const char16_t* caption, bool option1, bool option2);
