// The related-word and expression searches of a word-list page, whose hits
// are shown ranked by how well they match rather than in key order.
//
// TSpecialSearchParams: a typed expression compiled into two chains of
// regular expressions (all terms joined by AND, "-term" negated): one for
// the headwords and, after a '+' that begins a term, one for the
// translations.
//
// TSubWordItems: the page's sub words (hits of the running special search),
// kept sorted: higher rank first, then by UTF-16 units of the text up to
// its first TAB; a new item goes in front of the items equal to it.
//
// TSearchMediator: one per page. It keeps the sub-word list and the page's
// pool of at most 256 entries in step: sub word i is pool entry
// i - topOffset while that lies in the pool. Hits enter the list through
// AddSubWord; those that fall into the window are looked up in the group
// and inserted into the pool. When the page scrolls past the pool it draws
// further words from the list (SetDirection, NextSubWord, StepBack).
//
// SqureSearchIF: what the mediator needs of its page (the word-list view
// implements it); the pool operations keep the page's first visible line.
//
// Ownership: the page owns the mediator, the pool, both search states, the
// sub words and the word set; the mediator borrows them and the group, all
// of which outlive it. Threads: GUI thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/flex_array.h"
#include "foundation/regexp_binding.h"
#include "foundation/string_list.h"
#include "groups/dic_set.h"
#include "groups/multi_search_param.h"
#include "groups/search_pool.h"
#include "groups/srch_stat.h"

class Japa;
class MultiQarn;

class SqureSearchIF {
public:
    virtual ~SqureSearchIF() = default;
    // Appends to the pool (word and entry pass to the page whatever the
    // answer). A full pool drops its first entry first; false when the
    // page's first visible line reached the pool's start (the fill stops).
    virtual bool AppendToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet& set) = 0;
    // Inserts at `index` (word and entry pass to the page). 1 when the first
    // entry of a full pool was dropped (the index then moved down by one),
    // -1 when the last one was, 0 otherwise; 0 with nothing inserted for an
    // index of 256 or more.
    virtual int InsertIntoPool(int index, __tnstrW* word, Japa* entry, int dictionary, bool keepTop) = 0;
    virtual int FindInPool(const char16_t* word) = 0;
    // Redraws the pool line when it is visible.
    virtual void ShowPoolLine(int index) = 0;
    // The page's all-search state for its group, made on first use.
    virtual TMultiAllSearchParam* GetAllSearch() = 0;
    // The page's settings DispDicName and JMerge.
    virtual bool ShowsDicNames() const = 0;
    virtual bool MergesTranslations() const = 0;
    // The page's running search runs on the dictionaries' worker threads.
    virtual bool SearchIsMultiThreaded() const = 0;
};

class TSpecialSearchParams {
public:
    static constexpr uint32_t kHeadwordMode = kSearchRegExp | kSearchIgnoreCase | kSearchHeadword;        // 0x2801
    static constexpr uint32_t kTranslationMode = kSearchRegExp | kSearchIgnoreCase | kSearchTranslation;  // 0x2802

    // Fills the parameters from an expression; false when it has no
    // headword term or a chain cannot be built (the regular-expression
    // library is missing).
    bool Parse(const char16_t* expression);
    // Builds a chain of one link per term onto `chain` (its first link is
    // the first term, never negated); false when an expression object
    // cannot be made.
    static bool BuildTermChain(Regs& chain, const tnstrW_vec& terms);

    Regs headwordChain;
    uint32_t headwordMode = kHeadwordMode;
    tnstrW_vec headwordTerms;
    // The text after the splitting '+', as typed; empty without one.
    __tnstrW translationText;
    Regs translationChain;
    uint32_t translationMode = 0;
    tnstrW_vec translationTerms;
};

struct TSubWordItem {
    TSubWordItem(__tnstrW* word, uint8_t itemRank) : text(word), rank(itemRank) {}
    std::unique_ptr<__tnstrW> text;
    uint8_t rank;
};

class TSubWordItems : public FlexObjectArray<TSubWordItem> {
public:
    TSubWordItems() : FlexObjectArray<TSubWordItem>(256, true) { SetMaxCount(INT_MAX); }

    // Where (text, rank) belongs: in front of the items equal to it.
    int FindPosition(const char16_t* text, int rank) const;
    // Takes the text. -1 (the text deleted) when the list is full; else
    // the item's position.
    int AddSorted(__tnstrW* text, int rank);
    // The first index from `start` whose text equals `text` exactly.
    int Find(const char16_t* text, int start) const;
    const char16_t* Text(int i) const { return Item(i)->text->c_str(); }
};

class TSearchMediator {
public:
    static constexpr int kWindow = Pool::kWindow;
    static constexpr int kRankFirst = 240;
    static constexpr int kRankRanked = 128;
    static constexpr int kRankPlain = 0;
    static constexpr int kRankThreaded = 255;  // rank 0 without a match level
    static constexpr int kListFull = INT_MIN;
    // Answers of NextSubWord besides 1 (a word).
    static constexpr int kNoneYet = 0;
    static constexpr int kAtEnd = -2;
    static constexpr int kNotSubWords = 255;
    // Kinds of the two special searches.
    static constexpr uint32_t kKindRelatedSearch = 0x32;
    static constexpr uint32_t kKindExpressionSearch = 0x52;

    TSearchMediator(SqureSearchIF* page, MultiQarn* group, SrchStat* search, SrchStat* params, Pool* pool,
                    TSubWordItems* subWords, std::map<std::u16string, int>* wordSet);
    ~TSearchMediator();
    TSearchMediator(const TSearchMediator&) = delete;
    TSearchMediator& operator=(const TSearchMediator&) = delete;

    void Reset();
    // Starts the window at the pool's end; `value` when the pool has room.
    int StartWindow(int value);
    // kNotSubWords outside sub-word mode; else 1 with the next sub word in
    // the search's direction in *word (valid until the list changes),
    // kNoneYet when none is there yet, kAtEnd when none will come.
    int NextSubWord(const char16_t** word);
    // Takes back the last NextSubWord that gave a word.
    void StepBack();
    // Points the sub-word index at the word beyond the pool in the new
    // direction; false outside sub-word mode. With `query` and no change of
    // direction: whether more words can come that way.
    bool SetDirection(bool backward, bool query);
    bool AddToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet& set);
    int InsertToPool(int index, __tnstrW* word, Japa* entry, int dictionary, const DicSet& set, bool scroll);
    int FindInPool(const char16_t* word);
    bool InWindow(int index) const;
    static bool IsVisible(int index, int top, int lines) { return top <= index && index <= top + lines + 1; }
    // Takes the word; it goes to the head of the list with kRankFirst.
    void AddSubWordFirst(__tnstrW* word);
    // Takes the word: base kRankRanked (plus the match-level bonus),
    // kRankPlain, or kRankThreaded. The word's position in the pool window
    // (negative before it), or kListFull when the list is full.
    int AddSubWord(__tnstrW* word, int base);
    // 0 for fewer than two term hits; else 1 + 2 per word between
    // consecutive hits, + 1 more for a pair out of order.
    int GetMatchLevel(const char16_t* word);
    void RemoveSubWord(int windowIndex);
    const char16_t* FirstPoolWord() const;
    const char16_t* CurrentWord() const;
    // The related-word search (related) or the expression search of `text`
    // over `set`, started on `allSearch`; false when there is nothing to
    // search, the expression cannot be used or the search does not start.
    bool StartSpecialSearch(MultiQarn* group, SrchStat* params, const DicSet& set, const char16_t* text, bool related,
                            TMultiAllSearchParam* allSearch);
    // Runs the parameter set's special search again and moves the cursors
    // to the current word.
    void Restart(SrchStat* params, const char16_t* text);

    int state = 1;
    int addedIndex = -1;
    int subWordIndex = -1;
    int topOffset = 0;
    bool hitFlag = false;

private:
    bool SubWordMode() const { return (search_->kind & SrchStat::kKindSubWords) != 0; }
    // Looks the word up exactly over the parameter set's dictionaries; 1
    // found (with the dictionary it came from), 0 absent, -1 error.
    int LookUp(const char16_t* word, Japa* entry, int* dictionary);
    void CheckConsistency() const;

    SqureSearchIF* page_;
    MultiQarn* group_;
    SrchStat* search_;
    SrchStat* params_;
    Pool* pool_;
    TSubWordItems* subWords_;
    std::map<std::u16string, int>* wordSet_;
    // The cursors of the mediator's own lookups, so that they neither move
    // the page's walk nor wait for the group's shared cursors.
    std::unique_ptr<TMultiAllSearchParam> lookup_;
};
