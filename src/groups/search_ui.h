// The interface through which the main window's search commands reach its
// active word-list page.
//
// TSquareSearchIF: what the search commands need of one page (the word-list
// view's TSquareIF implements it): a search with its conditions, and the
// related-word search of a text.
// TSearchUI: what the search commands need of the main window: its active
// page, its word input and the fuzzy-search preparation of its group's
// language processor. BuildSearchParameters turns the pattern slots of a
// search dialog into the mode bits, the search text and a chain of regular
// expressions for the group search.
//
// Ownership: a page and the window outlive the calls; a chain handed to
// TSquareSearchIF::Search belongs to the search from then on, an output target
// stays the caller's. Threads: GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/regexp_binding.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"
#include "groups/search_parameters.h"

class QWidget;
class SrchOut;

class TSquareSearchIF {
public:
    // Memory-mark limits of a search.
    enum : int { kAllEntries = 0, kMarkedOnly = 1, kUnmarkedOnly = 2 };

    virtual ~TSquareSearchIF() = default;
    // Stops the page's running search and starts this one, running it to
    // its first hits; the page's answer (-1 when the search cannot run).
    virtual int Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
                       SrchOut* output, int levelLow, int levelHigh, int memory) = 0;
    virtual void StartSpecialSearch(const char16_t* text) = 0;
};

class TSearchUI {
public:
    virtual ~TSearchUI() = default;
    // The active page; null when there is none.
    virtual TSquareSearchIF* GetView() = 0;
    virtual void LeaveInput() {}
    // Flags of the word input; 0 before every search, so that typing does
    // not start incremental searches meanwhile.
    virtual void SetInputFlags(uint8_t /*flags*/) {}
    // The history-word (or bookmark-word) search into an output target.
    virtual void SearchWithOutput(SrchOut* output, QWidget* owner, bool bookmarks) = 0;
    // Lets the group's language processor rewrite a pattern for a fuzzy
    // search.
    virtual void PrepareFuzzy(__tnstrW& pattern) = 0;

    // The mode, the search text (the first non-empty pattern, as prepared)
    // and the links of the chain (the first non-empty pattern on `chain`
    // itself, one new link for each further one) of `count` slots. With
    // `slotParts` (item bits per slot) each slot's parts join the mode and,
    // in regular-expression mode, select the fields its link tests.
    // Regular-expression mode is used when `regular` asks for it, or when
    // the first pattern has a verb or a word boundary, or when more than one
    // pattern is given; patterns are then matched literally unless
    // `regular` is set. Outside that mode no link keeps an expression.
    void BuildSearchParameters(const SearchWordSettings& settings, uint32_t initialMode, const SearchPatternSlot* slots,
                               int count, Regs& chain, bool regular, const int* slotParts, uint32_t* outMode,
                               __tnstrW* outText);
};
