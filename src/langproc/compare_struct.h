// COMPARE_STRUCT: the state of one candidate search of the standard
// processor (TLangProcStd::SearchCandidates and the rule engine TryRules /
// CompareStd): the permitted rule flags, the candidate buffer the rules
// write into, the group searched, the per-search cache of prefix answers,
// the four match lists of the current word step and the German separable
// prefixes found in the text.
//
// Ownership: the structure owns its candidate buffer (AllocCandidate), the
// cache and the prefix-word list; the four lists belong to the search step
// that set them and are only borrowed here. The group is not owned.
// Threads: one structure per search, on the caller's stack; never shared.
// Invariants: after AllocCandidate the buffer holds four zero units before
// `candidate`, so the rules may look two units before any write position,
// and `candidate_end` bounds every write (one unit is kept for the NUL).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/string_list.h"
#include "foundation/strings.h"

class MatchArray;
class TLangProcGroup;

struct COMPARE_STRUCT {
    // Longest candidate ever looked up, in UTF-16 units.
    static constexpr size_t kMaxCandidate = 1024;

    uint32_t flags = 0;                    // permitted rule and search flags
    char16_t* candidate = nullptr;         // candidate buffer; the phrase stands at its start
    char16_t* append = nullptr;            // where the current word is written
    const char16_t* word_start = nullptr;  // current word in the text
    const char16_t* text_end = nullptr;    // furthest text position consumed in this step
    bool whole_text = false;               // the rest of the text is one word (flag bit 31)
    bool numbered = false;                 // collect "candidate#..." headwords (flag bit 27)
    TLangProcGroup* group = nullptr;
    uint32_t current_flags = 0;            // flags of the phrase being extended
    std::unordered_map<std::u16string, int> cache;  // candidate -> prefix answer
    MatchArray* plain = nullptr;           // phrase beginnings found with no rule applied
    MatchArray* prefix = nullptr;          // phrase beginnings
    MatchArray* exact = nullptr;           // exact headwords
    MatchArray* numbered_list = nullptr;   // numbered headwords
    int step = 0;                          // word steps taken so far
    int phrase_words = 0;                  // word count of the phrase being extended
    const char16_t* hyphen = nullptr;      // last hyphen met in the text, or null
    int position = 0;                      // the search position (index into the text)
    const char16_t* separable_prefix = nullptr;  // German prefix put in front of the word
    tnstrW_vec prefix_words;               // separable prefixes found in the text
    char16_t* candidate_end = nullptr;     // end of the candidate buffer

    COMPARE_STRUCT() = default;
    COMPARE_STRUCT(uint32_t search_flags, TLangProcGroup* searched)
        : flags(search_flags),
          whole_text((search_flags & 0x80000000u) != 0),
          numbered((search_flags & 0x08000000u) != 0),
          group(searched) {}
    COMPARE_STRUCT(const COMPARE_STRUCT&) = delete;
    COMPARE_STRUCT& operator=(const COMPARE_STRUCT&) = delete;

    // Allocates the candidate buffer for a text of `text_length` units:
    // room for the text, the longest candidate and the marks and prefixes
    // the rules add; the candidate starts empty.
    void AllocCandidate(size_t text_length) {
        size_t units = text_length + kMaxCandidate + 64;
        buffer_ = std::make_unique<char16_t[]>(units + 4);  // zero-filled
        candidate = buffer_.get() + 4;
        candidate_end = candidate + units;
        append = candidate;
    }

private:
    std::unique_ptr<char16_t[]> buffer_;
};
