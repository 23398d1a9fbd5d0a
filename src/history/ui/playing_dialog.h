// TPlayingDialog: plays the pronunciations of a list of words one after
// another: for each word the sound file linked to its entry in the active
// group, else the word spoken; the word goes to the main window's input,
// then the dialog waits the interval (History\Interval, in tenths of a
// second on screen; 0 means no pause) and goes on, closing itself after
// the last word.
//
// Ownership: owns its word list; made and deleted by the history dialog.
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "foundation/string_list.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

class TPlayingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPlayingDialog(QWidget* owner);
    ~TPlayingDialog() override;

    // Takes the list.
    void SetWords(tnstrW_vec* words);
    bool Start() { return PlayNext(); }
    // False when the list is missing or used up, or no group is active.
    bool PlayNext();
    bool IsPlaying() const;
    void ShowInMain(const char16_t* word);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void tmIntervalTimer();
    void StoreInterval();

    QLabel* lbWord_;
    QSpinBox* udInterval_;
    QPushButton* btnStop_;
    QTimer* tmInterval_;
    tnstrW_vec* words_ = nullptr;
    int interval_;
    int index_ = 0;
    bool busy_ = false;
};
