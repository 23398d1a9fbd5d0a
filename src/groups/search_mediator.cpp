/*
 * Parses a typed expression into chains of patterns, starts the group's search with them, and
 * merges the hits into a ranked list of which the page's pool shows a stretch. StartSpecialSearch
 * sets up the walk; AddSubWord then ranks a hit, sorts it into the list and, if it falls into the
 * window, looks up its entry and inserts it into the pool. Two numbers tie list and pool together:
 * topOffset, the list index of the pool's first entry, and subWordIndex, the next list word to
 * draw. An insertion in front of either must correct it, or words are skipped or shown twice.
 */
#include "groups/search_mediator.h"

#include <algorithm>

#include "dictionary/japa.h"
#include "dictionary/multi_word.h"
#include "foundation/debug_trace.h"
#include "foundation/text_utils.h"
#include "groups/bookmark_marks.h"
#include "groups/multi_qarn.h"
#include "groups/search_expression.h"
#include "langproc/match_info.h"
#include "settings/qn_profile.h"

namespace {

constexpr int kHeadwordField = 1;
constexpr int kErrTolerated1 = 13;
constexpr int kErrTolerated2 = 15;

// Units of two texts, each counting as ended at its first TAB.
int CompareUpToTab(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        // A TAB reads as the end, so "ab", TAB, "x" equals "ab", and "ab" sorts before "abc"
        // because the end counts as 0.
        const char16_t ca = *a == u'\t' ? u'\0' : *a;
        const char16_t cb = *b == u'\t' ? u'\0' : *b;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

// NUL is not a blank, so a loop that skips blanks stops at the end of the text.
bool IsBlank(char16_t c) { return (c != 0 && c <= 0x20) || c == 0x3000; }

// Words that begin in [from, to) (none when `to` is not past `from`).
int CountWordsBetween(const char16_t* from, const char16_t* to) {
    // Overlapping or adjoining hits give an end before the start; the cast below would turn that
    // negative length into a huge one.
    if (to <= from) return 0;
    const std::u16string part(from, static_cast<size_t>(to - from));
    return CountDisplayWords(part.c_str());
}

}  // namespace

// --- TSpecialSearchParams ------------------------------------------------

bool TSpecialSearchParams::Parse(const char16_t* expression) {
    headwordMode = kHeadwordMode;
    translationMode = 0;
    const char16_t* split = nullptr;
    if (!ParseSearchExpression(expression ? expression : u"", headwordTerms, &split)) return false;
    // "cat +dog" has a translation part, "dog"; in "cat +" nothing follows the '+', so it is
    // searched by headword alone.
    const bool translationPart = split && split[1] != u'\0';
    if (translationPart && !ParseSearchExpression(split + 1, translationTerms)) return false;
    if (headwordTerms.Count() == 0 || !BuildTermChain(headwordChain, headwordTerms)) return false;
    if (translationPart && translationTerms.Count() > 0) {
        translationMode = kTranslationMode;
        if (!BuildTermChain(translationChain, translationTerms)) return false;
        translationText = split + 1;
    } else {
        translationChain.Free();
        translationText.Clear();
    }
    return true;
}

// The list must hold at least one term, since term 0 is read unchecked; Parse tests the count
// before both calls.
bool TSpecialSearchParams::BuildTermChain(Regs& chain, const tnstrW_vec& terms) {
    TBregonig* first = chain.NewExpression();
    if (!first) return false;
    // Patterns are compiled when the search state has set the case option.
    first->SetOption(GenericRexp::kIgnoreCase, false);
    first->SetPattern(terms.Text(0));
    Regs* tail = &chain;
    while (tail->Next()) tail = tail->Next();
    for (int i = 1; i < terms.Count(); ++i) {
        auto link = std::make_unique<Regs>();
        TBregonig* expression = link->NewExpression();
        if (!expression) return false;
        expression->SetOption(GenericRexp::kIgnoreCase, false);
        const char16_t* term = terms.Text(i);
        // The '-' is only the mark of a negated term and is not part of its pattern: "-cat"
        // becomes a negated link with the pattern "cat".
        link->negate = term[0] == u'-';
        link->connector = false;
        expression->SetPattern(link->negate ? term + 1 : term);
        tail->SetNext(std::move(link));
        tail = tail->Next();
    }
    return true;
}

// --- TSubWordItems ---------------------------------------------------------

int TSubWordItems::FindPosition(const char16_t* text, int rank) const {
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const TSubWordItem* item = Item(middle);
        // An equal item does not count as before, so the search ends in front of it. Example: with
        // (240 b), (128 a), (128 c), (0 a), the new (128 b) is compared with c, then with a, and
        // gets position 2.
        const bool before = item->rank > rank || (item->rank == rank && CompareUpToTab(item->text->c_str(), text) < 0);
        if (before) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// The text is used up on every path: deleted here when the list is full, freed with the item when
// the insertion fails, and otherwise owned by the list. Callers must read it back from the list
// afterwards.
int TSubWordItems::AddSorted(__tnstrW* text, int rank) {
    if (MaxCount() >= 0 && Count() >= MaxCount()) {
        delete text;
        return -1;
    }
    const int at = FindPosition(text->c_str(), rank);
    auto* item = new TSubWordItem(text, static_cast<uint8_t>(std::clamp(rank, 0, 255)));
    if (Insert(at, item) != 0) {
        delete item;
        return -1;
    }
    return at;
}

int TSubWordItems::Find(const char16_t* text, int start) const {
    const std::u16string_view wanted(text ? text : u"");
    // The scan is linear because the list is ordered by rank first, and the rank of the wanted
    // text is not known here. Unlike the sort order, the comparison includes what follows a TAB.
    for (int i = std::max(start, 0); i < Count(); ++i) {
        if (Item(i)->text->view() == wanted) return i;
    }
    return -1;
}

// --- TSearchMediator -------------------------------------------------------

TSearchMediator::TSearchMediator(SqureSearchIF* page, MultiQarn* group, SrchStat* search, SrchStat* params, Pool* pool,
                                 TSubWordItems* subWords, std::map<std::u16string, int>* wordSet)
    : page_(page),
      group_(group),
      search_(search),
      params_(params),
      pool_(pool),
      subWords_(subWords),
      wordSet_(wordSet) {}

TSearchMediator::~TSearchMediator() = default;

void TSearchMediator::Reset() {
    wordSet_->clear();
    subWords_->Clear();
    subWordIndex = -1;
}

int TSearchMediator::StartWindow(int value) {
    topOffset = 0;
    // With topOffset at 0 the pool stands for the list's first words, so drawing goes on right
    // behind them.
    subWordIndex = pool_->Count();
    return pool_->Count() < kWindow ? value : 0;
}

int TSearchMediator::NextSubWord(const char16_t** word) {
    *word = nullptr;
    if (!SubWordMode()) return kNotSubWords;
    const int count = subWords_->Count();
    if (search_->backward) {
        // Removed sub words can leave the index past the list's end.
        if (subWordIndex >= count) subWordIndex = count - 1;
        if (subWordIndex < 0) return kAtEnd;
        *word = subWords_->Text(subWordIndex--);
        return 1;
    }
    // Reset leaves -1, which going forward means that no place has been set yet; StartWindow or
    // SetDirection sets one.
    if (subWordIndex < 0) return kNoneYet;
    // Running off the end is final only when the search can bring no more words; until then the
    // caller may ask again.
    if (subWordIndex >= count) return params_->MoreMayCome() ? kNoneYet : kAtEnd;
    *word = subWords_->Text(subWordIndex++);
    return 1;
}

void TSearchMediator::StepBack() {
    if (!SubWordMode()) return;
    if (search_->backward) {
        // From -1 too: the word at 0 was the last one given backward.
        if (subWordIndex >= -1 && subWordIndex < subWords_->Count() - 1) ++subWordIndex;
    } else if (subWordIndex > 0) {
        --subWordIndex;
    }
}

bool TSearchMediator::SetDirection(bool backward, bool query) {
    if (!SubWordMode()) return false;
    if (backward == search_->backward) {
        // Only a query that keeps the direction leaves everything as it is. A query for the other
        // direction falls through and really switches.
        if (query) return backward ? false : params_->MoreMayCome();
        // The word after the pool's last entry.
        if (!backward && subWordIndex == -1) subWordIndex = topOffset + pool_->Count();
        return true;
    }
    search_->backward = backward;
    if (backward) {
        // The pool covers list words topOffset to topOffset + count - 1. With topOffset 40 and 256
        // entries, backward goes on at 39 and forward at 296.
        subWordIndex = topOffset - 1;
        search_->kind &= ~SrchStat::kKindSubMask;
    } else {
        subWordIndex = topOffset + pool_->Count();
    }
    return true;
}

bool TSearchMediator::AddToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet& set) {
    // Appending to a full pool drops its first entry, so the window moves one word down the list.
    // The count must be tested before the append, as it is the same afterwards.
    if (pool_->Count() >= kWindow) ++topOffset;
    return page_->AppendToPool(word, entry, dictionary, set);
}

int TSearchMediator::InsertToPool(int index, __tnstrW* word, Japa* entry, int dictionary, const DicSet& set,
                                  bool scroll) {
    // An append answers 0 even when the first entry was dropped, because AddToPool has already
    // moved topOffset.
    if (index == pool_->Count()) {
        AddToPool(word, entry, dictionary, set);
        return 0;
    }
    const int r = page_->InsertIntoPool(index, word, entry, dictionary, false);
    if (r == 1) {
        ++topOffset;
    } else if (index == 0 && topOffset > 0) {
        --topOffset;
    }
    if (scroll) page_->ShowPoolLine(index);
    return r;
}

int TSearchMediator::FindInPool(const char16_t* word) { return page_->FindInPool(word); }

bool TSearchMediator::InWindow(int index) const {
    return index >= 0 && (index < pool_->Count() || pool_->Count() < kWindow);
}

void TSearchMediator::AddSubWordFirst(__tnstrW* word) {
    // A full list gives up its last, lowest-ranked word here, whereas AddSubWord refuses the new
    // one. The rank of 240 lies above the 143 that AddSubWord reaches at most (128 + 15), so
    // inserting at 0 keeps the list sorted.
    if (subWords_->MaxCount() >= 0 && subWords_->Count() >= subWords_->MaxCount() && subWords_->Count() > 0)
        subWords_->Delete(subWords_->Count() - 1);
    auto* item = new TSubWordItem(word, static_cast<uint8_t>(kRankFirst));
    if (subWords_->Insert(0, item) != 0) {
        delete item;
        return;
    }
    if (addedIndex >= 0) ++addedIndex;
}

int TSearchMediator::AddSubWord(__tnstrW* word, int base) {
    int rank = 0;
    if (base != kRankThreaded) {
        const int level = GetMatchLevel(word->c_str());
        // A closer match earns a larger bonus: on base 128, level 1 gives 143, level 3 gives 141,
        // and level 16 or more gives 128, the same as level 0.
        rank = base + (level == 0 ? 0 : 15 - std::min(level - 1, 15));
    }
    const int previousAdded = addedIndex;
    const int p = subWords_->AddSorted(word, rank);
    if (p < 0) return kListFull;
    addedIndex = p;
    // A word sorted in before the window pushes the window's words one place down. Moving
    // topOffset along keeps the pool on the same words, and the position returned is then
    // negative.
    if (p < topOffset) ++topOffset;
    const bool raisedIndex = p < subWordIndex;
    if (raisedIndex) ++subWordIndex;
    const int w = p - topOffset;
    if (!SubWordMode() || !InWindow(w)) return w;

    auto entry = std::make_unique<Japa>();
    hitFlag = true;
    int dictionary = -1;
    const char16_t* text = subWords_->Text(p);
    if (LookUp(text, entry.get(), &dictionary) != 1) {
        // The word is gone from the group: the list is left as if it had
        // never come, so that no other word is skipped or repeated.
        RemoveSubWord(w);
        // Only the two indexes need undoing. A word that raised topOffset lies before the window
        // and has already returned above.
        if (raisedIndex) --subWordIndex;
        addedIndex = previousAdded;
        return w;
    }
    MarkBookmarkedEntry(text, *entry);
    // InsertToPool takes one off topOffset for an insertion at pool index 0, so one is added
    // beforehand: 5 becomes 6 and then 5 again. An append does not take it back, hence the test
    // against the count.
    if (!page_->SearchIsMultiThreaded() && p == topOffset && w < pool_->Count()) ++topOffset;
    const int r = InsertToPool(w, new __tnstrW(text), entry.release(), dictionary, params_->targets, false);
    // The index must again name the word just beyond the pool. Example: the pool holds words 0 to
    // 255 and the index is 256; a word inserted at 10 raises it to 257, but the pool drops its
    // last entry, now word 256, so the index goes back to 256. When nothing was dropped and the
    // new word stands at the index itself, it is stepped over, or it would be drawn a second time.
    if (r == 1) {
        if (subWordIndex >= 0 && subWordIndex < p) ++subWordIndex;
    } else if (r == -1) {
        if (subWordIndex > p) --subWordIndex;
    } else if (subWordIndex == p) {
        ++subWordIndex;
    }
    CheckConsistency();
    return w;
}

void TSearchMediator::CheckConsistency() const {
    const int poolCount = pool_->Count();
    const int subCount = subWords_->Count();
    // Accepted are an unset index, one just before the window, one at or past its end, and the
    // last word when the pool reaches the list's end. Anything else is only traced, not corrected.
    if (subWordIndex != -1 && topOffset != subWordIndex + 1 && subWordIndex < poolCount + topOffset &&
        !(poolCount + topOffset == subCount && subWordIndex == subCount - 1)) {
        DebugTrace("TopOffset=%d SubWordsIndex=%d pool.get_num=%d sub_words.get_num=%d", topOffset, subWordIndex,
                   poolCount, subCount);
    }
}

int TSearchMediator::GetMatchLevel(const char16_t* word) {
    if (!params_->regExp || !word) return 0;
    RegexHitList hits;
    params_->regExp->Match(word, &hits, kHeadwordField);
    if (hits.Count() < 2) return 0;
    const size_t length = __tnstrW::StrLen(word);
    auto at = [&](int32_t offset) { return word + std::min(static_cast<size_t>(std::max(offset, 0)), length); };
    int level = 1;
    for (int i = 0; i + 1 < hits.Count(); ++i) {
        const RegexHit* a = hits.Item(i);
        const RegexHit* b = hits.Item(i + 1);
        const bool inOrder = a->start < b->start;
        const RegexHit* first = inOrder ? a : b;
        const RegexHit* second = inOrder ? b : a;
        // Counting starts at the first blank after the earlier hit, so the rest of a partly
        // matched word is not counted. In "give up the ghost", hits on "give" and then "ghost"
        // have two words between them: level 1 + 4 = 5. The same hits in reverse order give 6.
        const int words = CountWordsBetween(FindBlank(at(first->start + first->length)), at(second->start));
        level += inOrder ? 2 * words : 2 * words + 1;
    }
    return level;
}

void TSearchMediator::RemoveSubWord(int windowIndex) {
    const int i = windowIndex + topOffset;
    if (i >= 0 && i < subWords_->Count()) subWords_->Delete(i);
}

const char16_t* TSearchMediator::FirstPoolWord() const { return pool_->Count() > 0 ? pool_->Word(0) : nullptr; }

const char16_t* TSearchMediator::CurrentWord() const {
    if (SubWordMode()) {
        return addedIndex >= 0 && addedIndex < subWords_->Count() ? subWords_->Text(addedIndex) : nullptr;
    }
    return pool_->Count() > 0 ? pool_->Word(pool_->Count() - 1) : nullptr;
}

int TSearchMediator::LookUp(const char16_t* word, Japa* entry, int* dictionary) {
    // The state is made at the first lookup and then reused, while the merge mode is copied afresh
    // each time because the group's setting may have changed since.
    if (!lookup_) lookup_ = std::make_unique<TMultiAllSearchParam>(group_);
    lookup_->mergeMode = group_->OwnSearch().mergeMode;
    ShowDicNamesScope names(page_->ShowsDicNames() && !page_->MergesTranslations());
    const int r = group_->FindExactParam(word, entry, params_->targets, lookup_.get());
    *dictionary = lookup_->words.chosen();
    return r;
}

bool TSearchMediator::StartSpecialSearch(MultiQarn* group, SrchStat* params, const DicSet& set, const char16_t* text,
                                         bool related, TMultiAllSearchParam* allSearch) {
    if (!group || !params || !allSearch || !text) return false;
    while (IsBlank(*text)) ++text;
    if (!*text) return false;
    params->targets = set;

    TSpecialSearchParams special;
    special.Parse(text);  // without chains the search runs on the plain text

    uint32_t kind = 0;
    uint32_t mode = special.headwordMode;
    __tnstrW searchText;
    if (related) {
        kind = kKindRelatedSearch;
        mode += kSearchPrefix;
        // The group is given only the first word, normalised when there is a language processor,
        // while the chains keep all the terms.
        const char16_t* end = FindBlank(text);
        const __tnstrW first(std::u16string_view(text, static_cast<size_t>(end - text)));
        TLangProc* processor = group->GetLangProc();
        searchText = processor ? processor->Normalize(first.c_str()) : first;
        if (searchText.IsEmpty()) return false;
        allSearch->threaded = false;
    } else {
        kind = kKindExpressionSearch;
        searchText = text;
        allSearch->threaded = AppProfile().ReadInteger(u"Common", u"SearchMT", 1) != 0;
    }

    params->Set(kind, searchText.c_str(), mode, set, 0, 15, 0);
    params->SetRegExp(special.headwordChain.BuildChain());
    params->SetSecond(special.translationText.c_str(), special.translationMode, special.translationChain.BuildChain());

    if (params->UsesRegExp()) {
        if (!params->RegExpReady()) {
            DebugTrace("Cannot use regular expression");
            return false;
        }
        if (!params->CompileRegExp()) {
            const int error = params->regExpError;
            // A copy is needed because SetSecond is given the parameter set's own text back.
            const __tnstrW second(params->text2);
            params->SetRegExp(nullptr);
            params->SetSecond(second.c_str(), params->mode2, nullptr);
            // The chains are gone by now either way: with these two numbers the search goes on
            // without them, with any other it is given up.
            if (error != kErrTolerated1 && error != kErrTolerated2) {
                DebugTrace("RegularExp Error:%d", error);
                return false;
            }
        }
    }

    params->count = 0;
    params->limit = 0;
    params->Start(false);
    allSearch->Restart(false);
    return group->InitSearch(params->text.c_str(), params->mode, params->regExp.get(), allSearch) == 0;
}

void TSearchMediator::Restart(SrchStat* params, const char16_t* text) {
    const uint32_t kind = params->kind & SrchStat::kKindSubMask;
    if (kind != SrchStat::kKindRelated && kind != SrchStat::kKindExpression) return;
    TMultiAllSearchParam* allSearch = page_->GetAllSearch();
    if (!StartSpecialSearch(group_, params, params->targets, text, kind == SrchStat::kKindRelated, allSearch)) return;
    const char16_t* current = CurrentWord();
    if (!current) return;
    // The pointer leads into the sub-word list or the pool, so the word is copied before the walk
    // is moved. Without a current word the new walk simply stays at its beginning.
    const __tnstrW word(current);
    group_->JumpSearch(word.c_str(), false, false, allSearch);
}
