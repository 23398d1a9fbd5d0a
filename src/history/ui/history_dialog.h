// THistoryDialog: the words of the search history with how often each was
// looked up and where, in one of five orders; from it the user searches a
// word in the main window, edits its entry, flips its memory mark, copies,
// deletes it from the history (optionally for good), opens its sources,
// plays its pronunciation and runs web searches. It follows changes of the
// history file made by others (polled every 3 s), not its own deletions.
//
// Sources are outside input: OpenHistorySource opens a text file with a
// handled extension in the Popup Search Window, and anything else through
// the safe opener (web addresses in the browser; what would start a
// program asks first).
//
// Ownership: at most one dialog (OpenHistoryDialog); it owns its source
// list and the playing dialog it started. Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <memory>

#include "history/word_history.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TPlayingDialog;

class THistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit THistoryDialog(QWidget* owner);
    ~THistoryDialog() override;

    void FillList();
    void Refresh();
    void DeleteSelected();
    void OpenSources();
    void PlaySelected();
    void CopySelected();
    void SearchSelected();
    // The caption of the first selected row (empty when none).
    QString SelectedWord() const;
    QMenu* popup() const { return pmPopup_; }
    QMenu* urls_menu() const { return pmUrls_; }
    TPlayingDialog* playing() const { return playing_; }
    // Builds the popup menu's state for the current selection.
    void UpdatePopup();
    // Computes the marks of visible rows and of one more (a tmUpdate tick).
    void UpdateMarksStep();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool ComputeMark(QTreeWidgetItem* row);
    void SelectionChanged();
    void SyncSearchFire();
    void RefreshWatcher();

    QComboBox* cbSort_;
    QLabel* lbCount_;
    QLabel* lbFileSize_;
    QTreeWidget* lvHist_;
    QMenu* pmPopup_;
    QMenu* pmUrls_;
    QMenu* miSearchWeb_;
    QAction* miJumpToWeb_;
    QAction* miAntiHistory_;
    QAction* miSyncSearch_;
    QTimer* tmSearch_;
    QTimer* tmUpdate_;
    QTimer* tmRefreshWatcher_;
    std::unique_ptr<TWordUrlList> urls_;
    int64_t file_time_ = 0;
    TPlayingDialog* playing_ = nullptr;
};

THistoryDialog* OpenHistoryDialog(QWidget* owner);
void CloseHistoryDialog();
THistoryDialog* GetHistoryDialog();
bool IsHistoryDialogVisible();
// Opens one recorded source: "path|position,length" of a text file, or an
// address; false when nothing was opened.
bool OpenHistorySource(const char16_t* text, QWidget* owner);
