// mtFindStr: a substring finder for UTF-16 text built once per search (a
// quick search with one shift entry for every code unit), exact or folding
// case unit by unit; and the small functions on headwords of the form key,
// TAB, display text (key bytes use the byte 9 the same way).
//
// Ownership: a finder owns its pattern copy and its 64 KB shift table, so it
// is made on the heap. Threads: a built finder only reads, so several threads
// may search with one finder. Invariant: every shift entry is at least 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strings.h"

class mtFindStr {
public:
    static constexpr int32_t kMaxPattern = 65535;

    // An empty pattern leaves pattern() null; such a finder must not search.
    mtFindStr(const char16_t* pattern, bool case_fold);
    ~mtFindStr();
    mtFindStr(const mtFindStr&) = delete;
    mtFindStr& operator=(const mtFindStr&) = delete;

    // The first occurrence in the first `text_length` units of `text`, or
    // null. A one-unit pattern scans to the text's NUL instead.
    const char16_t* Find(const char16_t* text, size_t text_length) const;
    // The same, each text unit lowered before it is compared.
    const char16_t* FindI(const char16_t* text, size_t text_length) const;

    int32_t len() const { return len_; }
    const char16_t* pattern() const { return pattern_; }

private:
    template <bool kFold>
    const char16_t* Search(const char16_t* text, size_t text_length) const;

    int32_t len_ = 0;
    char16_t* pattern_ = nullptr;
    const char16_t* last_ = nullptr;
    uint8_t shift_[65536];
};

// At the first TAB: the key before it and the display text after it; without
// a TAB the display text is the word and the key is emptied. Either output
// may be null.
void SplitHeadword(const char16_t* word, __tnstrW* out_display, __tnstrW* out_key);
// The text after the first TAB, or the word itself.
const char16_t* GetDisplayWord(const char16_t* word);
const uint8_t* GetDisplayWordA(const uint8_t* key);
__tnstrW GetDisplayWordStr(const char16_t* word);
// The last occurrence of `c`, or null.
const char16_t* FindLastChar(const char16_t* text, char16_t c);
// Compares a word with the key part of a headword: 0 when the headword has
// its TAB where the word ends, -1 when it has not (also when it ends there),
// 1 when the headword's key ends first, else the difference of the first
// differing units.
int CompareKeyPart(const char16_t* word, const char16_t* headword);
// The same on key bytes (unsigned); equal keys with their TABs at one place
// answer 0.
int CompareKeyPartA(const uint8_t* key1, const uint8_t* key2);
