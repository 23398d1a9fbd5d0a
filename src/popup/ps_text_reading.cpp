/*
 * Works only on the text passed in and keeps nothing between calls. CountTextWords skips the
 * header and adds up per-line counts, giving a total that fits WordsPerMinute. The search form,
 * the source context and the hyphen joining stand apart from these and from one another.
 */
#include "popup/ps_text_reading.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiAlnum(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9'); }

// "Title: x" stops at index 5 on the ':' and is a header; "Sub title: x" stops at the space and is
// not.
bool IsHeaderLine(std::u16string_view line) {
    size_t i = 0;
    while (i < line.size() && (IsAsciiLetter(line[i]) || line[i] == u'-')) ++i;
    return i > 0 && i < line.size() && line[i] == u':';
}

int CountLineWords(std::u16string_view line) {
    int words = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] <= u' ') {
            ++i;
            continue;
        }
        // One run per pass: "a - b2" gives 2, since the lone '-' holds no letter or digit.
        bool counts = false;
        for (; i < line.size() && line[i] > u' '; ++i) counts = counts || IsAsciiAlnum(line[i]);
        if (counts) ++words;
    }
    return words;
}

}  // namespace

int CountTextWords(const std::vector<std::u16string>& lines) {
    int words = 0;
    bool header = true;
    for (const std::u16string& line : lines) {
        if (header && IsHeaderLine(line)) continue;
        header = false;
        words += CountLineWords(line);
    }
    return words;
}

int WordsPerMinute(int words, long long elapsed_ms) {
    if (elapsed_ms <= 0) return 0;
    // Widened before multiplying, since the product leaves the int range from 35792 words on.
    return static_cast<int>(static_cast<long long>(words) * 60000 / elapsed_ms);
}

std::u16string ToSearchText(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // Full-width 'A', U+FF21, becomes 0x20 + 0x21 = 0x41.
        if (c >= 0xFF01 && c <= 0xFF5D) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
        else if (c == 0x2019) c = u'\'';
        else if (c == 0x201D) c = u'"';
    }
    return out;
}

std::u16string SourceContext(std::u16string_view file, int paragraph, int offset) {
    if (file.empty()) return {};
    std::u16string out(file);
    out += u'|';
    for (char c : std::to_string(paragraph)) out += static_cast<char16_t>(c);
    out += u',';
    for (char c : std::to_string(offset)) out += static_cast<char16_t>(c);
    return out;
}

bool JoinHyphenated(std::u16string_view line, std::u16string_view next, std::u16string& joined) {
    size_t end = line.size();
    while (end > 0 && line[end - 1] <= u' ') --end;
    if (end < 2 || line[end - 1] != u'-' || line[end - 2] == u' ') return false;
    size_t start = 0;
    while (start < next.size() && next[start] <= u' ') ++start;
    // "infor- " and "  mation" give "information"; `joined` is not written when the result is
    // false.
    joined.assign(line.substr(0, end - 1));
    joined += next.substr(start);
    return true;
}
