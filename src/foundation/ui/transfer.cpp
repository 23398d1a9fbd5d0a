/*
 * Copies values between Qt controls and settings variables, with one function per kind of control
 * and dir choosing the way. The Transfer functions that take a control pointer do nothing when it
 * is null, so a dialog may lack a control. Histories are stored oldest first but shown newest
 * first, so the history functions walk them backwards. The array and list functions keep the
 * order, and the last functions fill combo boxes from message ids or delimited text.
 */
#include "foundation/ui/transfer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStringList>

#include "foundation/message_texts.h"
#include "settings/string_lists.h"

namespace {

QString Q(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

}  // namespace

int TRadioGrouping::GetIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// An index outside the list, such as -1, unchecks all the buttons. Null entries are skipped but
// keep their place, so the indexes of later buttons do not shift.
void TRadioGrouping::SetIndex(int index) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i]) continue;
        // Exclusive radio buttons cannot be unchecked one by one.
        bool exclusive = buttons_[i]->autoExclusive();
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(static_cast<int>(i) == index);
        buttons_[i]->setAutoExclusive(exclusive);
    }
}

void TransferRadioGroup(int dir, QButtonGroup* group, int& value) {
    if (!group) return;
    QList<QAbstractButton*> buttons = group->buttons();
    if (dir) {
        // With nothing checked, checkedButton() is null and indexOf gives -1.
        value = buttons.indexOf(group->checkedButton());
        return;
    }
    if (value >= 0 && value < buttons.size()) {
        buttons[value]->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the change and then put back as it was.
        bool exclusive = group->exclusive();
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(exclusive);
    }
}

void TransferComboIndex(int dir, QComboBox* combo, int& value) {
    if (!combo) return;
    if (dir) value = combo->currentIndex();
    else combo->setCurrentIndex(value);
}

void TransferCheckBox(int dir, QAbstractButton* box, uint8_t& value) {
    if (!box) return;
    // Saving normalises the value: a variable holding 5 loads as checked and is saved as 1.
    if (dir) value = box->isChecked() ? 1 : 0;
    else box->setChecked(value != 0);
}

void TransferRadioButton(int dir, QAbstractButton* button, uint8_t& value) { TransferCheckBox(dir, button, value); }

void TransferCheckFlag(int dir, QAbstractButton* box, uint32_t& flags, uint32_t mask) {
    if (!box) return;
    // With a mask of several bits, loading and saving differ: flags 0x5 and mask 0x6 load as
    // checked because of bit 0x4, and saving that gives 0x7.
    if (dir) flags = box->isChecked() ? (flags | mask) : (flags & ~mask);
    else box->setChecked((flags & mask) != 0);
}

void TransferEditNumber(int dir, QLineEdit* edit, int& value) {
    if (!edit) return;
    if (dir) {
        bool ok = false;
        // Surrounding blanks are accepted, so " 42 " stores 42, while "12a" or a number too large
        // for int stores 0.
        int v = edit->text().trimmed().toInt(&ok);
        value = ok ? v : 0;
    } else {
        edit->setText(QString::number(value));
    }
}

void TransferLabel(int dir, QLabel* label, __tnstrW& value) {
    if (!label) return;
    if (dir) value.AssignWideString(U(label->text()));
    else label->setText(Q(value.c_str()));
}

void TransferUpDown(int dir, QSpinBox* spin, int& value) {
    if (!spin) return;
    // The cast wraps to 16 bits in both directions: 40000 becomes -25536. When loading, the spin
    // box then also applies its own range.
    if (dir) value = static_cast<int16_t>(spin->value());
    else spin->setValue(static_cast<int16_t>(value));
}

void TransferTrackBar(int dir, QAbstractSlider* slider, int& value) {
    if (!slider) return;
    if (dir) value = slider->value();
    else slider->setValue(value);
}

void TransferRadioGrouping(int dir, TRadioGrouping& grouping, int& value) {
    if (dir) value = grouping.GetIndex();
    else grouping.SetIndex(value);
}

// Walks from the last item to the first so that the newest is added last: items a, b with current
// text c are added as b, a, c. An empty current text is not added. The combo must not be null,
// which TransferComboList checks before calling.
void HistoryFromCombo(HistoryArray& history, QComboBox* combo) {
    history.FreeAll();
    for (int i = combo->count() - 1; i >= 0; --i) {
        std::u16string item = U(combo->itemText(i));
        history.Add(item.c_str());
    }
    std::u16string text = U(combo->currentText());
    if (!text.empty()) history.Add(text.c_str());
}

// Reverses the stored order: entries b, a at indexes 0 and 1 are shown as a, b. An editable combo
// then gets the newest entry as its text, or an empty text when there is no history.
void ComboFromHistory(QComboBox* combo, const HistoryArray& history) {
    combo->clear();
    for (int i = history.Count() - 1; i >= 0; --i) combo->addItem(Q(history.Text(i)));
    if (combo->count() > 0) combo->setCurrentIndex(0);
    if (combo->isEditable()) combo->setEditText(history.Count() > 0 ? Q(history.Text(history.Count() - 1)) : QString());
}

void TransferComboList(int dir, QComboBox* combo, HistoryArray& history) {
    if (!combo) return;
    if (dir) {
        HistoryFromCombo(history, combo);
        return;
    }
    combo->clear();
    if (combo->isEditable()) combo->setEditText(QString());
    for (int i = history.Count() - 1; i >= 0; --i) combo->addItem(Q(history.Text(i)));
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

void TransferComboHistory(int dir, QComboBox* combo, HistoryGroupArray& history) {
    if (!combo) return;
    // The selected field chooses the mode. At -1 the entries are a history and are themselves
    // rewritten on saving; otherwise they are a fixed list and saving changes the index alone.
    // Saving with nothing selected stores -1, so the next call takes the history path.
    if (history.selected == -1) {
        TransferComboList(dir, combo, history);
        return;
    }
    if (dir) {
        history.selected = combo->currentIndex();
        return;
    }
    combo->clear();
    for (int i = 0; i < history.Count(); ++i) combo->addItem(Q(history.Text(i)));
    if (history.Count() > 0) combo->setCurrentIndex(history.selected);
}

void ComboFromArray(QComboBox* combo, const tnstrW_vec& list) {
    combo->clear();
    for (int i = 0; i < list.Count(); ++i) combo->addItem(Q(list.Text(i)));
}

void ListBoxFromArray(QListWidget* list, const tnstrW_vec& array) {
    list->clear();
    for (int i = 0; i < array.Count(); ++i) list->addItem(Q(array.Text(i)));
}

void StringsFromArray(QStringList& strings, const tnstrW_vec& list) {
    strings.clear();
    for (int i = 0; i < list.Count(); ++i) strings << Q(list.Text(i));
}

void ArrayFromListBox(tnstrW_vec& array, QListWidget* list) {
    array.FreeAll();
    // The converted string is a temporary, so the pointer given to Add is valid just for that
    // call.
    for (int i = 0; i < list->count(); ++i) array.Add(U(list->item(i)->text()).c_str());
}

void ArrayFromStrings(tnstrW_vec& array, const QStringList& strings) {
    array.FreeAll();
    for (const QString& s : strings) array.Add(U(s).c_str());
}

void AddComboItemsById(QComboBox* combo, const uint32_t* ids) {
    // A null list adds nothing, and id 0 ends the list, so it cannot stand for a text.
    for (; ids && *ids; ++ids) combo->addItem(Q(GetResText(*ids)));
}

// Each character of separators splits by itself: "a;,b" with ";," gives a and b. Items already in
// the combo stay, unlike in FillItemsFromLines.
void AddComboItems(QComboBox* combo, const char16_t* text, const char16_t* separators) {
    QString seps = separators ? Q(separators) : QStringLiteral("\t");
    QString all = Q(text);
    QString token;
    for (QChar c : all) {
        if (seps.contains(c)) {
            if (!token.isEmpty()) combo->addItem(token);
            token.clear();
        } else {
            token += c;
        }
    }
    // The last token has no separator after it to trigger the add in the loop.
    if (!token.isEmpty()) combo->addItem(token);
}

void FillItemsFromLines(QComboBox* combo, const char16_t* text) {
    combo->clear();
    QStringList lines = Q(text).split(u'\n');
    // A closing line feed leaves one empty piece after the split, which is dropped: "a\r\nb\r\n"
    // gives a and b. Empty lines in the middle stay as items, and a null text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    combo->addItems(lines);
}
