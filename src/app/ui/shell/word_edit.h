// IWordEdit: the main window's word input (cbWord, an editable combo
// box) as the pages and the main window see it. It keeps the key text that
// the program put in (the box shows its display form), the recent-word list
// of the box's drop-down (newest first, case-sensitive duplicates, at most
// MaxHistory items), and the text operations of the window's edit commands.
//
// ConvertSpecialChars: the letter pairs before the caret that stand for a
// special character (ae ä, ss ß...), and back.
//
// The box's edit is a label-menu edit control (TCustEdit): it holds the
// label menu while it has the focus (Ctrl+L shows the labels), and keeps
// its selection and the input method's state (closed at first) across
// focus changes; its first focus selects the whole text.
//
// Ownership: the main window owns the object; the combo box is borrowed and
// outlives it. Threads: GUI thread only.
#pragma once

#include <QString>

#include <memory>

#include "wordlist/squ_ui_main.h"

class QComboBox;
class QLineEdit;
class TCustEdit;

class IWordEdit final : public TSquUIWord {
public:
    static constexpr int kDefaultMaxHistory = 50;

    explicit IWordEdit(QComboBox* box);
    ~IWordEdit() override;

    void SetText(const char16_t* text) override;
    __tnstrW GetText() override;
    __tnstrW GetKeyText() override;
    int GetLength() override;
    bool IsRecallable() override { return recallable_; }

    void SetRecallable(bool on) { recallable_ = on; }
    void ClearKeyText() { key_.clear(); }
    void ReplaceSelection(const QString& text);
    // The box's text becomes the newest recent word, when there is one.
    void RecallNewest();
    QString GetSelectedText() const;
    void Clear();
    // A non-empty text goes to the top of the recent words and the box is
    // emptied.
    void Commit();
    // Puts `text` at the top of the recent-word list (see the header).
    void AddRecent(const QString& text);
    void GetSel(int* start, int* end) const;
    // 0x7FFF for both puts the caret at the end.
    void SetSel(int start, int end);
    void SelectAll();
    // With the search-word history on: the maximum from Common\MaxHistory
    // and the list refilled from the history file.
    void LoadSettings();
    void SetMaxHistory(int maximum);
    int MaxHistory() const { return max_; }
    void Paste();
    void ToLower();
    // word -> Word -> WORD -> word.
    void CycleCase();
    // True when the characters before the caret were converted.
    bool ConvertSpecial();
    void SetFocus();
    void ApplyFont();

    QComboBox* Box() const { return box_; }
    QLineEdit* Edit() const;

private:
    // Each word of the history's newest part, in file order, goes to the
    // top: the newest word ends first.
    void FillFromHistory();
    void ReplaceKeepingSelection(const QString& text);

    QComboBox* box_;
    std::unique_ptr<TCustEdit> custom_;  // over the box's edit
    bool recallable_ = false;
    std::u16string key_;
    int max_ = kDefaultMaxHistory;
};

// Bit of Common\History: the search-word history is recorded.
inline constexpr int kHistorySearchWords = 0x04;
bool SearchWordHistoryOn();

// The replacement of the text before `caret` and where it starts (*start);
// empty when nothing before the caret converts.
std::u16string ConvertSpecialChars(const std::u16string& text, int caret, int* start);
