/*
 * Grows a text outward from the current line until a sentence boundary is found on each side, then
 * cuts the sentence out. GetSentence asks the virtual GetLine once for the current line and then
 * for its neighbours by index. `position` changes meaning on the way: in the buffer source it
 * starts as an offset into the whole text, becomes line-relative and ends sentence-relative. A
 * collector therefore serves one GetSentence call.
 */
#include "langproc/get_sentence.h"

#include "langproc/langproc.h"
#include "langproc/word_char.h"

namespace {

bool HasWordChar(const std::u16string& s) {
    for (char16_t c : s)
        if (IsWordChar(c)) return true;
    return false;
}

bool IsWordOrQuote(char16_t c) { return IsWordChar(c) || c == u'"'; }

}  // namespace

bool TGetSentence::GetSentence() {
    if (!proc_ || !output_) return false;
    std::u16string text;
    int c = GetLine(-1, text);
    if (c < 0 || position < 0 || static_cast<size_t>(position) >= text.size()) return false;
    size_t p = static_cast<size_t>(position);
    size_t s = 0;

    // Backward to the sentence start, prepending lines.
    size_t n = p;
    int b = c;
    for (;;) {
        if (n >= 1) {
            int e = proc_->FindSentenceEnd(text.c_str(), static_cast<int>(n), true);
            if (e >= 0) {
                s = static_cast<size_t>(e) + 1;
                while (s < text.size() && !IsWordOrQuote(text[s])) ++s;
                break;
            }
        }
        std::u16string line;
        if (b == 0 || GetLine(b - 1, line) < 0) {
            while (p < text.size() && !IsWordOrQuote(text[p])) ++p;
            s = 0;
            break;
        }
        if (!HasWordChar(line)) {
            s = 0;
            while (s < text.size() && !IsWordChar(text[s])) ++s;
            break;
        }
        size_t before = text.size();
        if (!line.empty() && line.back() == u' ') text = line + text;
        else text = line + u' ' + text;
        // Prepending shifts the text, so p moves by the growth, joining space included, while n
        // covers just the new line because the part up to the old p is already scanned. A 10-unit
        // line without a trailing space turns p = 3 into 14 and sets n to 10.
        p += text.size() - before;
        n = line.size();
        --b;
    }

    // Forward to the sentence end, appending lines.
    size_t f = p;
    size_t m = text.size() - p;
    int d = c;
    size_t end;
    for (;;) {
        if (m >= 1) {
            int e = proc_->FindSentenceEnd(text.c_str() + f, static_cast<int>(m), false);
            if (e >= 0) {
                end = f + static_cast<size_t>(e) + 1;
                break;
            }
        }
        std::u16string line;
        if (GetLine(d + 1, line) < 0 || !HasWordChar(line)) {
            end = text.size();
            break;
        }
        if (!text.empty() && text.back() != u' ') text += u' ';
        // f is taken after the joining space, so the scanner sees just the added line, and adding
        // f to its answer gives an index into the whole text.
        f = text.size();
        text += line;
        m = line.size();
        ++d;
    }

    // A position on punctuation that no word follows leaves nothing.
    if (s >= end) return false;
    std::u16string sentence = text.substr(s, end - s);
    int pos = static_cast<int>(p) - static_cast<int>(s);
    if (pos > 0 && static_cast<size_t>(pos) < sentence.size()) {
        char16_t q = sentence[static_cast<size_t>(pos)];
        int run = -1;
        for (int i = pos - 1; i >= 0 && IsWordChar(sentence[static_cast<size_t>(i)]); --i) run = i;
        if (run < 0) {
            // The last run of word characters before q.
            int i = pos - 1;
            while (i >= 0 && !IsWordChar(sentence[static_cast<size_t>(i)])) --i;
            int j = i;
            while (j >= 0 && IsWordChar(sentence[static_cast<size_t>(j)])) --j;
            if (i >= 0) run = j + 1;
        }
        if (run >= 0) {
            bool q_word = IsWordChar(q);
            // Inside a word the position moves back to the word's first character: in "He went", 5
            // becomes 3. On a non-word character it moves only when a one-character word stands
            // directly before it: in "a b", 1 becomes 0. A position already at a word start stays.
            if (q_word && IsWordChar(sentence[static_cast<size_t>(pos) - 1])) pos = run;
            else if (!q_word && run == pos - 1) pos = run;
        }
    }
    output_->tnstrAssign(sentence.c_str(), sentence.size());
    position = pos;
    return true;
}

int TGetSentenceBuffer::GetLine(int index, std::u16string& line) {
    line.clear();
    if (starts_.empty()) {
        starts_.push_back(0);
        for (length_ = 0; text_[length_]; ++length_)
            if (text_[length_] == u'\n') starts_.push_back(length_ + 1);
    }
    const std::vector<size_t>& starts = starts_;
    size_t len = length_;
    auto line_at = [&](size_t i) {
        size_t from = starts[i];
        size_t to = i + 1 < starts.size() ? starts[i + 1] - 1 : len;
        line.assign(text_ + from, to - from);
    };
    if (index >= 0) {
        if (static_cast<size_t>(index) >= starts.size()) return -1;
        line_at(static_cast<size_t>(index));
        return index;
    }
    if (position < 0) return -1;
    size_t pos = static_cast<size_t>(position);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        // A position on the LF itself belongs to the line it closes and becomes equal to that
        // line's length, which GetSentence rejects.
        if (starts[i + 1] - 1 >= pos) {  // this line's LF lies at or after the position
            line_at(i);
            position = static_cast<int>(pos - starts[i]);
            return static_cast<int>(i);
        }
    }
    size_t last = starts.size() - 1;
    if (starts[last] >= len) return -1;  // beyond the last LF and the last line is empty
    line_at(last);
    position = static_cast<int>(pos - starts[last]);
    return static_cast<int>(last);
}
