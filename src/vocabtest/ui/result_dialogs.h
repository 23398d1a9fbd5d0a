// The result dialogs of a vocabulary test:
//   TWordTestResDialog        the counts and rate of a test, the history's
//                             size, and the remedial-run button;
//   TWordTestChoiceResDialog  one row per multiple-choice question (its word,
//                             translation and result) with check boxes that
//                             mark the checked words memorisation-required.
// Both end with modal result 256 when the remedial run is asked for.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <vector>

#include "vocabtest/word_test.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class TWordTestResDialog : public QDialog {
    Q_OBJECT
public:
    TWordTestResDialog(QWidget* owner, const TWordTestResult& result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* owner_;
    QPushButton* btnTraining_;
};

class TWordTestChoiceResFrame : public QWidget {
    Q_OBJECT
public:
    explicit TWordTestChoiceResFrame(QWidget* parent);

    QLabel* lbNum;
    QCheckBox* cbCheck;
    QLabel* lbWord;
    QLabel* lbCategory;
    QLabel* lbPron;
    QLabel* lbJapa;
    QLabel* lbResult;
};

class TWordTestChoiceResDialog : public QDialog {
    Q_OBJECT
public:
    TWordTestChoiceResDialog(QWidget* owner, const TWordTestResult& result);

    const std::vector<TWordTestChoiceResFrame*>& frames() const { return frames_; }
    // Marks the checked rows' words in every dictionary of the group.
    void ToMemory();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillRows();

    QWidget* owner_;
    TWordTestResult result_;
    QScrollArea* scroller_;
    QVBoxLayout* rows_;
    QPushButton* btnToMem_;
    QPushButton* btnTraining_;
    QPushButton* btnCancel_;
    std::vector<QWidget*> panels_;
    std::vector<TWordTestChoiceResFrame*> frames_;
    bool filled_ = false;
};
