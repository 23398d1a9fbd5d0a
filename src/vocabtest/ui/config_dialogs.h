// The settings dialogs of the group vocabulary test, each editing the
// settings record in place:
//   TWordTestConfigDialog  test form, number of questions, the dictionary
//                          selection, the group-specific switch;
//   TWTestCfgAdvDialog     the mark and level filters, the order, the
//                          bracket option, the history option and the
//                          audio dictionaries;
//   TSelPlayDicDialog      the list of audio dictionaries (at most 100),
//                          copied back on OK and on Cancel alike.
// Out-of-range numbers keep a dialog open with the range message and the
// focus on the offending field.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "vocabtest/wtest_setting.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Shows the range message of a spin box (its minimum and maximum).
void ShowUpDownRangeError(QWidget* owner, QSpinBox* spin);
// True with the box's typed number inside its range; otherwise the range
// message, the focus on the box, and false.
bool CheckRangeOrComplain(QWidget* owner, QSpinBox* spin);

class TWordTestConfigDialog : public QDialog {
    Q_OBJECT
public:
    TWordTestConfigDialog(QWidget* owner, WTestSetting* setting);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateSelectButton();
    int ChosenForm() const;

    QWidget* owner_;
    WTestSetting* setting_;
    QGroupBox* rgTestForm_;
    std::vector<QRadioButton*> forms_;
    QSpinBox* udNum_;
    QPushButton* btnDicSelect_;
    QPushButton* btnAdvanced_;
    QCheckBox* cbUniq_;
};

class TWTestCfgAdvDialog : public QDialog {
    Q_OBJECT
public:
    TWTestCfgAdvDialog(QWidget* owner, WTestSetting* setting, int test_form);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* owner_;
    WTestSetting* setting_;
    int test_form_;
    QCheckBox* cbFromMemory_;
    QCheckBox* cbFromLevel_;
    QSpinBox* udLevel1_;
    QSpinBox* udLevel2_;
    QRadioButton* orderRandom_;
    QRadioButton* orderWord_;
    QCheckBox* cbRemove_;
    QCheckBox* cbDelHist_;
};

class TSelPlayDicDialog : public QDialog {
    Q_OBJECT
public:
    // Chooses files to add (appends full paths); the program's default is
    // the multi-selection open dialog.
    using Chooser = std::function<bool(QWidget* owner, std::vector<std::u16string>* files)>;
    static Chooser SetChooser(Chooser chooser);

    TSelPlayDicDialog(QWidget* owner, std::vector<std::u16string>* list);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButtons();
    void Add();

    QWidget* owner_;
    std::vector<std::u16string>* list_;
    QListWidget* lbList_;
    QPushButton* btnAdd_;
    QPushButton* btnRemove_;
};

// The dictionary-selection dialog on a test's selection record; the
// program installs the group dialog's (tests install their own).
using TestDicSelector = std::function<bool(QWidget* owner, TestDicSelection* selection)>;
TestDicSelector SetTestDicSelector(TestDicSelector selector);
