// The advanced settings of the full-text search, the word-level search
// dialog and the history-word (or bookmark-word) search dialog.
//
// TSearchWordAdvConfigDialog: the limit and output frames over the
// advanced part of a search. Ctrl+digit loads the preset of that digit
// (sub key "M%02d" of section "Search"), Ctrl+Shift+digit saves the frames
// as that preset; the status label tells which happened.
// TSearchLevelDialog: a level range and the dictionaries to search.
// TSearchHistoryDialog: the order of the words, the limits and the output
// of a search over the history's (or the bookmarks') words; it needs a
// target other than the screen.
//
// HistorySearchSettings: what section "SrchHist" keeps for the last one.
//
// Every dialog writes its record only when closed with OK.
// Ownership: records are the caller's. Threads: GUI thread.
#pragma once

#include <QDialog>

#include "groups/main_search.h"
#include "groups/ui/dic_select_frame.h"
#include "groups/ui/search_frames.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QSpinBox;

struct HistorySearchSettings {
    int order = 0;
    SearchAdvanced advanced;
};
// Starts from the defaults above; true when the section was there.
bool LoadHistorySearchSettings(HistorySearchSettings& settings);
bool SaveHistorySearchSettings(const HistorySearchSettings& settings);

class TSearchWordAdvConfigDialog : public QDialog {
    Q_OBJECT
public:
    TSearchWordAdvConfigDialog(QWidget* owner, SearchAdvanced& values);

    // The digit's preset into the frames, or the frames into it.
    void LoadPreset(int digit);
    void SavePreset(int digit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void accept() override;

private:
    void btnResetClick();

    SearchAdvanced& values_;
    TSearchAdvLimitFrame* frmLimit_;
    TSearchAdvOutputFrame* frmOutput_;
    QLabel* lbMemStatus_;
};

class TSearchLevelDialog : public QDialog {
    Q_OBJECT
public:
    TSearchLevelDialog(QWidget* owner, TLevelChoice& choice);

protected:
    void accept() override;

private:
    TLevelChoice& choice_;
    TDicSelectFrame* frame_;
    QSpinBox* udLevel1_;
    QSpinBox* udLevel2_;
};

class TSearchHistoryDialog : public QDialog {
    Q_OBJECT
public:
    TSearchHistoryDialog(QWidget* owner, bool bookmarks, HistorySearchSettings& settings);

protected:
    void accept() override;

private:
    void btnDicSelectClick();

    HistorySearchSettings& settings_;
    QButtonGroup* rgOrder_;
    TSearchAdvLimitFrame* frmLimit_;
    TSearchAdvOutputFrame* frmOutput_;
    QPushButton* btnDicSelect_;
    DicSelection selection_;
};
