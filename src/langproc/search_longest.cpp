// The standard processor's longest-match search: the longest headword of a
// group that the text spells at a position - word by word for spaced
// scripts (with the words before the text tried as phrase beginnings, the
// whole text tried as one headword, and optionally each stop word put in
// front), character by character for Chinese and Japanese text.
#include <string>
#include <string_view>

#include "foundation/dic_access_lock.h"
#include "langproc/cjk_search.h"
#include "langproc/compare_struct.h"
#include "langproc/langproc_group.h"
#include "langproc/langproc_std.h"
#include "langproc/langproc_std_rules.h"
#include "langproc/match_info.h"
#include "langproc/word_char.h"

using namespace lprule;

namespace {

using Sv = std::u16string_view;

// The flags of the base forms of a single word before the text: the
// suffix rules and the irregular forms.
constexpr uint32_t kBaseFormFlags = kSuffix1 | kSuffix2 | kSuffix3 | kIrregular;

// The text from `start` up to `end` as a phrase: word characters copied,
// each run of other characters one space, no space at either end. *second
// is set to where the second word begins in the text (`end` when there is
// none); answers the words of the phrase.
int BuildPhrase(const char16_t* start, const char16_t* end, std::u16string& phrase, const char16_t** second) {
    phrase.clear();
    *second = end;
    int words = 0;
    bool in_word = false;
    for (const char16_t* p = start; p < end; ++p) {
        if (IsWordChar(*p)) {
            if (!in_word) {
                if (words > 0) phrase.push_back(u' ');
                if (words == 1) *second = p;
                ++words;
                in_word = true;
            }
            phrase.push_back(*p);
        } else {
            in_word = false;
        }
    }
    return words;
}

int WordSearch(TLangProcStd* proc, TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
               uint32_t flags, MatchArray& matches) {
    const size_t length = __tnstrW::StrLen(text);
    COMPARE_STRUCT cs(flags, group);
    cs.AllocCandidate(length);
    int best = proc->SearchCandidates(&cs, text, pos, cs.candidate, &matches);
    if (best == -1) return -1;

    int whole_answer = 0;
    if (!(flags & kWholeText)) {
        // The whole text as one headword (a selected name with inner
        // punctuation, say), unless a word step found exactly that.
        std::u16string copy(text, length);
        if (!copy.empty() && copy.back() <= 0x20) copy.pop_back();
        __tnstrW key = proc->MakeKey(copy.c_str());
        if (matches.IndexOf(key.c_str()) < 0) {
            cs.whole_text = true;
            cs.flags = kWholeText;
            cs.candidate[0] = 0;
            whole_answer = proc->SearchCandidates(&cs, copy.c_str(), pos, cs.candidate, &matches);
            if (whole_answer > best) best = whole_answer;
            cs.whole_text = false;
            cs.flags = flags;
        }
    }

    int context_answer = 0;
    if (context && context < text) {
        const char16_t* start = context;
        for (;;) {
            std::u16string phrase;
            const char16_t* second = text;
            int words = BuildPhrase(start, text, phrase, &second);
            if (words == 0) break;
            MatchArray forms;
            if (words == 1) {
                COMPARE_STRUCT base_cs(kBaseFormFlags, group);
                base_cs.AllocCandidate(phrase.size());
                proc->SearchCandidates(&base_cs, phrase.c_str(), 0, base_cs.candidate, &forms);
                bool itself = false;
                for (const MATCHINFO* m : forms) itself = itself || Sv(LpDisplayWord(m->word.c_str())) == phrase;
                if (!itself) forms.Add(new MATCHINFO(phrase.c_str(), 0, 1));
            } else {
                forms.Add(new MATCHINFO(phrase.c_str(), 0, words));
            }
            for (const MATCHINFO* form : forms) {
                Sv display(LpDisplayWord(form->word.c_str()));
                if (display.size() > COMPARE_STRUCT::kMaxCandidate) continue;
                display.copy(cs.candidate, display.size());
                cs.candidate[display.size()] = 0;
                MatchArray fresh;
                context_answer = proc->SearchCandidates(&cs, text, pos, cs.candidate, &fresh);
                if (context_answer == -1) break;
                if (context_answer > best) best = context_answer;
                if (form->flags)
                    for (MATCHINFO* m : fresh) {
                        m->flags |= form->flags;
                        m->score = 0;
                    }
                matches.MergeSame(fresh);
                matches.InsertByFlags(fresh);
            }
            if (words == 1) break;
            start = second;
        }
    }
    matches.Sort();
    return whole_answer == -1 || context_answer == -1 ? -1 : best;
}

}  // namespace

int CjkLongestMatch(TLangProc* proc, TLangProcGroup* group, const char16_t* text, int pos, uint32_t flags,
                    MatchArray& matches, bool filter_numbered) {
    int best = 0;
    bool error = false;
    std::u16string candidate;
    for (int i = 0;;) {
        candidate.clear();
        for (const char16_t* p = text + i; *p && IsWordChar(*p); ++p) {
            candidate.push_back(*p);
            const int n = static_cast<int>(candidate.size());
            if (candidate.size() > COMPARE_STRUCT::kMaxCandidate) break;
            int state;
            {
                DicAccessLock lock;
                state = group->CheckPrefix(candidate.c_str());
            }
            if (state == -1) {
                error = true;
                break;
            }
            // No headword begins with the candidate, so none with a longer one.
            if (state == 0) break;
            const bool covers = n > pos - i;
            if (state == 1 || state == 2) {
                if (!(flags & kNumbered)) continue;
                tnstrW_vec words;
                bool any;
                {
                    DicAccessLock lock;
                    any = group->CollectHashWords(candidate.c_str(), words);
                }
                if (!any || !covers || n <= best) continue;
                best = n;
                for (int k = 0; k < words.Count(); ++k) {
                    if (filter_numbered && !PassesNumberedFilter(words.Text(k), candidate.size())) continue;
                    auto* m = new MATCHINFO(words.Text(k), 0, n);
                    m->start = i;
                    matches.Add(m, true);
                }
            } else if (state == 3) {
                __tnstrW key = proc->Normalize(candidate.c_str());
                tnstrW_vec words;
                {
                    DicAccessLock lock;
                    group->CollectWords(key.c_str(), words);
                }
                bool found = false;
                for (int k = 0; k < words.Count() && !found; ++k) found = Sv(LpDisplayWord(words.Text(k))) == candidate;
                if (!found || !covers || n <= best) continue;
                best = n;
                auto* m = new MATCHINFO(candidate.c_str(), 0, n);
                m->start = i;
                matches.Add(m, true);
            }
        }
        if (best > pos - i) break;
        if (++i > pos) break;
        best = 0;
    }
    return error ? -1 : best;
}

int TLangProcStd::SearchLongest(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
                                uint32_t flags, MatchArray* matches) {
    if (!group || !text || !matches) return -1;
    const size_t length = __tnstrW::StrLen(text);
    if (pos < 0 || static_cast<size_t>(pos) > length) return 0;
    if (text[0] > 0x1FFF || (pos != 0 && text[pos] > 0x1FFF)) {
        int r = CjkLongestMatch(this, group, text, pos, flags, *matches, true);
        return r < 0 ? 0 : r;
    }
    int best = WordSearch(this, group, text, context, pos, flags, *matches);
    if (best == -1) return 0;
    if (flags & kStopWordRepeat) {
        TLangProc* lp = group->GetLangProc();
        Sv stop_words(lp ? lp->GetStopWords() : GetStopWords());
        while (!stop_words.empty()) {
            size_t cut = stop_words.find(u';');
            Sv w = stop_words.substr(0, cut);
            stop_words = cut == Sv::npos ? Sv() : stop_words.substr(cut + 1);
            if (w.empty()) continue;
            std::u16string repeated(w);
            repeated.push_back(u' ');
            repeated.append(text, length);
            int r = WordSearch(this, group, repeated.c_str(), nullptr, pos + static_cast<int>(w.size()) + 1, flags,
                               *matches);
            if (r == -1) best = -1;
        }
    }
    return best;
}
