// TBatchDelWordDialog: the batch delete and copy dialog of a page. It lists
// the words handed in, each with a check box and its memory mark, offers
// the three copy modes (0 headwords, 1 headwords and translations, 2 with
// the examples) and ends with Copy, Delete or Cancel; Delete is confirmed
// before the dialog closes, and a refused confirmation keeps it open.
//
// Ownership: owned by its parent for one run. Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "wordlist/squre.h"

class QListWidget;
class QRadioButton;

class TBatchDelWordDialog : public QDialog {
    Q_OBJECT
public:
    TBatchDelWordDialog(QWidget* owner, const Squre::BatchRequest& request);
    // The ticks, the copy mode and the action chosen into the request.
    void Take(Squre::BatchRequest* request) const;

private:
    void Finish(int action);

    QListWidget* list_;
    QRadioButton* modes_[3];
    int action_ = 0;
};

// Runs the dialog for a page (installed as the page's batchDialog).
void RunBatchDelWordDialog(QWidget* owner, Squre::BatchRequest& request);
