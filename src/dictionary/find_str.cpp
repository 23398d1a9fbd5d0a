/*
 * Searches text by sliding a window and jumping by the unit just past it, and takes apart or
 * compares headwords at their TAB. The constructor prepares the pattern copy and shift table once,
 * and both find methods then run one template that only reads them. Folding has to agree on both
 * sides: FindI lowers the text alone, so its finder must be built with case_fold.
 */
#include "dictionary/find_str.h"

#include <cstring>

mtFindStr::mtFindStr(const char16_t* pattern, bool case_fold) {
    size_t n = SafeStrLen(pattern);
    // A longer pattern is cut, so only its first 65535 units have to match.
    if (n > static_cast<size_t>(kMaxPattern)) n = kMaxPattern;
    len_ = static_cast<int32_t>(n);
    // Shifts are kept in one byte; a wrapped value is smaller than the true
    // shift (still finds every match), and 0 becomes 1 so the window moves.
    auto shift_of = [](uint32_t v) { return static_cast<uint8_t>((v % 256) ? (v % 256) : 1); };
    // A unit absent from the pattern lets the window jump wholly past it, by n + 1. For 300 units,
    // 301 wraps to 45.
    std::memset(shift_, shift_of(static_cast<uint32_t>(n) + 1), sizeof shift_);
    if (n == 0) return;
    pattern_ = new char16_t[n + 1];
    for (size_t i = 0; i < n; ++i) {
        char16_t c = case_fold ? CharLowerW(pattern[i]) : pattern[i];
        pattern_[i] = c;
        // Later occurrences overwrite earlier ones, so the rightmost decides: "abca" gives a 1, b
        // 3, c 2 and other units 5.
        shift_[c] = shift_of(static_cast<uint32_t>(n - i));
    }
    pattern_[n] = 0;
    last_ = pattern_ + n - 1;
}

mtFindStr::~mtFindStr() { delete[] pattern_; }

template <bool kFold>
const char16_t* mtFindStr::Search(const char16_t* text, size_t text_length) const {
    if (!pattern_ || !text) return nullptr;
    auto unit = [](char16_t c) { return kFold ? CharLowerW(c) : c; };
    const size_t L = static_cast<size_t>(len_);
    if (L == 1) {
        for (const char16_t* p = text; *p; ++p)
            if (unit(*p) == pattern_[0]) return p;
        return nullptr;
    }
    // Without this test the unsigned subtraction below would wrap for a text shorter than the
    // pattern.
    if (text_length < L) return nullptr;
    const char16_t* end = text + (text_length - L);
    for (const char16_t* p = text;;) {
        size_t i = 0;
        while (i < L && unit(p[i]) == pattern_[i]) ++i;
        if (i == L) return p;
        // Past this test p[L] still lies within the text. For "cab" in "abxcab", the first window
        // fails, p[3] is c with shift 3, and the next window matches.
        if (p >= end) return nullptr;
        size_t step = shift_[unit(p[L])];
        // The distance is checked before the jump, so p never passes the last possible start.
        if (static_cast<size_t>(end - p) < step) return nullptr;
        p += step;
    }
}

const char16_t* mtFindStr::Find(const char16_t* text, size_t text_length) const {
    return Search<false>(text, text_length);
}

const char16_t* mtFindStr::FindI(const char16_t* text, size_t text_length) const {
    return Search<true>(text, text_length);
}

void SplitHeadword(const char16_t* word, __tnstrW* out_display, __tnstrW* out_key) {
    const char16_t* w = word ? word : u"";
    const char16_t* tab = w;
    while (*tab && *tab != u'\t') ++tab;
    if (*tab) {
        if (out_key) out_key->tnstrAssign(w, static_cast<size_t>(tab - w));
        // Only the first TAB splits; later ones stay in the display text.
        if (out_display) *out_display = tab + 1;
    } else {
        if (out_key) out_key->Clear();
        if (out_display) *out_display = w;
    }
}

const char16_t* GetDisplayWord(const char16_t* word) {
    if (!word) return word;
    for (const char16_t* p = word; *p; ++p)
        if (*p == u'\t') return p + 1;
    return word;
}

const uint8_t* GetDisplayWordA(const uint8_t* key) {
    if (!key) return key;
    for (const uint8_t* p = key; *p; ++p)
        if (*p == 9) return p + 1;
    return key;
}

__tnstrW GetDisplayWordStr(const char16_t* word) { return __tnstrW(GetDisplayWord(word)); }

// A null text gives null, and searching for NUL finds nothing because the loop stops there.
const char16_t* FindLastChar(const char16_t* text, char16_t c) {
    const char16_t* found = nullptr;
    for (const char16_t* p = text; p && *p; ++p)
        if (*p == c) found = p;
    return found;
}

int CompareKeyPart(const char16_t* word, const char16_t* headword) {
    const char16_t* w = word ? word : u"";
    const char16_t* h = headword ? headword : u"";
    for (;; ++w, ++h) {
        if (!*w) return *h == u'\t' ? 0 : -1;
        // Tested before the units are compared, so "cats" against "cat", TAB, answers 1 and not
        // the difference from the TAB.
        if (!*h || *h == u'\t') return 1;
        if (*w != *h) return static_cast<int>(*w) - static_cast<int>(*h);
    }
}

int CompareKeyPartA(const uint8_t* key1, const uint8_t* key2) {
    static const uint8_t kEmpty[1] = {0};
    const uint8_t* a = key1 ? key1 : kEmpty;
    const uint8_t* b = key2 ? key2 : kEmpty;
    for (;; ++a, ++b) {
        // Argument order matters: a plain first key equals a second with its TAB there, but
        // swapped the answer is 1.
        if (!*a) return *b == 9 ? 0 : -1;
        if (!*b) return 1;
        // Stopping at the shared TAB keeps the display bytes out of the comparison.
        if (*a == 9 && *b == 9) return 0;
        if (*a != *b) return static_cast<int>(*a) - static_cast<int>(*b);
    }
}
