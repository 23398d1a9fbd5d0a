/*
 * Looks up the longest headwords in Czech, Russian or Ukrainian text, undoing inflection by trying
 * combinations of grammar rules. SearchLongest gives Chinese and Japanese text to CjkLongestMatch
 * and the rest to WordSearch, which runs Walk over the text, over the text as one key and over the
 * text with context words in front, then sorts with Rank. Walk takes one word per round, joins it
 * to the phrases found so far and has RunCombinations call CompareStd for the permitted rules.
 * TSlavicSearch carries flags, current word and result lists between them. A dictionary error
 * travels up as -1; SearchLongest turns it into 0, SearchCandidates passes it on.
 */
#include "langproc/langproc_slavic.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "foundation/dic_access_lock.h"
#include "langproc/cjk_search.h"
#include "langproc/compare_struct.h"
#include "foundation/path_utils.h"
#include "langproc/irreg_dic.h"
#include "langproc/langproc_group.h"
#include "langproc/langproc_std_rules.h"
#include "langproc/lp_app.h"
#include "langproc/match_info.h"
#include "langproc/web_search_ext.h"
#include "langproc/word_char.h"
#include "settings/qn_profile.h"

using namespace slavic_rule;

namespace {

// Rule lists of the combinations: every candidate is tried with one entry
// of each list (lists A, D and E of the design hold only 0).
constexpr uint32_t kListB[] = {0x2000040, 0x2000000, 0x1000000, 0};
constexpr uint32_t kListC[] = {0x4000040, 0x6000040, 0x800000, 0x1000, 0};
constexpr uint32_t kListCUk[] = {0x4000040, 0x6000040, 0x800000, 0x1000, 0x8000, 0};
constexpr uint32_t kListF[] = {0x600000, 0x80000, 0x100000, 0x200000, 0x400000, 0x40, 0x10000, 0};
constexpr uint32_t kListG[] = {0x40000, 0};

// An entry with several bits needs all of them: 0x600000 is tried only when both 0x200000 and
// 0x400000 are permitted. Entry 0 passes for any rules, so the combination without a rule of that
// list is tried as well.
bool Permitted(uint32_t entry, uint32_t permitted) { return (entry & permitted) == entry; }

// Of two neighbours with the same word the one with fewer rule bits goes
// (the first of the two on a tie).
void RemoveNeighbourDuplicates(MatchArray& list) {
    // i stays after a deletion, so a run of equal words shrinks to one; equal words that are not
    // neighbours both stay. With flags 0x40 (one bit) followed by 0x600000 (two bits), the 0x40
    // entry goes.
    for (int i = 0; i + 1 < list.Count();) {
        MATCHINFO* a = list[i];
        MATCHINFO* b = list[i + 1];
        if (a->word.view() != b->word.view()) {
            ++i;
            continue;
        }
        list.Delete(std::popcount(b->flags) > std::popcount(a->flags) || std::popcount(b->flags) ==
                                                                              std::popcount(a->flags)
                        ? i
                        : i + 1);
    }
}

}  // namespace

// Counts a running search so that IsBusy tells the truth while it runs.
class TLangProcSlavic::BusyScope {
public:
    explicit BusyScope(std::atomic<int>& count) : count_(count) { ++count_; }
    ~BusyScope() { --count_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int>& count_;
};

TLangProcSlavic::TLangProcSlavic(Language language)
    : web_(std::make_unique<TSearchLongestWordExt>(this)), language_(language), rules_(language != Language::kCzech) {
    SetIrregularByWord(true);
}

TLangProcSlavic::~TLangProcSlavic() = default;

const char16_t* TLangProcSlavic::GetLocaleName() {
    switch (language_) {
    case Language::kCzech: return u"cs-CZ";
    case Language::kRussian: return u"ru-RU";
    case Language::kUkrainian: return u"uk-UA";
    }
    return u"";
}

const char16_t* TLangProcSlavic::RuleFileName() const {
    switch (language_) {
    case Language::kCzech: return u"Czech.lct";
    case Language::kRussian: return u"Russian.lct";
    case Language::kUkrainian: return u"Ukrainian.lct";
    }
    return u"";
}

// Rule bits that WordSearch adds to the caller's flags; they decide which list entries
// RunCombinations tries. The Czech and Russian masks contain 0x10000 from kListF, for example, and
// the Ukrainian one does not.
uint32_t TLangProcSlavic::LanguageMask() const {
    switch (language_) {
    case Language::kCzech: return 0x7F91000;
    case Language::kRussian: return 0x7FB1000;
    case Language::kUkrainian: return 0x7FA1000;
    }
    return 0;
}

bool TLangProcSlavic::LoadRules(const char16_t* path) { return rules_.Load(path); }

bool TLangProcSlavic::Open() {
    __tnstrW folder = LangProcFolder();
    // The result is not tested: the main table alone decides the answer of Open.
    rules_.Load(CombinePath(folder.c_str(), RuleFileName()).c_str());
    SetSearchTablePath(CombinePath(folder.c_str(), u"SrchPat.ctt").c_str());
    const char16_t* table = language_ == Language::kCzech     ? u"DefLangProc.ctt"
                            : language_ == Language::kRussian ? u"Russian.ctt"
                                                              : u"Ukrainian.ctt";
    return LoadMainTable(CombinePath(folder.c_str(), table).c_str());
}

bool TLangProcSlavic::IsBusy() { return running_.load() > 0 || web_->IsBusy(); }

int TLangProcSlavic::StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                                    uint32_t* thread_id, TWebSearchCallback callback, void* data,
                                    TWebSearchCounter** counter) {
    return web_->StartWebSearch(group, request, matches, thread_id, callback, data, counter);
}

int TLangProcSlavic::WebSearchCommand(int command, intptr_t arg) {
    if (command == 3) web_->Cancel(static_cast<uint32_t>(arg));
    return 0;
}

bool TLangProcSlavic::SplitBigrams(const char16_t* text, tnstrW_vec& list) {
    if (!text || !*text) return false;
    size_t n = __tnstrW::StrLen(text);
    if (n == 1) {
        list.Add(text);
        return true;
    }
    // Overlapping pairs, so n units give n - 1 of them: "abcd" gives "ab", "bc", "cd".
    for (size_t i = 0; i + 1 < n; ++i) {
        char16_t pair[3] = {text[i], text[i + 1], 0};
        list.Add(pair);
    }
    return true;
}

bool TLangProcSlavic::OpenIrregularForms() {
    if (TLangProcProfile* profile = LangProcAppProfile()) {
        AddProfileFormFiles(profile, [this, profile] {
            for (const __tnstrW& path : {profile->GetIrregDicPath(false), profile->GetIrregDicPath2(false)})
                if (!path.IsEmpty()) AddIrregularFile(LangProcShippedFile(path).c_str());
            bool word_list = false;
            if (language_ != Language::kUkrainian) {
                __tnstrW list = profile->GetCzechWordListPath(false);
                if (!list.IsEmpty()) {
                    AddUserFormFile(list.c_str());
                    word_list = true;
                }
            }
            profile_word_list_ = word_list;
        });
        if (profile_word_list_) UserForms().Open();
    }
    // With no form file registered the answer is false and the base class is not asked to open
    // anything.
    return IrregularForms().FileCount() > 0 && TLangProc::OpenIrregularForms();
}

// Reads a setting stored in the group as the irregular form of "alt2": a number other than 0 turns
// alt2_ on, which makes WordSearch permit kVowelDrop and kVowelInsert. A missing or empty entry
// leaves alt2_ as it was.
void TLangProcSlavic::ReadAlt2(TLangProcGroup* group) {
    __tnstrW form;
    bool found;
    {
        DicAccessLock lock;
        group->OpenIrregularForms();
        found = group->LookupIrregular(u"alt2", form);
    }
    if (!found || form.IsEmpty()) return;
    // A decimal number; anything that does not start with digits reads as 0.
    long long value = 0;
    // The limit keeps value from overflowing on a long run of digits. "12x" reads as 12, "x1" as
    // 0.
    for (const char16_t* p = form.c_str(); *p >= u'0' && *p <= u'9' && value < 1000000000; ++p)
        value = value * 10 + (*p - u'0');
    alt2_ = value != 0;
}

int TLangProcSlavic::SearchLongest(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
                                   uint32_t flags, MatchArray* matches) {
    if (!group || !text || !matches) return 0;
    BusyScope busy(running_);
    size_t len = __tnstrW::StrLen(text);
    if (pos < 0 || static_cast<size_t>(pos) > len) return 0;
    // Chinese and Japanese text: character by character, every numbered
    // headword kept.
    if (text[0] > 0x1FFF || (pos != 0 && text[pos] > 0x1FFF)) {
        int r = CjkLongestMatch(this, group, text, pos, flags, *matches, false);
        return r < 0 ? 0 : r;
    }
    int best = WordSearch(group, text, context, pos, flags, matches);
    return best < 0 ? 0 : best;
}

int TLangProcSlavic::SearchCandidates(COMPARE_STRUCT* cs, const char16_t* text, int pos, char16_t* phrase,
                                      MatchArray* out) {
    if (!cs || !cs->group || !text) return -1;
    BusyScope busy(running_);
    TSlavicSearch state;
    state.group = cs->group;
    // The caller's rule flags are used as they are: LanguageMask and alt2_ come in only through
    // WordSearch, and the matches are not ranked here.
    state.rules = cs->flags;
    state.whole_text = cs->whole_text;
    state.numbered = cs->numbered;
    // The cache is moved into the search and moved back afterwards, so that a later call with the
    // same cs can go on using it.
    state.cache = std::move(cs->cache);
    std::u16string b(phrase ? phrase : u"");
    int answer = Walk(state, text, pos, b, out);
    cs->cache = std::move(state.cache);
    return answer;
}

int TLangProcSlavic::WordSearch(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
                                uint32_t flags, MatchArray* matches) {
    TSlavicSearch cs;
    cs.group = group;
    cs.rules = flags | LanguageMask();
    // alt2_ alone decides these two bits, whatever the caller's flags say.
    if (alt2_) cs.rules |= kVowelDrop | kVowelInsert;
    else cs.rules &= ~(kVowelDrop | kVowelInsert);
    cs.whole_text = (flags & kWholeText) != 0;
    cs.numbered = (flags & kNumbered) != 0;

    std::u16string phrase;
    int best = Walk(cs, text, pos, phrase, matches);
    if (best < 0) return 0;
    bool failed = false;

    // Second pass: the text as one key, without one trailing blank or control unit, unless the
    // first pass has found that key already. The rules are cut down to kWholeText for it and put
    // back afterwards, because the context passes use the same cs.
    if (!(flags & kWholeText)) {
        std::u16string copy(text);
        if (!copy.empty() && copy.back() <= u' ') copy.pop_back();
        __tnstrW key = MakeKey(copy.c_str());
        if (matches->IndexOf(key.c_str()) < 0 && !copy.empty()) {
            uint32_t saved = cs.rules;
            cs.whole_text = true;
            cs.rules = kWholeText;
            phrase.clear();
            int r = Walk(cs, copy.c_str(), 0, phrase, matches);
            if (r < 0) failed = true;
            else best = std::max(best, r);
            cs.whole_text = (flags & kWholeText) != 0;
            cs.rules = saved;
        }
    }

    if (context && !failed) {
        // Each round has one context word fewer in front. With "one two three", text at "three"
        // and context at "one", the phrases are "one two " and then "two "; the loop ends when
        // context reaches text.
        while (context < text) {
            // The phrase from the context start up to the text: words as they
            // stand, each run of other characters one space.
            std::u16string b;
            const char16_t* next = nullptr;
            bool gap = false;
            for (const char16_t* p = context; p < text; ++p) {
                if (IsWordChar(*p)) {
                    if (gap && !b.empty()) b.push_back(u' ');
                    gap = false;
                    b.push_back(*p);
                } else {
                    if (!gap && !next) next = p;
                    gap = true;
                }
            }
            if (next) {
                while (next < text && !IsWordChar(*next)) ++next;
            } else {
                next = text;
            }
            if (gap && !b.empty()) b.push_back(u' ');
            MatchArray fresh;
            int r = Walk(cs, text, pos, b, &fresh);
            if (r < 0) {
                failed = true;
                break;
            }
            best = std::max(best, r);
            matches->InsertByFlags(fresh);
            context = next;
        }
    }
    Rank(*matches);
    // After an error the answer is 0, though matches found before it stay in the list, ranked.
    return failed ? 0 : best;
}

// Extends the phrases in base by one word per round and answers the units from text to the end of
// the last exact match, or -1 on an error. If "hot" and then "hot dog" match in "hot dog stand",
// result goes from 3 to 7 and stays there when "stand" adds nothing.
int TLangProcSlavic::Walk(TSlavicSearch& cs, const char16_t* text, int pos, std::u16string& b, MatchArray* out) {
    MatchArray exact[2], prefix[2], numbered, base0;
    base0.Add(new MATCHINFO(u"", 0, 0));
    MatchArray* base = &base0;
    int base_pair = -1;

    ReadAlt2(cs.group);

    const char16_t* anchor = text + pos;
    const char16_t* p = text;
    cs.step = 0;
    cs.furthest = text;
    bool has_phrase = !b.empty();
    bool covers = false, punctuation = false;
    // -1 until something is found, afterwards the rounds passed without a new exact match.
    int misses = -1;
    int answer = 0;
    int result = 0;
    // b is rewritten for each base entry, so the caller's phrase is kept here for entries with an
    // empty word.
    std::u16string caller_phrase = b;

    while (answer != -1 && *p) {
        if (!cs.whole_text) {
            while (*p && !IsWordChar(*p)) {
                if (*p == u'.' || *p == u',' || *p == u'"' || *p == u'(' || *p == u')') punctuation = true;
                ++p;
            }
            if (!*p) break;
        }
        cs.word = p;
        MatchArray plain;
        // base may point into one pair of lists, so the round fills the other: base_pair 0 gives k
        // 1, while -1 and 1 give 0. Using the same pair would free the phrases being extended.
        int k = base_pair == 0 ? 1 : 0;
        exact[k].FreeAll();
        prefix[k].FreeAll();
        numbered.FreeAll();
        cs.exact = &exact[k];
        cs.prefix = &prefix[k];
        cs.plain = &plain;
        cs.numbered_list = &numbered;
        ++cs.step;
        cs.furthest = p;

        for (int i = 0; i < base->Count(); ++i) {
            MATCHINFO* m = (*base)[i];
            cs.current_flags = m->flags;
            // Stepped-over entries are passed over once the step count is five or more above their
            // word count, for example at step 7 with 2 words.
            if ((m->flags & kSteppedOver) && cs.step - m->words >= 5) continue;
            if (has_phrase && covers) cs.current_flags &= ~kBeforeWord;
            if (has_phrase && cs.word != text && !covers) cs.current_flags |= kBeforeWord;
            if (!m->word.IsEmpty()) {
                b = LpDisplayWord(m->word.c_str());
                if (cs.numbered) {
                    size_t cut = 0;
                    while (cut < b.size() && (IsWordChar(b[cut]) || b[cut] == u'~' || b[cut] == u' ')) ++cut;
                    b.resize(cut);
                }
            } else {
                b = caller_phrase;
            }
            // After the first round an empty phrase would start a new match in the middle of the
            // text.
            if (b.empty() && cs.step >= 2) {
                if (cs.whole_text) break;
                continue;
            }
            if (!b.empty() && b.back() != u' ') b.push_back(u' ');
            cs.phrase = b;
            cs.phrase_words = m->words;
            answer = RunCombinations(cs);
            if (answer == -1) break;
            // A positive answer means that kFirstExact is set and satisfied: the walk ends with
            // this one match, which Unlink takes out of the local list for out.
            if (answer > 0) {
                result = static_cast<int>(cs.furthest - text);
                if (out && cs.exact->Count() > 0) out->Add(cs.exact->Unlink(0));
                return result;
            }
            if (cs.whole_text) break;
        }
        if (answer == -1) break;
        // p moves on by at least one unit even when the comparison took in nothing, so the loop
        // cannot stall. With whole_text the rest of the text counts as the word.
        const char16_t* walked = std::max(cs.furthest, p + 1);
        if (cs.whole_text) walked = cs.furthest > p ? cs.furthest : p + __tnstrW::StrLen(p);
        p = walked;

        // True in the round whose word contains the unit at pos.
        covers = cs.word <= anchor && p > anchor;
        if (covers) {
            for (MatchArray* list : {cs.prefix, cs.exact})
                for (MATCHINFO* m : *list)
                    if (m->flags & (0x10 | 0x20 | 0x100 | 0x400)) m->flags |= kSteppedOver;
        }
        // Once punctuation has been crossed, the next round without an exact match ends the walk.
        // Numbered matches do not prevent this, since they join the exact list only below.
        if (punctuation && cs.exact->Count() == 0) break;
        if (numbered.Count() > 0) {
            for (int i = numbered.Count() - 1; i >= 0; --i) cs.exact->Insert(0, numbered.Unlink(i));
            misses = 0;
        }
        if (cs.exact->Count() == 0) {
            // Four rounds without an exact match are bridged and the fifth ends the walk; a prefix
            // match does not reset the count. If the first round finds neither an exact nor a
            // prefix match, the walk ends at once.
            if (misses != -1 && ++misses > 4) break;
            if (cs.prefix->Count() > 0) {
                cs.prefix->MergeBetter(*base);
                base = cs.prefix;
                base_pair = k;
                if (misses == -1) misses = 0;
            } else if (misses == -1) {
                break;
            }
            if (has_phrase && covers)
                for (MATCHINFO* m : *base) m->flags |= kBeforeWord;
            if (cs.whole_text) break;
            continue;
        }
        result = static_cast<int>(p - text);
        if (out) {
            for (MATCHINFO* m : *cs.exact) {
                // out gets objects of its own, because the originals go on as the base of longer
                // phrases.
                auto* copy = new MATCHINFO;
                copy->TakeFrom(*m);
                out->Add(copy, true);
            }
        }
        cs.exact->MergeBetter(*base);
        base = cs.exact;
        base_pair = k;
        // A word in plain replaces the prefix entries with the same word; the inner loop runs
        // backwards so that Delete does not shift entries still to be tested. Then plain goes to
        // the end of base and the remaining prefix entries to its front, in their order.
        for (int i = 0; i < plain.Count(); ++i) {
            for (int j = cs.prefix->Count() - 1; j >= 0; --j)
                if ((*cs.prefix)[j]->word.view() == plain[i]->word.view()) cs.prefix->Delete(j);
        }
        while (plain.Count() > 0) base->Add(plain.Unlink(0));
        while (cs.prefix->Count() > 0) base->Insert(0, cs.prefix->Unlink(cs.prefix->Count() - 1));
        misses = 0;
        RemoveNeighbourDuplicates(*base);
        if (cs.whole_text) break;
    }
    return answer == -1 ? -1 : result;
}

// Tries the phrase plus the current word with one entry of each list and, for entries that need a
// rule table, with each index into it. Answers -1 on a dictionary error, 1 when kFirstExact is set
// and an exact match has turned up, else 0.
int TLangProcSlavic::RunCombinations(TSlavicSearch& cs) {
    if (cs.rules & kPhrase) {
        if (!CompareStd(cs, kPhrase, 0, nullptr)) return -1;
    }
    const bool uk = language_ == Language::kUkrainian;
    const uint32_t* list_c = uk ? kListCUk : kListC;
    const size_t list_c_size = uk ? std::size(kListCUk) : std::size(kListC);
    const size_t levels = std::min(rules_.levels.size(), TLctRules::kMaxLevels);
    const size_t appends = std::min(rules_.append_words.size(), TLctRules::kMaxAppendWords);
    const size_t prefixes = std::min(rules_.prefixes.size(), TLctRules::kMaxPrefixes);
    const size_t maps = std::min(rules_.consonant_maps.size(), TLctRules::kMaxConsonantMaps);
    const size_t vowels = std::min(rules_.insert_vowels.size(), TLctRules::kMaxInsertVowels);
    const bool hyphens = (cs.rules & kHyphenAll) != 0;

    for (uint32_t b : kListB) {
        if (!Permitted(b, cs.rules)) continue;
        for (size_t ci = 0; ci < list_c_size; ++ci) {
            uint32_t c = list_c[ci];
            if (!Permitted(c, cs.rules)) continue;
            for (uint32_t f : kListF) {
                if (!Permitted(f, cs.rules)) continue;
                for (uint32_t g : kListG) {
                    if (!Permitted(g, cs.rules)) continue;
                    uint32_t result = 0;
                    // An entry without the rule runs its loop once with index 0. An entry with the
                    // rule but an empty table runs it zero times, which leaves the entry out.
                    size_t level_n = (c & kSuffix) ? levels : 1;
                    size_t append_n = (c & kAppend) ? appends : 1;
                    size_t prefix_n = (c & kPrefix) ? prefixes : 1;
                    size_t position_n = 1;
                    if (!IsCyrillic()) {
                        if (f & kVowelChange) position_n = 16;
                    } else if (f & kVowelInsert) {
                        position_n = vowels;
                    }
                    size_t map_n = (f & kConsonant) ? maps : 1;
                    for (size_t lv = 0; lv < level_n; ++lv) {
                        for (size_t ap = 0; ap < append_n; ++ap) {
                            for (size_t px = 0; px < prefix_n; ++px) {
                                uint32_t gathered = 0;
                                for (size_t pos = 0; pos < position_n; ++pos) {
                                    for (size_t mp = 0; mp < map_n; ++mp) {
                                        uint32_t rules = b | c | f | g;
                                        uint32_t arg = SlavicArgument(static_cast<uint32_t>(lv), static_cast<uint32_t>(ap),
                                                                      static_cast<uint32_t>(px), static_cast<uint32_t>(pos),
                                                                      static_cast<uint32_t>(mp));
                                        // Here pos fills bits 24 to 27 of arg: pos 5 is occurrence
                                        // 2 with vowel set 1, which gives 0x5000000.
                                        if (!IsCyrillic()) {
                                            // Position k: occurrence k / 2, vowel set by k's lowest bit.
                                            arg = (arg & 0xF0FFFFFF) | ((pos & 1) << 24) | ((pos >> 1) & 7) << 25;
                                        }
                                        // Irregular and user forms are not combined with the rules
                                        // in these masks.
                                        if ((rules & kIrregular) && (rules & 0x1D9F000)) continue;
                                        if ((rules & kUserForm) && (rules & 0x7F8F040)) continue;
                                        if (hyphens) {
                                            // Cleared so that a hyphen noted for an earlier
                                            // combination does not count. The other four hyphen
                                            // variants are tried only when the first one has set
                                            // it.
                                            cs.last_hyphen = nullptr;
                                            if (!CompareStd(cs, rules | kHyphenAfter, arg, nullptr)) return -1;
                                            if (cs.last_hyphen) {
                                                for (uint32_t h : {kHyphenBefore, kHyphenSpace, kHyphenDrop, kHyphenDash})
                                                    if (!CompareStd(cs, rules | h, arg, nullptr)) return -1;
                                            }
                                        }
                                        if (!CompareStd(cs, rules, arg, &result)) return -1;
                                        if (!(result & kConsonant)) break;
                                    }
                                    if (!IsCyrillic() && (f & kVowelChange)) {
                                        // Positions come in pairs, one per vowel set. If neither 0
                                        // nor 1 reports kVowelChange, the other 14 are skipped;
                                        // once an even position has reported it, gathered keeps
                                        // the loop going to the end.
                                        if (!(pos & 1)) {
                                            gathered |= result;
                                        } else if (!((result | gathered) & kVowelChange)) {
                                            break;
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                if ((cs.rules & kFirstExact) && cs.exact->Count() > 0) return 1;
            }
        }
    }
    return 0;
}

// Sorts in ascending order, so the best match ends up last. A headword earns 64 per displayed
// word, adjusted by its flags: one word without rules scores 64 + 31 = 95, a user form 96, and a
// word changed by a single grammar rule 64 - (4 + 16) = 44.
void TLangProcSlavic::Rank(MatchArray& matches) {
    for (int i = 0; i < matches.Count(); ++i) {
        MATCHINFO* m = matches[i];
        const char16_t* display = LpDisplayWord(m->word.c_str());
        int n = CountDisplayWords(display);
        int score = 64 * n;
        bool more_words = m->words > n;
        // Text words beyond those of the headword cost one point apiece: three for a two-word
        // headword give 128 - 1.
        if (more_words) score -= m->words - n;
        uint32_t f = m->flags & ~kPrefix;
        // The order of the tests matters: a user form that also has kBeforeWord loses 65 instead
        // of gaining 32, so a single word drops to -1. kBeforeWord by itself changes nothing.
        if (f == 0) score += 31;
        else if (f == kBeforeWord) {
        } else if (f & (kBeforeWord | kHyphenBefore | kHyphenAfter)) score -= 65;
        else if (f & kUserForm) score += 32;
        else if (f & ~(kSentenceMark | kIrregular | kHyphenSpace | kHyphenDrop)) {
            score -= 4 * std::popcount(f) + 16;
            if ((f & kPhrase) && !more_words) score -= 32;
        } else {
            score -= 1;
        }
        // The index in the low 16 bits keeps equal scores in their order.
        m->score = static_cast<int32_t>(static_cast<int64_t>(score) * 65536 + (i & 0xFFFF));
    }
    std::stable_sort(matches.begin(), matches.end(), [](const MATCHINFO* a, const MATCHINFO* b) {
        if (a->score != b->score) return a->score < b->score;
        return a->word.view() < b->word.view();
    });
}
