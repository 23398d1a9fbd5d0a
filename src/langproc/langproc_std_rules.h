// The standard processor's rule engine: for one word step of the candidate
// search, TryRules forms candidates from the phrase so far and the current
// word under every permitted combination of rules (English suffixes,
// British spelling, hyphens, apostrophes, sentence punctuation, placeholder
// marks, irregular forms, German separable prefixes, "zu", "ge" and
// endings) in a fixed order, and TLangProcStd::CompareStd forms and
// confirms each one in the group. CollectSeparablePrefixes gathers the
// German separable prefixes of a text.
//
// Threads: everything works on the caller's COMPARE_STRUCT; every query to
// the group holds the dictionary-access lock. The prefix table is constant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/string_list.h"

class TLangProc;
struct COMPARE_STRUCT;

// Rule bits of the candidate search (see TryRules).
namespace lprule {
inline constexpr uint32_t kHyphenJoin = 0x1;
inline constexpr uint32_t kHyphenEnds = 0x2;
inline constexpr uint32_t kHyphenLast = 0x4;
inline constexpr uint32_t kHyphenSpace = 0x8;
inline constexpr uint32_t kTildeCompletion = 0x10;
inline constexpr uint32_t kTildeMark = 0x20;
inline constexpr uint32_t kIrregular = 0x40;
inline constexpr uint32_t kDeterminer = 0x80;
inline constexpr uint32_t kUnderscoreCompletion = 0x100;
inline constexpr uint32_t kHyphenDash = 0x200;
inline constexpr uint32_t kUnderscoreMark = 0x400;
inline constexpr uint32_t kSuffix1 = 0x1000;
inline constexpr uint32_t kSuffix2 = 0x2000;
inline constexpr uint32_t kSuffix3 = 0x4000;
inline constexpr uint32_t kApostropheEnds = 0x8000;
inline constexpr uint32_t kBritish = 0x10000;
inline constexpr uint32_t kStopWordRepeat = 0x20000;
inline constexpr uint32_t kSentencePunct = 0x40000;
inline constexpr uint32_t kGermanZu = 0x400000;
inline constexpr uint32_t kSeparablePrefix = 0x800000;
inline constexpr uint32_t kGermanGe = 0x1000000;
inline constexpr uint32_t kGermanEnding1 = 0x2000000;
inline constexpr uint32_t kGermanEnding2 = 0x4000000;
inline constexpr uint32_t kNumbered = 0x08000000;
inline constexpr uint32_t kFromContext = 0x10000000;  // match bit
inline constexpr uint32_t kOffPosition = 0x20000000;  // match bit
inline constexpr uint32_t kFirstExact = 0x40000000;
inline constexpr uint32_t kWholeText = 0x80000000;
inline constexpr uint32_t kPlaceholders = 0x530;
inline constexpr uint32_t kHyphenModes = 0x20F;
}  // namespace lprule

// Runs every permitted rule combination for the current word of `cs`:
// -1 when a lookup failed, 1 when kFirstExact is permitted and an exact
// headword was found, else 0.
int TryRules(TLangProc* proc, COMPARE_STRUCT& cs);

// Walks `text` (from the current word on) and puts the German separable
// prefixes it finds (as written, umlauts included) at the front of `list`,
// each once.
void CollectSeparablePrefixes(const char16_t* text, tnstrW_vec& list);

// True when `word` is a German separable prefix; umlauts compare as their
// base letters ("zurück" is "zuruck").
bool IsSeparablePrefix(const char16_t* word, size_t length);

// The display word of a headword: the part after its first TAB, else the
// whole headword.
const char16_t* LpDisplayWord(const char16_t* headword);

// Whether a headword of the form candidate, "#" and more is kept: its
// display form may run at most 5 units past the candidate.
bool PassesNumberedFilter(const char16_t* headword, size_t candidate_length);
