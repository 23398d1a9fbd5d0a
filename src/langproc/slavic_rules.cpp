// The candidate rules of the Czech, Russian and Ukrainian processors
// (TLangProcSlavic::CompareStd) and the confirmation of a candidate in the
// dictionary group.
#include <algorithm>

#include "foundation/dic_access_lock.h"
#include "langproc/irreg_dic.h"
#include "langproc/langproc_group.h"
#include "langproc/langproc_slavic.h"
#include "langproc/langproc_std_rules.h"
#include "langproc/match_info.h"
#include "langproc/word_char.h"

using namespace slavic_rule;

namespace {

// Limit in UTF-16 units. A longer candidate is dropped by returning true, as if it had not been
// found, so the search goes on.
constexpr size_t kMaxCandidate = 1024;

bool IsApostrophe(char16_t c) { return c == u'\'' || c == 0x2019 || c == 0x02BC; }

// Lower case of the letters a prefix may start with (Latin, Cyrillic).
char16_t Lower(char16_t c) {
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals and has no lower
    // case.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    if (c >= 0x100 && c <= 0x17F) {
        // Capitals in this block are mostly even and followed by their small letter (Ě 0x11A, ě
        // 0x11B), but in these two ranges they are odd (Ž 0x17D, ž 0x17E).
        bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_capitals ? (c & 1) : !(c & 1)) return static_cast<char16_t>(c + 1);
    }
    if (c == 0x490) return 0x491;
    return c;
}

// Whether `text` starts with `prefix`; the first letter also matches in
// capitals.
bool StartsWithPrefix(const char16_t* text, std::u16string_view prefix, bool first_any_case) {
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        // Stopping at the NUL keeps the loop from reading past a text shorter than the prefix.
        if (!c) return false;
        if (c == prefix[i]) continue;
        if (i == 0 && first_any_case && Lower(c) == prefix[i]) continue;
        return false;
    }
    return true;
}

bool EndsWith(const std::u16string& s, std::u16string_view tail) {
    return s.size() >= tail.size() && std::u16string_view(s).substr(s.size() - tail.size()) == tail;
}

// Unit `i` of `s`, NUL outside it (the candidate area has zeros in front).
char16_t At(const std::u16string& s, ptrdiff_t i) {
    return i >= 0 && static_cast<size_t>(i) < s.size() ? s[static_cast<size_t>(i)] : u'\0';
}

}  // namespace

// Builds one candidate from the word at cs.word and confirms it. `rules` is the set of steps
// wanted, and `res` collects those that really applied. `arg` packs the table numbers: bits 0-7
// suffix level, 8-15 append word, 16-23 prefix, 28-31 consonant map. Bits 24-27 serve the Czech
// vowel change (bit 24 the vowel set, 25-27 which vowel) or the vowel to insert in the other
// languages. Returns false only when the dictionary lookup answers negative; a candidate that does
// not fit returns true.
bool TLangProcSlavic::CompareStd(TSlavicSearch& cs, uint32_t rules, uint32_t arg, uint32_t* result_out) {
    const bool czech = language_ == Language::kCzech;
    const bool russian = language_ == Language::kRussian;
    const bool ukrainian = language_ == Language::kUkrainian;

    // The phrase rule works on the collected phrase alone, so combined with any other rule it
    // yields nothing.
    if (rules & kPhrase) {
        if (rules != kPhrase) return true;
        const std::u16string& ph = cs.phrase;
        // A phrase with "~" as its last but one unit is added without a lookup and without its
        // last unit: "ab~x" is added as "ab~". Otherwise "~" is appended and the result must be
        // confirmed.
        if (ph.size() >= 2 && ph[ph.size() - 2] == u'~') {
            cs.prefix->AddMatch(ph.substr(0, ph.size() - 1).c_str(), cs.current_flags, cs.phrase_words, 0);
            return true;
        }
        if (ph.empty()) return true;
        std::u16string text = ph + u'~';
        if (result_out) *result_out = kPhrase;
        return Confirm(cs, text, kPhrase, kPhrase);
    }

    uint32_t res = 0;
    const char16_t* in = cs.word;
    if (!in) return true;

    if (rules & kSuperlative) {
        std::u16string_view sup = czech ? u"nej" : u"наи";
        // When the prefix is absent the bit stays clear in `res`, and the comparison of `res` with
        // `rules` at the end drops the candidate. The other optional steps rely on the same check.
        if (StartsWithPrefix(in, sup, true)) {
            in += sup.size();
            res |= kSuperlative;
        }
    } else if (rules & kNegation) {
        std::u16string_view neg = czech ? u"ne" : u"не";
        if (StartsWithPrefix(in, neg, true)) {
            in += neg.size();
            res |= kNegation;
        }
    }

    std::u16string stripped;
    if (rules & kPrefix) {
        size_t n = (arg >> 16) & 0xFF;
        if (n < rules_.prefixes.size() && !rules_.prefixes[n].empty() &&
            StartsWithPrefix(in, rules_.prefixes[n], czech)) {
            // Kept as written in the text, capital included, because an irregular form found for
            // the rest of the word gets it back in front.
            stripped.assign(in, rules_.prefixes[n].size());
            in += rules_.prefixes[n].size();
            res |= kPrefix;
        }
    }

    // Copy loop.
    auto word_end = [&](const char16_t* p) {
        // Each turn steps over one joiner and scans on, so a Ukrainian "п'ять" is one word, while
        // "ab-" followed by a space ends before the hyphen.
        for (;;) {
            const char16_t* e = p;
            while (*e && IsWordChar(*e) && *e != u'-' && !(ukrainian && IsApostrophe(*e))) ++e;
            // A hyphen (and in Ukrainian an apostrophe or a stress mark) inside
            // a word keeps the word whole.
            bool joiner = *e == u'-' || (ukrainian && (IsApostrophe(*e) || *e == 0x301));
            if (!joiner) return e;
            // A trailing hyphen is not part of the word; a trailing stress mark
            // or apostrophe is.
            if (*e == u'-' && !IsWordChar(e[1])) return e;
            p = e + 1;
            if (*e != u'-' && !IsWordChar(*p) && *p != 0x301) return p;
        }
    };
    const char16_t* body = in;
    // With whole_text there is no word end; the copy loop then stops only at the NUL, or at a
    // hyphen under kHyphenBefore.
    const char16_t* end = cs.whole_text ? nullptr : word_end(in);
    std::u16string cand;
    bool vowel_changed = false, hushed = false;
    int vowel_count = 0;
    // Counts from 0: with arg 0x05000000 bit 24 selects the wide vowel set and bits 25-27 give 2,
    // the third vowel of that set in the word.
    const int wanted_vowel = static_cast<int>((arg >> 25) & 7);
    const bool wide_vowels = (arg >> 24) & 1;
    for (;;) {
        char16_t c = *in;
        if (cs.whole_text) {
            if (!c) break;
        } else if (in >= end) {
            // A sentence mark at the word end does not stop the copy; the word right after it is
            // joined on. "ab.cd" gives "abcd" under kSentenceMark and "ab.cd" without it. The end
            // must be found anew, since the old one lies before the mark.
            if (c == u'!' || c == u'?' || c == u'.') {
                if (rules & kSentenceMark) res |= kSentenceMark;
                else cand.push_back(c);
                ++in;
                end = word_end(in);
                continue;
            }
            break;
        }
        if (c == u'-') {
            cs.last_hyphen = in;
            // The first requested rule in this order wins. For "ab-cd", Drop gives "abcd", Before
            // "ab", After "cd", Space "ab cd", Dash "-cd", and no rule keeps "ab-cd". After clears
            // the candidate at every hyphen, so "ab-cd-ef" leaves "ef".
            uint32_t h = rules & kHyphenAll;
            if (h & kHyphenDrop) {
                ++in;
                res |= kHyphenDrop;
                continue;
            }
            if (h & kHyphenBefore) {
                ++in;
                res |= kHyphenBefore;
                break;
            }
            if (h & kHyphenAfter) {
                cand.clear();
                ++in;
                res |= kHyphenAfter;
                continue;
            }
            if (h & kHyphenSpace) {
                cand.push_back(u' ');
                ++in;
                res |= kHyphenSpace;
                continue;
            }
            if (h & kHyphenDash) {
                cand.assign(u"-");
                while (*in == u'-') ++in;
                res |= kHyphenDash;
                continue;
            }
            cand.push_back(c);
            ++in;
            continue;
        }
        if (czech && (rules & kVowelChange) && !vowel_changed) {
            std::u16string_view counted = wide_vowels ? u"aěeiyou" : u"ěeu";
            // The counter moves only on vowels of the chosen set, and just one of them is changed.
            // With the wide set and vowel 0, "prahu" becomes "práhu"; a word with too few such
            // vowels leaves the bit clear.
            if (counted.find(c) != std::u16string_view::npos && vowel_count++ == wanted_vowel) {
                if (!wide_vowels) {
                    if (c == u'ě') cand.push_back(u'í');
                    else if (c == u'e') cand.push_back(u'é');
                    else cand.append(u"ou");
                } else {
                    switch (c) {
                    case u'i': cand.push_back(u'í'); break;
                    case u'y': cand.push_back(u'ý'); break;
                    case u'o': cand.push_back(u'ů'); break;
                    case u'u': cand.push_back(u'ú'); break;
                    default: cand.push_back(u'á'); break;
                    }
                }
                vowel_changed = true;
                res |= kVowelChange;
                ++in;
                continue;
            }
        }
        if (ukrainian && (rules & kApostrophe) && (IsApostrophe(c) || c == 0x301)) {
            ++in;
            res |= kApostrophe;
            continue;
        }
        // Changes only the first of these letters after the start of the word: "мёд" becomes
        // "мед". The start is excluded by `in != body`, where `body` lies behind any removed
        // prefix.
        if (!czech && (rules & kVowelChange) && !vowel_changed && in != body &&
            (c == u'а' || c == u'у' || c == u'ё')) {
            cand.push_back(c == u'а' ? u'я' : c == u'у' ? u'ю' : u'е');
            vowel_changed = true;
            res |= kVowelChange;
            ++in;
            continue;
        }
        // Turns the first и after one of these consonants into ы, so "ноги" reaches the suffix
        // step as "ногы". `in != body` also keeps in[-1] inside the word.
        if (russian && (rules & kHushing) && !hushed && in != body && c == u'и' &&
            std::u16string_view(u"гжкхчшщ").find(in[-1]) != std::u16string_view::npos) {
            cand.push_back(u'ы');
            hushed = true;
            res |= kHushing;
            ++in;
            continue;
        }
        // Replaces the soft vowel after a single hushing consonant by its hard partner: "душю"
        // becomes "душу". A doubled consonant, as in "піччю", is left alone, and in[1] is used
        // only while it still belongs to the word.
        if (ukrainian && (rules & kHushing) && !hushed && in != body &&
            std::u16string_view(u"жшчщ").find(c) != std::u16string_view::npos && in[-1] != c &&
            (cs.whole_text || in + 1 < end)) {
            size_t soft = std::u16string_view(u"яєю").find(in[1]);
            if (soft != std::u16string_view::npos) {
                cand.push_back(c);
                cand.push_back(u"аеу"[soft]);
                hushed = true;
                res |= kHushing;
                in += 2;
                continue;
            }
        }
        cand.push_back(c);
        ++in;
    }
    // Records how far any candidate has read, including those dropped further down.
    if (in > cs.furthest) cs.furthest = in;
    if (cs.phrase.size() + cand.size() > kMaxCandidate) return true;

    // Whole-word forms.
    __tnstrW form;
    // The irregular dictionary is asked only when no user form was taken, so at most one of the
    // two bits gets set.
    if ((rules & kUserForm) && UserForms().Lookup(cand.c_str(), form) && !form.IsEmpty()) {
        cand.assign(form.view());
        res |= kUserForm;
    } else if (rules & kIrregular) {
        bool found;
        {
            DicAccessLock lock;
            found = cs.group->LookupIrregular(cand.c_str(), form);
        }
        if (found && !form.IsEmpty()) {
            // The dictionary was asked without the prefix, so the prefix goes back in front of the
            // form found.
            cand = (res & kPrefix ? stripped : std::u16string()) + std::u16string(form.view());
            res |= kIrregular;
        }
    }

    // Suffix replacement: answers whether it applied; *first is the first
    // unit of the removed suffix, *written the length of what replaced it.
    auto suffix = [&](char16_t* first, size_t* written) {
        size_t lv = arg & 0xFF;
        if (!rules_.LevelApplies(lv)) return false;
        const TLctRules::Map& level = rules_.levels[lv];
        // Tries the longest suffix first, and the whole word may count as one. With length 3 and
        // "abcd" the keys are "bcd", "cd", "d"; if "cd" maps to "x", the result is "abx", *first
        // is "c" and *written is 1.
        size_t n = std::min(rules_.lengths[lv], cand.size());
        for (size_t k = n; k >= 1; --k) {
            auto it = level.find(std::u16string_view(cand).substr(cand.size() - k));
            if (it == level.end()) continue;
            *first = cand[cand.size() - k];
            cand.replace(cand.size() - k, k, it->second);
            *written = it->second.size();
            return true;
        }
        return false;
    };
    const std::u16string* append_word = nullptr;
    if (rules & kAppend) {
        // A number beyond the table leaves the pointer null, so kAppend stays unset and the
        // candidate is dropped; the consonant map below works alike.
        size_t n = (arg >> 8) & 0xFF;
        if (n < rules_.append_words.size()) append_word = &rules_.append_words[n];
    }
    const TLctRules::Map* consonant_map = nullptr;
    if (rules & kConsonant) {
        size_t n = arg >> 28;
        if (n < rules_.consonant_maps.size()) consonant_map = &rules_.consonant_maps[n];
    }

    if (czech) {
        ptrdiff_t e = static_cast<ptrdiff_t>(cand.size());
        // Drops the e before a final consonant: "pes" becomes "ps". At() answers NUL for a
        // negative index, so short words need no earlier length test. This runs before the suffix
        // step, which then sees the shortened stem.
        if ((rules & kVowelDrop) && (At(cand, e - 2) == u'e' || At(cand, e - 2) == u'ě') &&
            rules_.IsConsonant(At(cand, e - 1)) && e >= 2) {
            cand.erase(static_cast<size_t>(e - 2), 1);
            res |= kVowelDrop;
        }
        e = static_cast<ptrdiff_t>(cand.size());
        char16_t last = At(cand, e - 1);
        if (consonant_map && e >= 2 && (last == u'i' || last == u'í' || last == u'e')) {
            // A two-letter key goes before a one-letter key. For "ruce" the map is asked for "uc",
            // then for "c"; if it turns c into k, the result is "ruke".
            auto two = e >= 3 ? consonant_map->find(std::u16string_view(cand).substr(e - 3, 2)) : consonant_map->end();
            if (two != consonant_map->end()) {
                cand.replace(static_cast<size_t>(e - 3), 2, two->second);
                res |= kConsonant;
            } else {
                auto one = consonant_map->find(std::u16string_view(cand).substr(e - 2, 1));
                if (one != consonant_map->end()) {
                    cand.replace(static_cast<size_t>(e - 2), 1, one->second);
                    res |= kConsonant;
                }
            }
        }
        char16_t removed = 0;
        size_t written = 0;
        if ((rules & kSuffix) && suffix(&removed, &written)) res |= kSuffix;
        size_t stem_end = cand.size();
        if (append_word) {
            cand += *append_word;
            res |= kAppend;
        }
        // Splits two final consonants with e: "matk" becomes "matek". If a suffix was removed, the
        // middle table may first change the last stem letter, keyed by that letter and the first
        // removed one; without an insertion the old letter returns.
        if ((rules & kVowelInsert) && stem_end >= 1) {
            size_t l = stem_end - 1;
            char16_t old = cand[l];
            if (removed) {
                // The braces build a string of two units; parentheses would select the constructor
                // taking a count and a character.
                std::u16string key{cand[l], removed};
                auto it = rules_.middle.find(key);
                if (it != rules_.middle.end() && !it->second.empty()) cand[l] = it->second[0];
            }
            if (l >= 1 && rules_.IsConsonant(cand[l]) && rules_.IsConsonant(cand[l - 1])) {
                char16_t moved = cand[l];
                cand.resize(l);
                cand.push_back(u'e');
                cand.push_back(moved);
                res |= kVowelInsert;
            } else {
                cand[l] = old;
            }
        }
    } else {
        bool reflexive = false;
        // The reflexive ending is taken off so that the suffix table sees the plain verb ending:
        // "моются" is handled as "моют". An irregular form is already complete and keeps its
        // ending.
        if (!(res & kIrregular) && (EndsWith(cand, u"ся") || EndsWith(cand, u"сь"))) {
            cand.resize(cand.size() - 2);
            reflexive = true;
        }
        ptrdiff_t e = static_cast<ptrdiff_t>(cand.size());
        // Drops the vowel between two final consonants, "отец" to "отц", but only when a suffix or
        // append rule is to work on the shortened stem.
        if ((rules & kVowelDrop) && (rules & (kSuffix | kAppend)) && e >= 3) {
            char16_t v = cand[e - 2];
            bool vowel = v == u'о' || v == u'е' || (russian && v == u'ё');
            if (vowel && rules_.IsConsonant(cand[e - 3]) && rules_.IsConsonant(cand[e - 1])) {
                cand.erase(static_cast<size_t>(e - 2), 1);
                res |= kVowelDrop;
            }
        }
        char16_t removed = 0;
        size_t written = 0;
        bool suffixed = (rules & kSuffix) && suffix(&removed, &written);
        // If the vowel was dropped and no append rule is set, a suffix was wanted; its failure
        // means `res` can no longer equal `rules`, so the rest is skipped.
        if (suffixed) res |= kSuffix;
        else if ((res & kVowelDrop) && !(rules & kAppend)) return true;

        // Undoes a consonant change at the end of the stem, after the suffix step has written an
        // infinitive or adjective ending. If "у" was replaced by "ать", "пишу" is now "пишать";
        // `written` = 3 splits it into "пиш" and "ать", the keys "пиш", "иш", "ш" are tried, and a
        // map from ш to с gives "писать".
        if (consonant_map && suffixed && rules_.IsConsonantVowel(removed) && cand.size() >= 2) {
            char16_t last = cand.back(), before = cand[cand.size() - 2];
            bool soft_ending = (last == u'ь' && (before == u'т' || before == u'ч')) || (last == u'и' && before == u'т') ||
                               (last == u'й' && (before == u'ш' || before == u'о' || before == u'и'));
            if (soft_ending && written <= cand.size()) {
                std::u16string ending = cand.substr(cand.size() - written);
                std::u16string stem = cand.substr(0, cand.size() - written);
                for (size_t k = 3; k >= 1; --k) {
                    if (stem.size() < k) continue;
                    auto it = consonant_map->find(std::u16string_view(stem).substr(stem.size() - k));
                    if (it == consonant_map->end()) continue;
                    stem.replace(stem.size() - k, k, it->second);
                    cand = stem + ending;
                    res |= kConsonant;
                    break;
                }
            }
        }
        e = static_cast<ptrdiff_t>(cand.size());
        // Puts the chosen vowel between two final consonants: "сестр" with е becomes "сестер".
        if (rules & kVowelInsert) {
            size_t n = (arg >> 24) & 0xF;
            if (n < rules_.insert_vowels.size() && e >= 2 && rules_.IsConsonant(cand[e - 1]) &&
                rules_.IsConsonant(cand[e - 2])) {
                cand.insert(cand.begin() + (e - 1), rules_.insert_vowels[n]);
                res |= kVowelInsert;
            }
        }
        e = static_cast<ptrdiff_t>(cand.size());
        // A ь or й between two final consonants becomes е, "пальц" to "палец". This sets no bit,
        // so it can happen under any rule set.
        if (e >= 3 && (cand[e - 2] == u'ь' || cand[e - 2] == u'й') && rules_.IsConsonant(cand[e - 3]) &&
            rules_.IsConsonant(cand[e - 1]))
            cand[e - 2] = u'е';
        // The ending returns as "ся" even where the text had "сь": "мылась" with "ла" replaced by
        // "ть" gives "мыться".
        if (reflexive && suffixed) cand += u"ся";
        if (append_word) {
            cand += *append_word;
            res |= kAppend;
            if (reflexive) cand += u"ся";
        }
    }

    // Every requested step must have applied; otherwise the text is not the form this rule set
    // stands for.
    if (rules != 0 && res != rules) return true;
    std::u16string text = cs.phrase + cand;
    if (text.size() > kMaxCandidate) return true;
    // Written only for candidates that reach the lookup; the earlier returns on this path leave it
    // untouched.
    if (result_out) *result_out = res;
    return Confirm(cs, text, rules, res);
}

// Asks the dictionary group once per text and search. Negative answers are cached too, so a
// repeated text fails again without taking the lock.
int TLangProcSlavic::Lookup(TSlavicSearch& cs, const std::u16string& text) {
    auto it = cs.cache.find(text);
    if (it != cs.cache.end()) return it->second;
    int answer;
    {
        DicAccessLock lock;
        answer = cs.group->CheckPrefix(text.c_str());
    }
    cs.cache.emplace(text, answer);
    return answer;
}

// Sorts a candidate by the lookup answer: 2 feeds the numbered, plain and prefix lists, 3 collects
// words for the exact list, and other non-negative answers add nothing. A negative answer returns
// false.
bool TLangProcSlavic::Confirm(TSlavicSearch& cs, const std::u16string& text, uint32_t rules, uint32_t result) {
    if (text.empty() || text.size() > kMaxCandidate) return true;
    int answer = Lookup(cs, text);
    if (answer < 0) return false;
    uint32_t flags = result | cs.current_flags;
    if (answer == 2) {
        if (cs.numbered) {
            tnstrW_vec words;
            {
                DicAccessLock lock;
                cs.group->CollectHashWords(text.c_str(), words);
            }
            bool any = false;
            for (int i = words.Count() - 1; i >= 0; --i) {
                if (!PassesNumberedFilter(words.Text(i), text.size())) continue;
                cs.numbered_list->AddMatch(words.Text(i), flags, cs.step, 0);
                any = true;
            }
            // One entry that passes the filter is enough to keep the text out of the plain and
            // prefix lists.
            if (any) return true;
        }
        int words = (result & (0x10 | 0x20 | 0x100 | 0x400)) ? cs.phrase_words : cs.step;
        // Only the unchanged form (rules 0) enters the plain list; the prefix list takes every
        // form.
        if (rules == 0) cs.plain->AddMatch(text.c_str(), flags, words, 0);
        cs.prefix->AddMatch(text.c_str(), flags, words, 0);
        return true;
    }
    if (answer == 3) {
        __tnstrW key = Normalize(text.c_str());
        tnstrW_vec words;
        {
            DicAccessLock lock;
            cs.group->CollectWords(key.c_str(), words);
        }
        __tnstrW joined = JoinKeyWord(text.c_str(), key.c_str());
        // The word equal to the joined text is held back and added after all the others.
        int aside = -1;
        for (int i = words.Count() - 1; i >= 0; --i) {
            if (std::u16string_view(words.Text(i)) == joined.view()) {
                aside = i;
                continue;
            }
            cs.exact->AddReplace(new MATCHINFO(words.Text(i), flags, cs.step));
        }
        if (aside >= 0) cs.exact->AddReplace(new MATCHINFO(words.Text(aside), flags, cs.step));
    }
    return true;
}
