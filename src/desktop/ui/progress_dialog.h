// TProgressDialog: the progress form that long dictionary operations show
// and derive from: status, percent, count with its unit ("語", hidden at
// first), a bar from 0 to 100, the elapsed time, Cancel (result 2) in the
// top panel and a lower panel for details that collapses when unused.
// Long operations drive it from the GUI thread and poll IsCancelled
// between steps.
//
// Widgets: lbStatus, lbPercent, lbCount, lbUnit, pbProgress, lbElapseTime,
// btCancel, pnlTop, pnlDetail.
// Threads: the GUI thread.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TProgressDialog(QWidget* owner = nullptr);

    virtual void Collapse();
    virtual void Reset();
    // text + " - " + the caption at show time; null restores that caption.
    virtual void SetTitle(const char16_t* text);
    virtual void SetCount(int n);
    virtual void SetCountOf(int n, int total);
    virtual void SetStatus(const char16_t* text);
    virtual void SetPercent(int percent);
    // "hh:mm:ss", each part two digits.
    virtual void SetElapsed(int seconds);
    // Cancel becomes the close button (text 0x100002D7).
    virtual void SetDone();
    virtual bool IsCancelled() const;

    // The lower panel that subclasses fill; in use unless collapsed.
    QWidget* DetailPanel() const { return detail_; }
    void SetDetailInUse(bool used) { detail_used_ = used; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QLabel* status_;
    QLabel* percent_;
    QLabel* count_;
    QLabel* unit_;
    QProgressBar* bar_;
    QLabel* elapsed_;
    QPushButton* cancel_;
    QWidget* top_;
    QWidget* detail_;

private:
    QString shown_caption_;
    bool caption_kept_ = false;
    int full_height_ = 0;
    bool detail_used_ = true;
    bool cancelled_ = false;
};
