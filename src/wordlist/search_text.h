// Helpers for the texts a page searches with: the typed text cut to the
// length a search takes, and the text one character shorter, both without
// splitting a surrogate pair.
#pragma once

#include <cstddef>
#include <string_view>

// The most units a typed text is searched with.
inline constexpr size_t kMaxSearchText = 1024;

// The length of `text` cut to at most `limit` units, one less when the cut
// would leave the first half of a surrogate pair at its end.
inline size_t CutSearchLength(std::u16string_view text, size_t limit = kMaxSearchText) {
    if (text.size() <= limit) return text.size();
    size_t n = limit;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return n;
}

// The length of `text` without its last character (a whole pair when it
// ends in one).
inline size_t DropLastCharacter(std::u16string_view text) {
    size_t n = text.size();
    if (n == 0) return 0;
    --n;
    if (n > 0 && text[n] >= 0xDC00 && text[n] <= 0xDFFF && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return n;
}
