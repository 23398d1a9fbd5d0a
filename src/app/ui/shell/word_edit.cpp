#include "app/ui/shell/word_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "dictionary/find_str.h"
#include "editing/ui/labeling_menu.h"
#include "history/que_history.h"
#include "history/word_history.h"
#include "render/ui/item_font.h"
#include "settings/qn_profile.h"

namespace {

QString ToQ(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

__tnstrW ToTn(const QString& text) { return __tnstrW(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size())); }

struct SpecialPair {
    const char16_t* letters;
    char16_t special;
};

// In this order: the first pair of a special character is the one it turns
// back into.
constexpr SpecialPair kSpecialPairs[] = {
    {u"ae", u'\u00E4'}, {u"AE", u'\u00C4'}, {u"Ae", u'\u00C4'}, {u"oe", u'\u00F6'},
    {u"OE", u'\u00D6'}, {u"Oe", u'\u00D6'}, {u"ue", u'\u00FC'}, {u"UE", u'\u00DC'},
    {u"Ue", u'\u00DC'}, {u"ss", u'\u00DF'}, {u"SS", u'\u1E9E'}, {u"Ss", u'\u1E9E'},
};

}  // namespace

bool SearchWordHistoryOn() {
    return (AppProfile().ReadInteger(u"Common", u"History", kHistorySearchWords) & kHistorySearchWords) != 0;
}

std::u16string ConvertSpecialChars(const std::u16string& text, int caret, int* start) {
    if (caret < 0 || caret > static_cast<int>(text.size())) return {};
    const std::u16string_view before(text.data(), caret);
    for (const SpecialPair& p : kSpecialPairs) {
        const std::u16string_view letters(p.letters);
        if (before.size() >= letters.size() && before.substr(before.size() - letters.size()) == letters) {
            *start = caret - static_cast<int>(letters.size());
            return std::u16string(1, p.special);
        }
        if (!before.empty() && before.back() == p.special) {
            *start = caret - 1;
            return std::u16string(letters);
        }
    }
    return {};
}

IWordEdit::IWordEdit(QComboBox* box) : box_(box) {
    if (QLineEdit* edit = box ? box->lineEdit() : nullptr) {
        custom_ = std::make_unique<TCustEdit>(edit);
        custom_->SetImeRestore(true, false);
        custom_->SetLabelMenu(true);
        custom_->Subclass();
    }
}

IWordEdit::~IWordEdit() = default;

QLineEdit* IWordEdit::Edit() const { return box_->lineEdit(); }

void IWordEdit::SetText(const char16_t* text) {
    key_ = text ? text : u"";
    box_->setEditText(ToQ(GetDisplayWord(key_.c_str())));
}

__tnstrW IWordEdit::GetText() { return ToTn(box_->currentText()); }

__tnstrW IWordEdit::GetKeyText() {
    if (!key_.empty()) return __tnstrW(std::u16string_view(key_));
    return GetText();
}

int IWordEdit::GetLength() { return static_cast<int>(box_->currentText().size()); }

void IWordEdit::ReplaceSelection(const QString& text) {
    if (Edit()) Edit()->insert(text);
}

void IWordEdit::RecallNewest() {
    if (box_->count() > 0) box_->setEditText(box_->itemText(0));
}

QString IWordEdit::GetSelectedText() const {
    if (Edit() && Edit()->hasSelectedText()) return Edit()->selectedText();
    return box_->currentText();
}

void IWordEdit::Clear() { box_->setEditText(QString()); }

void IWordEdit::Commit() {
    const QString text = box_->currentText();
    if (text.isEmpty()) return;
    if (SearchWordHistoryOn()) RecordWordHistory(GetKeyText().c_str(), nullptr);
    AddRecent(text);
    Clear();
}

void IWordEdit::AddRecent(const QString& text) {
    if (box_->count() == 1 && box_->itemText(0).isEmpty()) box_->removeItem(0);
    int found = -1;
    for (int i = 0; i < box_->count(); ++i) {
        if (box_->itemText(i) == text) {
            found = i;
            break;
        }
    }
    // Reordering the list must not change what the box shows.
    const QString shown = box_->currentText();
    const QSignalBlocker block(box_);
    if (found > 0) box_->removeItem(found);
    if (found != 0) box_->insertItem(0, text);
    while (box_->count() > max_) box_->removeItem(box_->count() - 1);
    if (box_->currentText() != shown) box_->setEditText(shown);
}

void IWordEdit::GetSel(int* start, int* end) const {
    QLineEdit* e = Edit();
    if (!e) {
        *start = *end = 0;
        return;
    }
    if (e->hasSelectedText()) {
        *start = e->selectionStart();
        *end = e->selectionEnd();
    } else {
        *start = *end = e->cursorPosition();
    }
}

void IWordEdit::SetSel(int start, int end) {
    QLineEdit* e = Edit();
    if (!e) return;
    const int n = static_cast<int>(e->text().size());
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (start == end) {
        e->setCursorPosition(start);
    } else {
        e->setSelection(start, end - start);
    }
    // Also what the next focus puts back.
    if (custom_) custom_->SetSel(start, end);
}

void IWordEdit::SelectAll() { SetSel(0, GetLength()); }

void IWordEdit::LoadSettings() {
    if (!SearchWordHistoryOn()) return;
    max_ = std::max(1, AppProfile().ReadInteger(u"Common", u"MaxHistory", max_));
    FillFromHistory();
}

void IWordEdit::FillFromHistory() {
    TWordHistory words;
    if (!words.ReadHistoryEx(0, static_cast<int64_t>(max_) * 512, nullptr)) return;
    const QString shown = box_->currentText();
    const QSignalBlocker block(box_);
    for (int i = 0; i < words.Count(); ++i) AddRecent(ToQ(words.Item(i)->text.c_str()));
    if (box_->currentText() != shown) box_->setEditText(shown);
}

void IWordEdit::SetMaxHistory(int maximum) {
    max_ = std::max(1, maximum);
    AppProfile().WriteInteger(u"Common", u"MaxHistory", max_);
    const QSignalBlocker block(box_);
    const QString shown = box_->currentText();
    while (box_->count() > max_) box_->removeItem(box_->count() - 1);
    box_->setEditText(shown);
    if (SearchWordHistoryOn()) FillFromHistory();
}

void IWordEdit::Paste() {
    if (Edit()) Edit()->paste();
}

void IWordEdit::ReplaceKeepingSelection(const QString& text) {
    int start = 0, end = 0;
    GetSel(&start, &end);
    box_->setEditText(text);
    SetSel(start, end);
}

void IWordEdit::ToLower() { ReplaceKeepingSelection(box_->currentText().toLower()); }

void IWordEdit::CycleCase() {
    const QString text = box_->currentText();
    if (text.isEmpty()) return;
    QString next = text;
    if (!text.front().isUpper()) {
        next.front() = text.front().toUpper();
    } else {
        next = text.toUpper();
    }
    if (next != text) {
        ReplaceKeepingSelection(next);
    } else {
        ToLower();
    }
}

bool IWordEdit::ConvertSpecial() {
    int start = 0, end = 0;
    GetSel(&start, &end);
    if (start != end) return false;
    const QString text = box_->currentText();
    const std::u16string s(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    int from = end;
    const std::u16string replacement = ConvertSpecialChars(s, end, &from);
    if (replacement.empty()) return false;
    SetSel(from, end);
    ReplaceSelection(QString::fromStdU16String(replacement));
    return true;
}

void IWordEdit::SetFocus() { box_->setFocus(Qt::OtherFocusReason); }

void IWordEdit::ApplyFont() {
    QFont font = box_->font();
    SetItemFont(0x10, &font, box_, -1);
}
