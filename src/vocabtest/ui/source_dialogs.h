// The settings dialogs of the history and bookmark tests. Each edits a copy
// of its test's values, which the caller takes back after OK.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QSlider;
class QSpinBox;

struct TWordTestSourceValues {
    int test_form = 0;
    int number = 20;
    bool flag = false;  // history: delete known words; bookmarks: only marked
    int random = 20;    // history only
};

class TWordTestHistoryDialog : public QDialog {
    Q_OBJECT
public:
    TWordTestHistoryDialog(QWidget* owner, TWordTestSourceValues* values);
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DeleteNoRec();

    QWidget* owner_;
    TWordTestSourceValues* values_;
    QRadioButton* forms_[2];
    QSpinBox* udMaxNum_;
    QSlider* tbLevel_;
    QCheckBox* cbDeleteOne_;
};

class TWordTestBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    TWordTestBookmarkDialog(QWidget* owner, TWordTestSourceValues* values);
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* owner_;
    TWordTestSourceValues* values_;
    QRadioButton* forms_[2];
    QSpinBox* udMaxNum_;
    QCheckBox* cbOnlyMarked_;
};
