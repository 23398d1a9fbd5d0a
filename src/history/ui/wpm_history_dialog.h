// TWpmHistoryDialog: the reading-speed log as a list (file, words per
// minute, date) in three orders, the choice kept in WpmHistory\ViewSort;
// the user picks a file to read again (result). The list is read again
// when the log's last-write time changes (polled every 3 s).
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "foundation/strings.h"

class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;

class TWpmHistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TWpmHistoryDialog(QWidget* owner);

    void UpdateList();
    bool IsChanged();
    const __tnstrW& result() const { return result_; }
    QMenu* popup() const { return pmPopup_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* cbSort_;
    QLabel* lbCount_;
    QTreeWidget* lvHist_;
    QMenu* pmPopup_;
    QTimer* tmRefreshWatcher_;
    __tnstrW result_;
    int64_t file_time_ = 0;
};
