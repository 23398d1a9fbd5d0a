/*
 * Steps through a text word by word and supplies a pop-up with its place and the text of a linked
 * file. The launcher start and the position state are both built on the two skip functions. Set
 * has to come first. NoteCurrent has to follow a Next that reached new text, so that Previous and
 * a later Next can return there.
 */
#include "popup/popup_text.h"

#include "foundation/text_ifile.h"
#include "langproc/word_char.h"

int SkipWordChars(const std::u16string& text, int pos) {
    const int n = static_cast<int>(text.size());
    while (pos < n && IsWordChar(text[pos])) ++pos;
    return pos;
}

int SkipNonWordChars(const std::u16string& text, int pos) {
    const int n = static_cast<int>(text.size());
    while (pos < n && !IsWordChar(text[pos])) ++pos;
    return pos;
}

int LaunchWordStart(const std::u16string& text) {
    // "ab cd" gives 3, " cd" gives 1, and "ab" reaches the end and gives -1.
    const int pos = SkipNonWordChars(text, SkipWordChars(text, 0));
    return pos >= static_cast<int>(text.size()) ? -1 : pos;
}

void PlaceLaunchPoint(int cursor_x, int cursor_y, const PopupRect* window, int* x, int* y) {
    *x = cursor_x + 8;
    *y = cursor_y + 8;
    if (!window) return;
    if (*x > window->right) *x = window->right;
    if (*y > window->bottom) *y = window->bottom;
}

void TPopupPositionState::Set(const std::u16string& whole, int start) {
    whole_ = whole;
    if (start < 0) start = 0;
    if (start > static_cast<int>(whole_.size())) start = static_cast<int>(whole_.size());
    start_ = current_ = start;
    history_.clear();
    index_ = 0;
    set_ = true;
}

void TPopupPositionState::NoteCurrent() {
    if (index_ == history_.size()) history_.push_back(static_cast<uint32_t>(current_ - start_));
}

bool TPopupPositionState::Next(int length) {
    if (!set_) return false;
    // After a Previous the noted offsets ahead are reused and `length` is ignored.
    if (index_ + 1 < history_.size()) {
        current_ = start_ + static_cast<int>(history_[++index_]);
        return true;
    }
    int pos = current_ + (length > 0 ? length : 0);
    if (pos > static_cast<int>(whole_.size())) pos = static_cast<int>(whole_.size());
    if (length <= 0) pos = SkipWordChars(whole_, pos);
    pos = SkipNonWordChars(whole_, pos);
    if (pos >= static_cast<int>(whole_.size())) return false;
    // Done only after the end test, so a failed step changes nothing. With 0 noted in "ab cd",
    // Next(2) goes from 2 over the blank to 3, and index_ becomes 1, the end of history_, where
    // NoteCurrent then stores 3.
    if (index_ < history_.size()) ++index_;
    current_ = pos;
    return true;
}

bool TPopupPositionState::Previous() {
    if (!set_ || index_ == 0 || history_.empty()) return false;
    current_ = start_ + static_cast<int>(history_[--index_]);
    return true;
}

bool ReadTextFileLines(const char16_t* path, int skip, __tnstrW& out, int max_lines, int max_chars) {
    // Cleared first, so a false answer leaves no earlier text in `out`.
    out = u"";
    if (skip < 0 || skip > 1000000) return false;
    TIFile file;
    if (!path || file.Open(path) < 0) return false;
    for (int i = 0; i < skip; ++i)
        if (file.SkipLine() < 0) return false;
    std::u16string text;
    std::u16string_view line;
    for (int n = 0; n < max_lines && file.ReadLineView(line) >= 0; ++n) {
        text.append(line.substr(0, static_cast<size_t>(max_chars)));
        if (n + 1 < max_lines) text += u"\r\n";
    }
    out.AssignWideString(text);
    return true;
}
