// The download road of the dictionary wizard: the source choice (page 1,
// registered but reached by no rule of the page graph), the list of the
// dictionary-list server (page 2) and the download of the chosen package
// with its progress (page 3).
//
// The list is fetched anew each time page 2 is shown, on the GUI thread
// within the HTTP layer's time-outs. Page 3 holds at most one download
// thread: the worker's Notify only asks for the 200 ms one-shot refresh
// through a queued call on the page, so the page's widgets are touched on
// the GUI thread alone; a thread given up when the page is left is detached
// first and never reaches the page again. The package is saved in the
// temporary folder under the bare name the server gave; a name without one
// (empty, "." or "..") is refused.
//
// Ownership: the pages are the dialog's; page 2 owns its items, page 3 its
// thread until it ends or is given up. Threads: GUI thread, but for Notify.
#pragma once

#include <memory>

#include "wizards/dic_list.h"
#include "wizards/download_thread.h"
#include "wizards/ui/dic_wzd_install_pages.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;

// Registers pages 1 to 3 with the dialog.
void AddDownloadPages(TWzdBaseDialog* dialog);

// The text of a download's error code.
__tnstrW DownloadErrorText(int code);

class TDicWzdAutoMenuFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoMenuFrame(QWidget* parent);
    void PageShown() override;

private:
    QRadioButton *rbNetDownload_, *rbUseFile_;
};

class TDicWzdAutoListFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoListFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    void ItemSelected();
    const TDicListItem* Selected() const;
    TDicListItems items_;
    QTreeWidget* lvDicList_;
    QLabel* lbStatus_;
    QPushButton* lbShowHP_;
    QPlainTextEdit* edMessage_;
};

class TDicWzdAutoDownloadFrame : public TDicWzdInstallFrame, public IDownloadPage {
    Q_OBJECT
public:
    explicit TDicWzdAutoDownloadFrame(QWidget* parent);
    ~TDicWzdAutoDownloadFrame() override;
    void PageShown() override;
    void PageHidden() override;
    // IDownloadPage, on the worker thread.
    void StartUpdateTimer() override;

private:
    void Tick();
    void DropThread();
    TAutoDownloadThread* thread_ = nullptr;
    QLabel* lbFileName_;
    QProgressBar* pbPercent_;
    QLabel* lbStatus_;
    QTimer* tmUpdate_;
};
