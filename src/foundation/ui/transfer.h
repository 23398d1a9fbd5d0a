// Moving values between dialog controls and the variables that hold the
// settings. Each Transfer call takes a direction: non-zero stores the
// control's state into the variable, zero puts the variable into the
// control.
//
// Radio groups are QButtonGroup (the value is the index of the checked
// button in the order of the group's buttons, -1 for none), or a
// TRadioGrouping of separate buttons. Up-down positions are signed 16-bit
// numbers, as the settings keep them.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include <QStringList>

#include "foundation/strings.h"

class HistoryArray;
class HistoryGroupArray;
class QAbstractButton;
class QAbstractSlider;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

#include "foundation/string_list.h"

// A list of radio buttons treated as one choice, in the order added.
class TRadioGrouping {
public:
    void Add(QAbstractButton* button) { buttons_.push_back(button); }
    // Index of the first checked button, -1 when none.
    int GetIndex() const;
    // Checks the button of that index and unchecks every other.
    void SetIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }

private:
    std::vector<QAbstractButton*> buttons_;
};

void TransferRadioGroup(int dir, QButtonGroup* group, int& value);
void TransferComboIndex(int dir, QComboBox* combo, int& value);
void TransferCheckBox(int dir, QAbstractButton* box, uint8_t& value);
void TransferRadioButton(int dir, QAbstractButton* button, uint8_t& value);
// Saving sets the mask bits when checked and clears them otherwise,
// keeping the other bits; loading checks the control when any mask bit is
// set.
void TransferCheckFlag(int dir, QAbstractButton* box, uint32_t& flags, uint32_t mask);
// Decimal text; a text that is not a number stores 0.
void TransferEditNumber(int dir, QLineEdit* edit, int& value);
void TransferLabel(int dir, QLabel* label, __tnstrW& value);
void TransferUpDown(int dir, QSpinBox* spin, int& value);
void TransferTrackBar(int dir, QAbstractSlider* slider, int& value);
void TransferRadioGrouping(int dir, TRadioGrouping& grouping, int& value);
// Saving makes the current text the newest entry and the items (the first
// item newest) the older ones; loading empties the text, fills the items
// newest first and selects item 0.
void TransferComboList(int dir, QComboBox* combo, HistoryArray& history);
// With a selected index of -1 as TransferComboList; otherwise the items in
// list order and the index stored and selected.
void TransferComboHistory(int dir, QComboBox* combo, HistoryGroupArray& history);

void ComboFromArray(QComboBox* combo, const tnstrW_vec& list);
void ListBoxFromArray(QListWidget* list, const tnstrW_vec& array);
void StringsFromArray(QStringList& strings, const tnstrW_vec& list);
void ArrayFromListBox(tnstrW_vec& array, QListWidget* list);
void ArrayFromStrings(tnstrW_vec& array, const QStringList& strings);
// Adds the message texts of a 0-ended id list.
void AddComboItemsById(QComboBox* combo, const uint32_t* ids);
// Adds the tokens of `text` split at any of `separators` (null: TAB); runs
// of separators give no empty tokens.
void AddComboItems(QComboBox* combo, const char16_t* text, const char16_t* separators);
// Replaces the items by the lines of the text (split at line feed).
void FillItemsFromLines(QComboBox* combo, const char16_t* text);
// The loading half of TransferComboList, which also shows the newest text.
void ComboFromHistory(QComboBox* combo, const HistoryArray& history);
void HistoryFromCombo(HistoryArray& history, QComboBox* combo);
