// The standard processor's candidate search: walks forward over the words
// of a text, extends the phrases found so far word by word, and keeps the
// candidates that are headwords or beginnings of headwords.
#include <bit>
#include <string>
#include <string_view>

#include "foundation/text_utils.h"
#include "langproc/compare_struct.h"
#include "langproc/langproc_group.h"
#include "langproc/langproc_std.h"
#include "langproc/langproc_std_rules.h"
#include "langproc/match_info.h"
#include "langproc/web_search_ext.h"
#include "langproc/word_char.h"

using namespace lprule;

namespace {

using Sv = std::u16string_view;

// Changes the flags of a match already ranked, so its score is computed anew.
void AddFlags(MATCHINFO* m, uint32_t bits) {
    m->flags |= bits;
    m->score = 0;
}

// True only when at least one placeholder bit is set and no other bit is: 0x20 passes, 0x21 and 0
// do not.
bool IsPlaceholderOnly(uint32_t flags) { return (flags & kPlaceholders) != 0 && (flags & ~kPlaceholders) == 0; }

bool IsStopPunctuation(char16_t c) { return c == u'.' || c == u',' || c == u'"' || c == u'(' || c == u')'; }

// Moves every match of `from`, in order, to the front of `to`.
void MoveToFront(MatchArray& from, MatchArray& to) {
    // Taking element 0 each time while the target index rises keeps the order and leaves `from`
    // empty. Ownership passes to `to`; a match whose insert reports failure is deleted here.
    for (int i = 0; from.Count() > 0; ++i) {
        MATCHINFO* m = from.Unlink(0);
        if (to.FlexObjectArray<MATCHINFO>::Insert(i, m) != 0) delete m;
    }
}

void AppendMatch(MatchArray& to, MATCHINFO* m) {
    if (to.FlexObjectArray<MATCHINFO>::Add(m) != 0) delete m;
}

MATCHINFO* CopyOf(const MATCHINFO* m) {
    auto* copy = new MATCHINFO;
    copy->TakeFrom(*m);
    return copy;
}

// Of two neighbours with the same word the one with fewer rule bits goes
// (the earlier one on a tie).
void RemoveNeighbourTwins(MatchArray& list) {
    // The index stays put after a deletion, so the survivor meets its new neighbour. Three equal
    // words with 1, 2 and 0 rule bits lose the first, then the third. Equal words that are not
    // adjacent both stay.
    for (int i = 0; i + 1 < list.Count();) {
        MATCHINFO* a = list[i];
        MATCHINFO* b = list[i + 1];
        if (a->word.view() != b->word.view()) {
            ++i;
            continue;
        }
        list.Delete(std::popcount(a->flags) > std::popcount(b->flags) ? i + 1 : i);
    }
}

// Copies the phrase of a base match into the candidate buffer; answers its
// length, or -1 when it is too long to be part of any candidate.
int PutPhrase(COMPARE_STRUCT& cs, Sv phrase) {
    // The limit itself is allowed, so the buffer needs room beyond kMaxCandidate for the joining
    // space and the terminator that the caller adds.
    if (phrase.size() > COMPARE_STRUCT::kMaxCandidate) return -1;
    char16_t* b = cs.candidate;
    phrase.copy(b, phrase.size());
    size_t n = phrase.size();
    b[n] = 0;
    if (cs.flags & kNumbered) {
        // A phrase that ends in non-word characters holding a space (a
        // numbered headword's tail) is cut at the last such space.
        size_t last_word = n;
        // Finds the end of the last word. For "abc", a space and two non-word units, n is 6 and
        // last_word becomes 3; the scan below meets the space at index 3 and cuts n to 3. With no
        // word character at all last_word stays n and nothing is cut.
        for (size_t i = n; i > 0; --i) {
            if (IsWordChar(b[i - 1])) {
                last_word = i;
                break;
            }
        }
        if (last_word < n) {
            for (size_t i = n; i > last_word; --i) {
                if (b[i - 1] == u' ') {
                    n = i - 1;
                    b[n] = 0;
                    break;
                }
            }
        }
    }
    return static_cast<int>(n);
}

}  // namespace

// Returns -1 for missing input or a failed lookup, 0 when no headword was found, else the distance
// from `text` to the end of the last step that gave one. `out` may be null.
int TLangProcStd::SearchCandidates(COMPARE_STRUCT* cs, const char16_t* text, int pos, char16_t* phrase,
                                   MatchArray* out) {
    if (!cs || !text || !cs->group || !cs->candidate || !cs->candidate_end) return -1;
    // The phrase normally lies in the candidate buffer already.
    std::u16string entry(phrase && phrase != cs->candidate ? phrase : cs->candidate);
    const bool had_phrase = !entry.empty();

    MatchArray first_base;
    // This empty seed makes the first step run once, with the entry phrase, if there is one, in
    // its place.
    first_base.Add(new MATCHINFO(u"", 0, 0));
    // Two pairs are needed because `base` may point into one of them while a step fills the other.
    MatchArray exact[2], prefix[2], numbered;
    MatchArray* base = &first_base;
    int base_pair = -1;

    cs->group->OpenIrregularForms();
    cs->step = 0;
    cs->position = pos;
    int misses = -1;  // -1: no exact headword yet
    int result = 0;
    int last_rule = 0;
    bool punctuation = false;
    bool previous_covered = false;
    const char16_t* cur = text;

    while (last_rule != -1 && *cur) {
        if (!cs->whole_text) {
            while (*cur && !IsWordChar(*cur)) {
                // The mark is never reset: once such a character has been passed, the first step
                // without an exact match ends the search.
                if (IsStopPunctuation(*cur)) punctuation = true;
                ++cur;
            }
            // Tested before the step is counted, so at most 21 words are tried.
            if (!*cur || cs->step > 20) break;
        }
        const char16_t* const word = cur;
        MatchArray plain(10);
        const int pair = base_pair == 0 ? 1 : 0;
        MatchArray& ex = exact[pair];
        MatchArray& pr = prefix[pair];
        ex.Clear();
        pr.Clear();
        numbered.Clear();
        ++cs->step;

        const char16_t* next = nullptr;
        for (int i = 0; i < base->Count(); ++i) {
            const MATCHINFO* m = base->Item(i);
            cs->current_flags = m->flags;
            // An off-position match is extended for a limited time only: one with `words` 2 is
            // passed over from step 7 on.
            if ((m->flags & kOffPosition) && cs->step - m->words >= 5) continue;
            if (had_phrase) {
                if (previous_covered) cs->current_flags &= ~kFromContext;
                else if (word != text) cs->current_flags |= kFromContext;
            }
            // An empty base match stands for the phrase given at entry.
            int n = PutPhrase(*cs, m->word.IsEmpty() ? Sv(entry) : Sv(LpDisplayWord(m->word.c_str())));
            // The seed can still be in the base at later steps. Without an entry phrase it is
            // skipped there, or a candidate would begin in the middle of the text.
            if (n < 0 || (n == 0 && cs->step != 1)) continue;
            if (n > 0 && cs->candidate[n - 1] != u' ') {
                cs->candidate[n++] = u' ';
                cs->candidate[n] = 0;
            }
            cs->append = cs->candidate + n;
            // Set anew for each base match, so that every one is extended from the same word.
            cs->word_start = cs->text_end = word;
            cs->plain = &plain;
            cs->prefix = &pr;
            cs->exact = &ex;
            cs->numbered_list = &numbered;
            cs->phrase_words = m->words;
            if (cs->flags & kSeparablePrefix) CollectSeparablePrefixes(word, cs->prefix_words);
            int r = TryRules(this, *cs);
            if (r == 1) {
                result = static_cast<int>(cs->text_end - text);
                if (out && ex.Count() > 0) out->Add(CopyOf(ex[0]), true);
                return result;
            }
            last_rule = r;
            next = cs->text_end;
            if (cs->whole_text) break;
        }
        if (!next || next <= word) {
            // No rule run consumed the word: pass over it all the same.
            const char16_t* e = FindWordEnd(word);
            // At least one unit is consumed, or the loop would stay on this word forever.
            next = e > word ? e : word + 1;
        }
        cur = next;

        // Since `cur` only moves forward, this holds for the first step alone, and only if no
        // leading characters were skipped.
        const bool covered = word <= text && cur > text;
        if (covered) {
            for (MatchArray* list : {&pr, &ex})
                for (MATCHINFO* m : *list)
                    if (m->flags & kPlaceholders) AddFlags(m, kOffPosition);
            if (cs->hyphen) {
                const long h = cs->hyphen - text;
                const long end = cur - text;
                for (MATCHINFO* m : ex) {
                    // With the hyphen at offset 4 and the end at 10, a kHyphenEnds match is off
                    // position for pos 6, a kHyphenLast or kHyphenDash match for pos 2.
                    uint32_t mode = m->flags & kHyphenModes;
                    if ((mode == kHyphenEnds && h < pos && pos < end) ||
                        ((mode == kHyphenLast || mode == kHyphenDash) && pos < h))
                        AddFlags(m, kOffPosition);
                }
            }
        }
        previous_covered = covered;

        if (punctuation && ex.Count() == 0) break;
        // Moved only after the punctuation test, so numbered headwords cannot carry the search
        // past punctuation, yet count as exact matches from here on.
        MoveToFront(numbered, ex);

        if (ex.Count() == 0) {
            // Once the count runs, four steps in a row without an exact match are tolerated and
            // the fifth ends the search.
            if (misses != -1 && ++misses > 4) break;
            bool replaced = false;
            if (pr.Count() == 0) {
                if (misses == -1) break;  // nothing was ever found
            } else {
                bool placeholders = true;
                for (const MATCHINFO* m : pr) placeholders = placeholders && IsPlaceholderOnly(m->flags);
                if (placeholders) {
                    // Matches made by placeholder rules alone do not replace the base; they are
                    // tried ahead of it.
                    MoveToFront(pr, *base);
                } else {
                    pr.MergeBetter(*base);
                    base = &pr;
                    base_pair = pair;
                    replaced = true;
                }
                // A step with mere beginnings of headwords starts the count as well.
                if (misses == -1) misses = 0;
            }
            if (had_phrase && covered)
                for (MATCHINFO* m : *base) AddFlags(m, kFromContext);
            if (replaced) RemoveNeighbourTwins(*base);
            continue;
        }

        result = static_cast<int>(cur - text);
        // `out` gets copies, because the originals go on serving as the base and are cleared in a
        // later step.
        if (out)
            for (const MATCHINFO* m : ex) out->Add(CopyOf(m), true);
        ex.MergeBetter(*base);
        base = &ex;
        base_pair = pair;
        while (plain.Count() > 0) {
            Sv first = plain[0]->word.view();
            // A word in both lists would enter the base twice, so its prefix entry goes. Counting
            // down keeps the indices still to be visited valid through deletions.
            for (int j = pr.Count() - 1; j >= 0; --j)
                if (pr[j]->word.view() == first) pr.Delete(j);
            AppendMatch(*base, plain.Unlink(0));
        }
        MoveToFront(pr, *base);
        misses = 0;
        RemoveNeighbourTwins(*base);
    }
    // After a failed lookup the matches already copied to `out` remain there.
    return last_rule == -1 ? -1 : result;
}

bool TLangProcStd::SplitBigrams(const char16_t* text, tnstrW_vec& list) {
    if (!text || !*text) return false;
    size_t n = __tnstrW::StrLen(text);
    if (n == 1) {
        list.Add(text);
        return true;
    }
    // The pairs overlap: "abcd" gives "ab", "bc" and "cd".
    for (size_t i = 0; i + 1 < n; ++i) list.Add(std::u16string(text + i, 2).c_str());
    return true;
}

TLangProcStd::TLangProcStd() : web_(std::make_unique<TSearchLongestWordExt>(this)) {}

TLangProcStd::~TLangProcStd() = default;

bool TLangProcStd::IsBusy() { return web_->IsBusy(); }

int TLangProcStd::StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                                 uint32_t* thread_id, TWebSearchCallback callback, void* data,
                                 TWebSearchCounter** counter) {
    return web_->StartWebSearch(group, request, matches, thread_id, callback, data, counter);
}

int TLangProcStd::WebSearchCommand(int command, intptr_t arg) {
    // Command 3 cancels the search whose id is in `arg`, narrowed to the 32 bits of a thread id;
    // other commands do nothing, and the answer is 0 either way.
    if (command == 3) web_->Cancel(static_cast<uint32_t>(arg));
    return 0;
}
