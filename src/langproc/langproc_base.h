// TLangProcBase: the base of every processor that works on running text.
// Adds the language-independent scanners: the word (or run of words) at a
// position, sentence ends (with the abbreviations "U.S.", "U.K.", "St."),
// and the stop words the longest-match search may put in front of a text.
// Also the free tests IsSingleWord and EndsWithAbbreviation.
//
// Positions and lengths count UTF-16 units from the start of the text given;
// texts are NUL-terminated. Owns nothing beyond TLangProc.
// Threads: the scanners keep no state; safe from any thread.
#pragma once

#include "langproc/langproc.h"

class TLangProcBase : public TLangProc {
public:
    TLangProcBase() = default;
    ~TLangProcBase() override = default;

    // The word at `pos` (or, with allow_non_word and `pos` on a separator,
    // the word after it); with `extend` the range grows to `count` words or
    // up to and including a sentence end. *context: start of the word two
    // (else one) before, else *start. False for an empty range, a line end,
    // NUL, or a position that is not on a word (without allow_non_word).
    bool GetWordRange(const char16_t* text, int pos, int* start, int* end, int* context, bool extend, int count,
                      bool allow_non_word) override;
    // As GetWordRange without allow_non_word for the list view: extension
    // stops before any '.'; true whenever the unit at `pos` is a word unit.
    bool GetWordSpan(const char16_t* text, int pos, int* start, int* end, bool extend, int count) override;
    // First (or with `last` the last) sentence end among the first `limit`
    // units, or -1.
    int FindSentenceEnd(const char16_t* text, int limit, bool last) override;
    const char16_t* GetStopWords() override;
};

// Whether the unit at `index` of `text` ends a sentence: "!" or "?", or a
// "." that no letter, digit, "-" or "," follows, and that is not followed by
// a space and then a small letter, nor ends an abbreviation before a space.
bool IsSentenceEndAt(const char16_t* text, int index);

// True when the text holds exactly one word (separators around it allowed).
bool IsSingleWord(const char16_t* text);

// True when one of "U.S.", "U.K.", "St." ends at `period` (letter case
// ignored), with enough text between `text_start` and the period.
bool EndsWithAbbreviation(const char16_t* period, const char16_t* text_start);
