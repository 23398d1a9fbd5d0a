// MATCHINFO and MatchArray: the results of the language processors'
// searches. A match is a headword (a key text "key TAB word" or a plain
// word) with the rule bits that derived it from the searched text; the array
// owns its matches and every producer leaves the best match last.
//
// Ownership: MatchArray (an owning FlexObjectArray) owns every MATCHINFO it
// holds; Unlink hands one back to the caller. Threads: not synchronised; one search fills one array.
// Invariant: no null items. Words compare exactly, unit by unit.
#pragma once

#include <cstdint>

#include "foundation/flex_array.h"
#include "foundation/strings.h"

struct MATCHINFO {
    __tnstrW word;       // key text or plain word
    __tnstrW note;       // second text (web answers); empty from processors
    uint32_t flags = 0;  // rule bits; 0 = the text itself
    int32_t words = 0;   // words (CJK: characters) of the source text covered
    int32_t start = 0;   // start offset in the source text (CJK path)
    int32_t adjust = 0;  // added to the score
    int32_t score = 0;   // cached score, 0 = not computed; after Sort the sort key

    MATCHINFO() = default;
    MATCHINFO(const char16_t* w, uint32_t f, int32_t n, int32_t adj = 0) : word(w), flags(f), words(n), adjust(adj) {}

    // Ranking of the match (higher is better); computed once and cached.
    int32_t Score();
    // Copies word, note and the five integer fields of `other`.
    void TakeFrom(const MATCHINFO& other);
};

class MatchArray : public FlexObjectArray<MATCHINFO> {
public:
    explicit MatchArray(int growth = 16) : FlexObjectArray<MATCHINFO>(growth, true) {}

    // Index of the first item whose word equals `word`, else -1.
    int IndexOf(const char16_t* word) const;
    // Appends `item` when its word is new and answers its index. For a word
    // already present: keep_existing deletes `item` and answers -1, else
    // `item` takes the old item's place (the old one is deleted). An item
    // that does not fit is deleted (-1).
    int Add(MATCHINFO* item, bool keep_existing = false);
    // Deletes an item with the same word, then appends `item`.
    int AddReplace(MATCHINFO* item);
    // Adds {word, flags, words, adjust}; an item already holding the word is
    // replaced only when it scores lower. Answers the index holding the new
    // match, or -1 when it was dropped.
    int AddMatch(const char16_t* word, uint32_t flags, int32_t words, int32_t adjust);

    // Sorts by score, best last; equal scores keep their order.
    void Sort();
    // Moves other's items in: more rule bits stand before fewer, and an item
    // goes in front of the items with as many bits. `other` ends up empty.
    void InsertByFlags(MatchArray& other);
    // For each item of `other` with a partner of the same word here: the
    // partner takes it over when it has more bits (or as many bits and
    // covers fewer words); the item is deleted either way. Items without a
    // partner stay in `other`.
    void MergeSame(MatchArray& other);
    // Copies in each item of `other` whose flags hold nothing beyond 0x3000
    // and whose word is not empty: a new word is added, a present one is
    // overwritten when it scores lower. `other` is unchanged.
    void MergeBetter(const MatchArray& other);

private:
    int Append(MATCHINFO* item);
};

// Words of a display text as the word list counts them: a word starts at an
// ASCII letter or digit, an apostrophe or any unit from U+00C0 up, and
// continues over those and '#'.
int CountDisplayWords(const char16_t* s);
