// PronTable: notations (keys) and their replacement texts, sorted by key in
// plain UTF-16 code-unit order, for rewriting pronunciations: at each place
// of a text the longest key that starts there is replaced by its
// replacement. Loaded from a text file of "key<TAB>replacement" lines.
//
// Invariants: entries ascend by key; equal keys may occur (a newer entry
// goes before the equal one it met). Ownership: the table owns its entries;
// LoadPronTable's caller owns the table. Threads: read-only after loading.
#pragma once

#include "foundation/flex_array.h"
#include "foundation/strings.h"

struct PRONTABLE {
    __tnstrW key;
    __tnstrW replacement;
};

class PronTable : public InlineFlexObjectArray<PRONTABLE, 16> {
public:
    PronTable() = default;

    static int CompareKeys(const char16_t* a, const char16_t* b);
    // Index of an entry with an equal key, else where the key would go.
    int LowerBound(const char16_t* key) const;
    // 0 for a new key, -2 when an equal key was there (the entry is added
    // all the same), -1 when it could not be inserted.
    int Add(const char16_t* key, const char16_t* replacement);
    // Index of the longest key that is a prefix of `text`, or -1.
    int FindPrefix(const char16_t* text) const;
    // The replacement of that entry, and through `end` (when not null) the
    // place in `text` just after the key; null when no key matches.
    const char16_t* FindPrefixValue(const char16_t* text, const char16_t** end) const;
};

// Decodes a replacement as written in the file: "\\" is one backslash, "\x"
// and hexadecimal digits or "\" and decimal digits a character of that
// number; everything else stands as it is.
__tnstrW DecodePronReplacement(std::u16string_view text);

// The table of the file at `path` (read as a text file: byte-order mark or
// the usual detection), or null when the file cannot be opened. Empty lines,
// lines without a TAB and lines with an empty key or replacement are
// skipped.
PronTable* LoadPronTable(const char16_t* path);
