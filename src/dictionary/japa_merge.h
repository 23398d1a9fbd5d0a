// Merging two entries of one word (Japa::Merge, declared in japa.h) and the
// item-by-item list machinery it uses.
//
// WordAttr is one item of a meaning list ("apple", "run (fast)"): the word
// without its bracketed parts, the full text as written, the separator that
// preceded it and the places of its outermost bracketed parts (BrLoc).
// WordArray collects items so that a meaning is kept once: an item with the
// same word as an earlier one folds its bracketed parts into it, a plain item
// that an earlier bracketed part already begins with is dropped.
//
// Ownership: a WordArray owns its items; an item owns its texts.
// Threads: no shared state; the merge works on buffers of its own, so
// entries of different threads merge at the same time.
// Invariant: every joined text stays within the limit the caller gives; a
// cut is reported (answer 1), never silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/flex_array.h"
#include "foundation/strings.h"

class DicOwner;
class JLink;

// Merge flags.
inline constexpr uint32_t kMergeFoldSeparators = 0x01;
inline constexpr uint32_t kMergeDiamondsAsComma = 0x10;
inline constexpr uint32_t kMergeSoundLinks = 0x200;
inline constexpr uint32_t kMergeLevelLabel = 0x400;
inline constexpr uint32_t kMergePronLabels = 0x800;
inline constexpr uint32_t kMergeDropAnnotations = 0x1000;
inline constexpr uint32_t kMergeTranslation = 0x10000;
inline constexpr uint32_t kMergeExample = 0x20000;
inline constexpr uint32_t kMergeLevel = 0x40000;
inline constexpr uint32_t kMergePronunciation = 0x80000;
inline constexpr uint32_t kMergeMark1 = 0x100000;
inline constexpr uint32_t kMergeMark2 = 0x200000;
inline constexpr uint32_t kMergeObjects = 0x1000000;
// What dictionary groups pass: every field, no text handling.
inline constexpr uint32_t kMergeAll = 0x7FFF0000;

// Limits of the merged texts, in code units.
inline constexpr size_t kMergeTranslationLimit = 786432;
inline constexpr size_t kMergePronunciationLimit = 3000;
inline constexpr size_t kMergeExampleLimit = 1050676;

struct BrLoc {
    int32_t start = 0;   // first unit inside the brackets, from the item's start
    int32_t length = 0;  // units inside, brackets excluded
};

class WordAttr : public FlexObjectArray<BrLoc> {
public:
    static constexpr int32_t kSlashSeparator = 1;

    WordAttr() : FlexObjectArray<BrLoc>(4, true) {}

    void Reset();
    // Reads the next item from `text`; answers the position after it, or
    // null at the end of the text.
    const char16_t* Parse(const char16_t* text);
    // The item up to the first list separator (kind 1: " / ", else that
    // character); the position after the separator, the end when there is
    // none, null for an empty text.
    const char16_t* SplitAt(const char16_t* text, int kind);
    // The text a join writes: the full text, else the word.
    const char16_t* JoinText() const { return full.IsEmpty() ? word.c_str() : full.c_str(); }
    bool HasWord() const { return !word.IsEmpty(); }

    int32_t unused = 0;
    int32_t separator = 0;  // 0 none, 1 " / ", else the separator character
    __tnstrW word;
    __tnstrW full;
    int32_t bracket_count = 0;
};

class WordArray : public FlexObjectArray<WordAttr> {
public:
    WordArray() : FlexObjectArray<WordAttr>(16, true) {}
    // Takes the item: keeps it, folds it into an equal one or deletes it.
    void Add(WordAttr* item);
    // Takes the item; deletes it when it has no word or its word is there.
    void AddUnique(WordAttr* item);
    // Parses every item of a text (an empty text and "?" add nothing).
    void ParseInto(const char16_t* text);
};

// The bracketed parts at the start of each text (once), `n_word`, then the
// remaining parts of both; a part whose inside is already in the result is
// left out.
std::u16string CombineBracketParts(const char16_t* e_text, const char16_t* n_text);
// Whether one of the outermost bracketed parts of `text` begins with `word`.
bool BracketPartStartsWith(const char16_t* text, const char16_t* word);

// Writes the items into `out` (items after " / " last); 1 when the limit cut
// the list, else 0.
int JoinWordList(std::u16string& out, const WordArray& list, size_t limit);
// Merges the items of `source` into `buffer`; 1 when cut at the limit.
int MergeWordLists(std::u16string& buffer, const char16_t* source, size_t limit, uint32_t flags);
int MergeSimpleLists(std::u16string& buffer, const char16_t* source, size_t limit, uint32_t flags, int kind);
int MergeSimpleLists(__tnstrW& target, const char16_t* source, size_t limit, uint32_t flags, int kind);

// Flag 0x01: each run of separator characters becomes one ',', the marks
// U+2025, U+2026 and U+FF5E become U+FF5E; flag 0x10: U+25C6 and U+25CF
// become ','.
std::u16string NormaliseSeparators(const char16_t* in, uint32_t flags);
// As flag 0x01, but the marks become '~'.
std::u16string NormaliseSeparatorsAscii(const char16_t* in);
