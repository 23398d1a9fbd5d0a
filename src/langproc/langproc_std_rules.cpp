/*
 * Turns the word at a text position into candidate headwords and confirms them in the dictionary
 * group. TryRules walks nested tables of rule bits and hands each permitted combination to
 * CompareStd, which copies the word behind the phrase in the candidate buffer, applies the
 * requested rules and drops the candidate unless all of them took effect. LookUp then asks the
 * group, or the answer cache, and files the candidate in the match lists. All of this shares one
 * COMPARE_STRUCT, whose buffer is reused between combinations, so temporary cuts in the phrase
 * must be undone. A second part gathers German separable prefixes from a text.
 */
#include "langproc/langproc_std_rules.h"

#include <cstring>
#include <string_view>
#include <tuple>

#include "foundation/debug_monitor.h"
#include "foundation/dic_access_lock.h"
#include "foundation/text_utils.h"
#include "langproc/compare_struct.h"
#include "langproc/langproc_group.h"
#include "langproc/langproc_std.h"
#include "langproc/match_info.h"

using namespace lprule;

namespace {

using Sv = std::u16string_view;

const char16_t* const kDeterminers[] = {u"a",   u"an",      u"the",       u"one", u"one's", u"someone", u"someone's",
                                        u"his", u"her",     u"him",       u"their", u"them", u"very"};

// Stored without umlauts; words of the text are folded before the test.
const char16_t* const kSeparablePrefixes[] = {
    u"zuruck", u"zu",  u"wieder", u"wider", u"weiter", u"weg",    u"vor",  u"voll", u"unter", u"um",
    u"uber",   u"teil", u"spazieren", u"nach", u"mit",  u"los",    u"hinter", u"hin", u"her",  u"fort",
    u"fern",   u"ein", u"durch",  u"dar",   u"bei",    u"aus",    u"auf",  u"an",   u"ab"};

// Rule-combination tables, outermost first; each is tried in this order.
constexpr uint32_t kTableA[] = {kGermanZu, 0};
// The first entry needs both rules at once: "gemacht" loses "ge", then its "t" becomes "en",
// giving "machen".
constexpr uint32_t kTableB[] = {kGermanGe | kGermanEnding1, kGermanEnding2, kGermanEnding1, kGermanGe, 0};
// The closing 0 in these tables stands for no rule of that group, so the unreduced word comes
// after its reductions.
constexpr uint32_t kTableC[] = {kSuffix3, kSuffix2, kSuffix1, kApostropheEnds, 0};
constexpr uint32_t kTableD[] = {kBritish, 0};
constexpr uint32_t kTableE[] = {kIrregular | kDeterminer, kIrregular | kUnderscoreMark, kIrregular | kTildeMark,
                                kIrregular, kUnderscoreMark, kTildeMark, kDeterminer, 0};
constexpr uint32_t kTableF[] = {kSentencePunct, 0};
// Tried after a kHyphenLast pass, and only if that pass met a hyphen.
constexpr uint32_t kHyphenRetries[] = {kHyphenEnds, kHyphenEnds | kHyphenLast, kHyphenSpace, kHyphenJoin,
                                       kHyphenDash};

// Irregular forms never meet suffix, spelling or German ending rules.
constexpr uint32_t kNotWithIrregular = 0x700F000 | kBritish;

// Folds one unit to one unit, so a folded word keeps its length.
char16_t FoldUmlaut(char16_t c) {
    switch (c) {
        case 0xE4: return u'a';
        case 0xF6: return u'o';
        case 0xFC: return u'u';
        case 0xC4: return u'A';
        case 0xD6: return u'O';
        case 0xDC: return u'U';
        default: return c;
    }
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The word being formed in the candidate buffer: [w, w + n), with writes
// bounded by `limit` (one unit before the buffer's end, for the NUL).
class Word {
public:
    Word(char16_t* w, char16_t* limit) : w_(w), n_(__tnstrW::StrLen(w)), limit_(limit) {}
    size_t Length() const { return n_; }
    Sv View() const { return Sv(w_, n_); }
    bool EndsWith(Sv s) const { return View().ends_with(s); }
    bool StartsWith(Sv s) const { return View().starts_with(s); }
    char16_t At(size_t i) const { return w_[i]; }
    // Removes `count` units at `at`.
    void Erase(size_t at, size_t count) {
        // The extra unit in the count carries the NUL along with the tail.
        std::memmove(w_ + at, w_ + at + count, (n_ - at - count + 1) * sizeof(char16_t));
        n_ -= count;
    }
    // Replaces the last `count` units by `with`; false when it does not fit.
    bool ReplaceEnd(size_t count, Sv with) {
        // The end may equal `limit`, because that unit is reserved for the NUL. A refused
        // replacement leaves the word unchanged.
        if (w_ + n_ - count + with.size() > limit_) return false;
        std::memcpy(w_ + n_ - count, with.data(), with.size() * sizeof(char16_t));
        n_ = n_ - count + with.size();
        w_[n_] = 0;
        return true;
    }
    bool ReplaceAll(Sv with) { return ReplaceEnd(n_, with); }
    // Puts `with` in front of the word; false when it does not fit.
    bool Prepend(Sv with) {
        if (w_ + n_ + with.size() > limit_) return false;
        std::memmove(w_ + with.size(), w_, (n_ + 1) * sizeof(char16_t));
        std::memcpy(w_, with.data(), with.size() * sizeof(char16_t));
        n_ += with.size();
        return true;
    }

private:
    char16_t* w_;
    size_t n_;
    char16_t* limit_;
};

// `at` is unsigned, so callers test the word length before subtracting from it.
bool IsDoubled(const Word& w, size_t at, Sv letters) {
    return at >= 1 && w.At(at) == w.At(at - 1) && letters.find(w.At(at)) != Sv::npos;
}

// British to American spelling; false when no ending of the table applies.
bool BritishToAmerican(Word& w) {
    size_t n = w.Length();
    // The first matching ending wins and the letter lists limit which doubles shrink: "travelled"
    // becomes "traveled", "mould" becomes "mold", "colour" becomes "color". CompareStd admits only
    // words longer than four units, which keeps these subtractions in range.
    if (w.EndsWith(u"ed") && n >= 4 && IsDoubled(w, n - 3, u"lpt")) w.Erase(n - 3, 1);
    else if (w.EndsWith(u"ould")) w.Erase(n - 3, 1);
    else if (w.EndsWith(u"ce")) return w.ReplaceEnd(2, u"se");
    else if (w.EndsWith(u"tre")) return w.ReplaceEnd(3, u"ter");
    else if (w.EndsWith(u"ise")) return w.ReplaceEnd(3, u"ize");
    else if (w.EndsWith(u"ing") && n >= 5 && IsDoubled(w, n - 4, u"lpt")) w.Erase(n - 4, 1);
    else if (w.EndsWith(u"isation")) return w.ReplaceEnd(7, u"ization");
    else if (w.EndsWith(u"iser")) return w.ReplaceEnd(4, u"izer");
    else if (w.EndsWith(u"or") && n >= 4 && IsDoubled(w, n - 3, u"l")) w.Erase(n - 3, 1);
    else if (w.EndsWith(u"our")) w.Erase(n - 2, 1);
    else return false;
    return true;
}

// Takes the shortest cut for an ending, while Suffix2 takes the other reading under its own bit:
// "making" gives "mak" here and "make" there, "boxes" gives "boxe" here and "box" there. "ies"
// must be tested before "s", so that "flies" gives "fly".
bool Suffix1(Word& w) {
    size_t n = w.Length();
    if (w.EndsWith(u"ies")) return w.ReplaceEnd(3, u"y");
    if (w.EndsWith(u"s")) w.Erase(n - 1, 1);
    else if (w.EndsWith(u"ing")) w.Erase(n - 3, 3);
    else if (w.EndsWith(u"d") || w.EndsWith(u"n")) w.Erase(n - 1, 1);
    else return false;
    return true;
}

bool Suffix2(Word& w) {
    size_t n = w.Length();
    if (w.EndsWith(u"es")) {
        w.Erase(n - 2, 2);
    } else if (w.EndsWith(u"ed")) {
        if (w.EndsWith(u"ied")) return w.ReplaceEnd(3, u"y");
        // A doubled consonant goes with the ending: "stopped" gives "stop". The letter l is not in
        // this list, so "called" gives "call"; Suffix3 covers "travelled".
        if (n >= 4 && IsDoubled(w, n - 3, u"bdgmnprtz")) w.Erase(n - 3, 3);
        else w.Erase(n - 2, 2);
    } else if (w.EndsWith(u"ing")) {
        // Here l is in the list, so "travelling" gives "travel"; "calling" reaches "call" through
        // Suffix1.
        if (n >= 5 && IsDoubled(w, n - 4, u"bdfgklmnprstz")) w.Erase(n - 4, 4);
        else return w.ReplaceEnd(3, u"e");
    } else if (w.EndsWith(u"er")) {
        w.Erase(n - 2, 2);
    } else if (w.EndsWith(u"est")) {
        w.Erase(n - 3, 3);
    } else {
        return false;
    }
    return true;
}

// Removes the second consonant together with "ed": "travelled" gives "travel".
bool Suffix3(Word& w) {
    if (!w.EndsWith(u"red") && !w.EndsWith(u"led")) return false;
    w.Erase(w.Length() - 3, 3);
    return true;
}

bool GermanZu(Word& w) {
    // The search starts at index 1, so a leading "zu" stays, while "aufzumachen" becomes
    // "aufmachen". Only the first "zu" found is removed.
    size_t at = w.View().find(u"zu", 1);
    if (at == Sv::npos) return false;
    w.Erase(at, 2);
    return true;
}

bool GermanGe(Word& w) {
    if (!w.StartsWith(u"ge")) return false;
    w.Erase(0, 2);
    return true;
}

bool GermanEnding1(Word& w) {
    size_t n = w.Length();
    // The longer endings come before the bare "e": "machte" must become "machen", not "macht".
    if (w.EndsWith(u"se")) w.Erase(n - 2, 2);
    else if (w.EndsWith(u"te")) return w.ReplaceEnd(2, u"en");
    else if (w.EndsWith(u"e")) w.Erase(n - 1, 1);
    else if (w.EndsWith(u"en") || w.EndsWith(u"er") || w.EndsWith(u"em")) w.Erase(n - 2, 2);
    else if (w.EndsWith(u"t")) return w.ReplaceEnd(1, u"en");
    else return false;
    return true;
}

// Covers stems that keep their "e": "Blumen" gives "Blume", and "wandert" gives "wandern".
bool GermanEnding2(Word& w) {
    if (w.EndsWith(u"n") || w.EndsWith(u"e") || w.EndsWith(u"s")) w.Erase(w.Length() - 1, 1);
    else if (w.EndsWith(u"t")) return w.ReplaceEnd(1, u"n");
    else return false;
    return true;
}

bool IsSentenceMark(char16_t c) { return c == u'!' || c == u'?' || c == u'.'; }

// The lookup of steps 10 and 11: confirms the candidate in the group and
// records it by the group's answer. False only when the lookup failed.
bool LookUp(TLangProc* proc, COMPARE_STRUCT& cs, uint32_t requested, uint32_t applied) {
    size_t length = __tnstrW::StrLen(cs.candidate);
    // An overlong candidate counts as no match rather than as a failure, so the walk goes on.
    if (length > COMPARE_STRUCT::kMaxCandidate) return true;
    std::u16string text(cs.candidate, length);
    int state;
    // Different rule combinations often form the same text, so the group's answer is kept by text.
    // A failure is kept too. A cached answer is still recorded below with the flags of the present
    // combination.
    auto cached = cs.cache.find(text);
    if (cached != cs.cache.end()) {
        state = cached->second;
    } else {
        DicAccessLock lock;
        state = cs.group->CheckPrefix(cs.candidate);
        if (state == -1)
            DbgPrintf("cs.dic->FindPart ERROR!! dic=%d errno=%d %ws", cs.group->GetErrorDic(), cs.group->GetError(),
                      cs.candidate);
        cs.cache.emplace(std::move(text), state);
    }
    uint32_t flags = applied | cs.current_flags;
    // Answer 2 files the text as a prefix that later words may extend, 3 files it as an exact
    // headword, and -1 ends the search. Other answers record nothing.
    switch (state) {
        case -1:
            return false;
        case 2: {
            if (cs.numbered) {
                tnstrW_vec words;
                bool any;
                {
                    DicAccessLock lock;
                    any = cs.group->CollectHashWords(cs.candidate, words);
                }
                // Once words were collected, the candidate is not filed as plain or prefix, even
                // if the filter rejects all of them.
                if (any) {
                    for (int i = words.Count() - 1; i >= 0; --i)
                        if (PassesNumberedFilter(words.Text(i), length))
                            cs.numbered_list->AddMatch(words.Text(i), flags, cs.step, 0);
                    return true;
                }
            }
            // The plain list takes only the word formed with no rule requested.
            if (requested == 0) cs.plain->AddMatch(cs.candidate, flags, cs.step, 0);
            cs.prefix->AddMatch(cs.candidate, flags, (applied & kPlaceholders) ? cs.phrase_words : cs.step, 0);
            return true;
        }
        case 3: {
            __tnstrW key = proc->Normalize(cs.candidate);
            tnstrW_vec words;
            {
                DicAccessLock lock;
                cs.group->CollectWords(key.c_str(), words);
            }
            __tnstrW joined = JoinKeyWord(cs.candidate, key.c_str());
            bool aside = false;
            // The word whose key and spelling equal the candidate's is held back and added last.
            // With A, B, C collected and B equal, the order of adding is C, A, B.
            for (int i = words.Count() - 1; i >= 0; --i) {
                if (!aside && joined.view() == Sv(words.Text(i))) {
                    aside = true;
                    continue;
                }
                cs.exact->AddReplace(new MATCHINFO(words.Text(i), flags, cs.step));
            }
            if (aside) cs.exact->AddReplace(new MATCHINFO(joined.c_str(), flags, cs.step));
            return true;
        }
        default:
            return true;
    }
}

}  // namespace

// The part after the first tab is the display form; without a tab the whole headword is. The
// result points into the argument, so it lives no longer than that string. Null gives an empty
// string.
const char16_t* LpDisplayWord(const char16_t* headword) {
    if (!headword) return u"";
    for (const char16_t* p = headword; *p; ++p)
        if (*p == u'\t') return p + 1;
    return headword;
}

bool PassesNumberedFilter(const char16_t* headword, size_t candidate_length) {
    size_t n = __tnstrW::StrLen(LpDisplayWord(headword));
    // A candidate of 3 units admits display words of up to 8.
    return n <= candidate_length + 5;
}

bool IsSeparablePrefix(const char16_t* word, size_t length) {
    // Nine units is the length of the longest entry, "spazieren", and bounds the copy into
    // `folded`. That copy has no NUL, so it is compared as a view. The comparison is
    // case-sensitive.
    if (!word || length == 0 || length > 9) return false;
    char16_t folded[10];
    for (size_t i = 0; i < length; ++i) folded[i] = FoldUmlaut(word[i]);
    Sv f(folded, length);
    for (const char16_t* p : kSeparablePrefixes)
        if (f == Sv(p)) return true;
    return false;
}

namespace {

// Keeps the word in its own spelling, without duplicates, and puts the latest find first. An empty
// view is turned away by the prefix test.
void OfferPrefix(Sv word, tnstrW_vec& list) {
    if (!IsSeparablePrefix(word.data(), word.size())) return;
    for (int i = 0; i < list.Count(); ++i)
        if (Sv(list.Text(i)) == word) return;
    list.Insert(0, std::u16string(word).c_str());
}

}  // namespace

void CollectSeparablePrefixes(const char16_t* text, tnstrW_vec& list) {
    if (!text) return;
    // A prefix is accepted before punctuation, before "und" and at the end of the text. "auf und
    // ab" offers "auf" when "und" closes and "ab" at the end, leaving the list as "ab", "auf".
    const char16_t* p = text;
    const char16_t* open = nullptr;  // start of the word being read
    Sv last;                         // the word before it
    for (; *p; ++p) {
        char16_t c = *p;
        if (!open) {
            // Umlauts count as their base letters, so that "über" is read
            // whole and matches the stored "uber".
            if (IsAsciiLetter(FoldUmlaut(c))) open = p;
            continue;
        }
        if (c == u' ') {
            Sv word(open, static_cast<size_t>(p - open));
            if (word == u"und") OfferPrefix(last, list);
            last = word;
            open = nullptr;
        } else if (c == u',' || c == u'.' || c == u':' || c == u';' || c == u'?') {
            // Clearing the previous word keeps an "und" after punctuation from offering a word of
            // the clause before it.
            last = Sv();
            OfferPrefix(Sv(open, static_cast<size_t>(p - open)), list);
            open = nullptr;
            // A question mark ends the reading; the other marks let it continue with the next
            // clause.
            if (c == u'?') return;
        }
    }
    // When the text ends in a space no word is open, and the last closed word is offered instead.
    OfferPrefix(open ? Sv(open, static_cast<size_t>(p - open)) : last, list);
}

bool TLangProcStd::CompareStd(TLangProc* proc, COMPARE_STRUCT& cs, uint32_t f) {
    // Collects the bits of the rules that really changed something, to be compared with `f` before
    // the lookup. Returning true merely means that no lookup failed; the candidate may have been
    // dropped.
    uint32_t applied = 0;
    char16_t* const w = cs.append;
    char16_t* const limit = cs.candidate_end - 1;

    // Completions: the phrase itself followed by the mark.
    for (auto [bit, mark, text] : {std::tuple{kTildeCompletion, u'~', Sv(u"~")},
                                   std::tuple{kUnderscoreCompletion, u'_', Sv(u"__")}}) {
        if (!(f & bit)) continue;
        // A completion uses the phrase without the current word, so it cannot be combined with
        // other rules.
        if (f != bit) return true;
        // The phrase ends in a space, so its last character is at w[-2]. Both units before `w`
        // must be readable even when the phrase is empty.
        if (w[-2] == mark) {
            // The phrase already ends with the mark: record it as it is.
            char16_t space = w[-1];
            w[-1] = 0;
            cs.prefix->AddMatch(cs.candidate, cs.current_flags, cs.phrase_words, 0);
            w[-1] = space;
            return true;
        }
        if (w == cs.candidate || w + text.size() > limit) return true;
        std::memcpy(w, text.data(), text.size() * sizeof(char16_t));
        w[text.size()] = 0;
        return LookUp(proc, cs, f, bit);
    }

    char16_t* out = w;
    bool overflow = false;
    auto put = [&](char16_t c) {
        // After an overflow the text is still read on, so that cs.text_end is updated before the
        // candidate is dropped.
        if (out < limit) *out++ = c;
        else overflow = true;
    };
    if (f & kTildeMark) {
        if (w[-2] == u'~') return true;
        put(u'~');
        put(u' ');
        applied |= kTildeMark;
    }
    if (f & kUnderscoreMark) {
        if (w[-2] == u'_') return true;
        put(u'_');
        put(u'_');
        put(u' ');
        applied |= kUnderscoreMark;
    }
    // Marks stay in front of `k`, so the hyphen modes that restart the word do not erase them.
    char16_t* const k = out;  // the word proper, after the marks

    const char16_t* s = cs.word_start;
    // In whole-text mode there is no word end, and the copy runs through spaces up to the NUL.
    const char16_t* word_end = cs.whole_text ? nullptr : FindWordEnd(s);
    const uint32_t hyphen_mode = f & kHyphenModes;
    while (*s) {
        char16_t c = *s;
        if (word_end && s >= word_end) {
            // A sentence mark at the word's end does not stop the copy. It is dropped or kept, and
            // the word end is sought again behind it, so text directly after the mark can still
            // join the candidate.
            if (!IsSentenceMark(c)) break;
            if (f & kSentencePunct) applied |= kSentencePunct;
            else put(c);
            ++s;
            word_end = FindWordEnd(s);
            continue;
        }
        if (c == u'-') {
            const char16_t* previous = cs.hyphen;
            cs.hyphen = s;
            bool ends = false;
            // For "well-known" the modes give: 0 "well-known", kHyphenJoin "wellknown",
            // kHyphenEnds "well", kHyphenLast "known", kHyphenSpace "well known", kHyphenDash
            // "-known".
            switch (hyphen_mode) {
                case 0: put(c); ++s; break;
                case kHyphenJoin: ++s; applied |= kHyphenJoin; break;
                case kHyphenEnds: ++s; applied |= kHyphenEnds; ends = true; break;
                case kHyphenLast: ++s; out = k; applied |= kHyphenLast; break;
                case kHyphenEnds | kHyphenLast:
                    if (previous) applied |= kHyphenEnds | kHyphenLast;
                    ++s;
                    // Keeps the part that holds cs.position. In "well-known-fact" with position 6,
                    // the hyphen at 4 restarts the word and the one at 10 ends it, leaving
                    // "known".
                    if (cs.hyphen - cs.word_start < cs.position) out = k;
                    else ends = true;
                    break;
                case kHyphenSpace: put(u' '); ++s; applied |= kHyphenSpace; break;
                case kHyphenDash:
                    out = k;
                    put(u'-');
                    while (*s == u'-') ++s;
                    applied |= kHyphenDash;
                    break;
                default:
                    ShowAssertionFailure(u"%hs:%hs:%d", "LangProcStd", "TLangProcStd::CompareStd", 245);
                    ends = true;
                    break;
            }
            if (ends) break;
            continue;
        }
        if ((c == u'\'' || c == 0x2019) && (f & kApostropheEnds)) {
            applied |= kApostropheEnds;
            break;
        }
        put(c);
        ++s;
    }
    // Only moves forward, so it holds the furthest point read by any combination, including
    // candidates dropped later.
    if (s > cs.text_end) cs.text_end = s;
    *out = 0;
    if (overflow) return true;  // longer than any candidate looked up

    Word word(w, limit);
    if (f & kIrregular) {
        __tnstrW form;
        if (cs.group->LookupIrregular(w, form) && !form.IsEmpty()) {
            if (!word.ReplaceAll(form.view())) return true;
            applied |= kIrregular;
        }
    }
    if (f & kBritish) {
        // The length test keeps short words such as "four" from becoming "for".
        if (word.Length() <= 4 || !BritishToAmerican(word)) return true;
        applied |= kBritish;
    }
    struct Rule {
        uint32_t bit;
        bool (*apply)(Word&);
        size_t longer_than;
    };
    static constexpr Rule kRules[] = {{kSuffix1, &Suffix1, 2},      {kSuffix2, &Suffix2, 2},
                                      {kSuffix3, &Suffix3, 2},      {kGermanZu, &GermanZu, 0},
                                      {kGermanGe, &GermanGe, 0},    {kGermanEnding1, &GermanEnding1, 0},
                                      {kGermanEnding2, &GermanEnding2, 0}};
    // Rules run in table order on the result of the one before, after the irregular and spelling
    // steps: "travelled" becomes "traveled" by spelling, then "travel" by kSuffix2.
    for (const Rule& r : kRules) {
        if (!(f & r.bit)) continue;
        if (word.Length() <= r.longer_than) return true;
        if (r.apply(word)) applied |= r.bit;
    }

    if (f & kDeterminer) {
        // With kDeterminer requested no lookup follows: either the phrase is recorded here, or the
        // bit stays unset and the candidate is dropped below.
        Sv proper(k, __tnstrW::StrLen(k));
        for (const char16_t* d : kDeterminers) {
            if (proper != Sv(d)) continue;
            // Record the phrase before the determiner (cut at the space in
            // front of it), so that the next step tries it with the word
            // after the determiner.
            // The buffer keeps serving the step's other combinations, so
            // the cut is undone.
            if (k > cs.candidate) {
                char16_t cut = k[-1];
                k[-1] = 0;
                cs.prefix->AddMatch(cs.candidate, applied | kDeterminer | cs.current_flags, cs.step, 0);
                k[-1] = cut;
            }
            return true;
        }
    }
    // The prefix goes on after the endings are reduced: "macht" becomes "machen", then "aufmachen"
    // with "auf".
    if (cs.separable_prefix) {
        if (!word.Prepend(Sv(cs.separable_prefix))) return true;
        applied |= kSeparablePrefix;
    }
    // A rule that found nothing to change would only repeat a candidate that another combination
    // forms.
    if (f != 0 && applied != f) return true;  // every requested rule must apply
    return LookUp(proc, cs, f, applied);
}

// Answers -1 when a lookup failed, 1 when it stopped early at an exact match, and 0 when all
// permitted combinations were tried.
int TryRules(TLangProc* proc, COMPARE_STRUCT& cs) {
    const uint32_t permitted = cs.flags;
    // A table entry needs all its bits permitted; 0 passes under any mask.
    auto allowed = [permitted](uint32_t v) { return (v & permitted) == v; };
    for (uint32_t completion : {kTildeCompletion, kUnderscoreCompletion})
        if ((permitted & completion) && !TLangProcStd::CompareStd(proc, cs, completion)) return -1;

    const int prefixes = cs.prefix_words.Count();
    // The extra last turn runs without a separable prefix. The other turns borrow their text from
    // cs.prefix_words, which must stay unchanged meanwhile.
    for (int pi = 0; pi <= prefixes; ++pi) {
        uint32_t extra = 0;
        cs.separable_prefix = nullptr;
        if (pi < prefixes) {
            if (!(permitted & kSeparablePrefix)) continue;
            cs.separable_prefix = cs.prefix_words.Text(pi);
            extra = kSeparablePrefix;
        }
        for (uint32_t a : kTableA) {
            if (!allowed(a)) continue;
            for (uint32_t b : kTableB) {
                if (!allowed(b)) continue;
                for (uint32_t c : kTableC) {
                    if (!allowed(c)) continue;
                    for (uint32_t d : kTableD) {
                        if (!allowed(d)) continue;
                        for (uint32_t e : kTableE) {
                            if (!allowed(e)) continue;
                            for (uint32_t g : kTableF) {
                                if (!allowed(g)) continue;
                                uint32_t flags = a | b | c | d | e | g | extra;
                                if ((flags & kIrregular) && (flags & kNotWithIrregular)) continue;
                                if (permitted & kHyphenModes) {
                                    // The reset lets the kHyphenLast pass show whether this word
                                    // has a hyphen; without one, the five retries are skipped.
                                    cs.hyphen = nullptr;
                                    if (!TLangProcStd::CompareStd(proc, cs, flags | kHyphenLast)) return -1;
                                    if (cs.hyphen) {
                                        for (uint32_t mode : kHyphenRetries)
                                            if (!TLangProcStd::CompareStd(proc, cs, flags | mode)) return -1;
                                    }
                                }
                                if (!TLangProcStd::CompareStd(proc, cs, flags)) return -1;
                            }
                            // Tested after both sentence-mark variants have run. The list is not
                            // cleared here, so an exact match from before this call stops the walk
                            // too.
                            if ((permitted & kFirstExact) && cs.exact->Count() > 0) {
                                cs.separable_prefix = nullptr;
                                return 1;
                            }
                        }
                    }
                }
            }
        }
    }
    // Drops the borrowed pointer, so that a later CompareStd call does not prepend an old prefix.
    cs.separable_prefix = nullptr;
    return 0;
}
