// Coverage of the shipped Czech, Russian and Ukrainian rule files: inflected
// forms of words of the matching Hunspell dictionary (Debian's hunspell-cs,
// hunspell-ru, hunspell-uk) must reduce to their headword among the first
// three candidates. scripts/setup installs the three dictionaries; the test
// skips only where they are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "langproc/langproc_group.h"
#include "langproc/langproc_slavic.h"
#include "langproc/lp_app.h"
#include "langproc/match_info.h"
#include "lp_test_util.h"

namespace {

using lptest::U16;
using lptest::U8;

// One suffix rule of a Hunspell affix file (continuation flags ignored).
struct Suffix {
    // A rule takes `strip` off the end of a word and puts `add` there: strip "a" and add "y" turn
    // "žena" into "ženy".
    std::u16string strip, add;
    // One element for each character at the end of the word, in reading order. An empty list sets
    // no condition.
    std::vector<std::pair<std::u16string, bool>> condition;  // character sets, negated
};

// Minimal expansion of the suffix rules of an affix file; the forms come
// only from the rules named by a word's flags (no prefixes, no chains).
class Hunspell {
public:
    bool Load(const std::string& aff, const std::string& dic) {
        std::ifstream a(aff), d(dic);
        if (!a || !d) return false;
        std::string line;
        while (std::getline(a, line)) {
            std::vector<std::u16string> f = Fields(U16(line));
            // The header line of a rule group, such as "SFX A Y 12", has only four fields and is
            // dropped here with the other affix options.
            if (f.size() < 5 || f[0] != u"SFX") continue;
            Suffix s;
            // The affix format writes an empty string as "0".
            s.strip = f[2] == u"0" ? u"" : f[2];
            std::u16string add = f[3];
            size_t slash = add.find(u'/');
            if (slash != std::u16string::npos) add.resize(slash);
            s.add = add == u"0" ? u"" : add;
            s.condition = Condition(f[4]);
            // Rules are filed under the first unit of the flag name, and Forms() reads a word's
            // flags one unit at a time to match.
            rules_[f[1][0]].push_back(s);
        }
        // The first line of a .dic file holds the number of entries, not a word.
        std::getline(d, line);
        while (std::getline(d, line)) {
            std::u16string w = U16(line);
            // The tail after a blank is cut before the slash is looked for, so "word/AB po:noun"
            // gives the word "word" with the flags "AB".
            size_t cut = w.find_first_of(u" \t");
            if (cut != std::u16string::npos) w.resize(cut);
            std::u16string flags;
            size_t slash = w.find(u'/');
            if (slash != std::u16string::npos) {
                flags = w.substr(slash + 1);
                w.resize(slash);
            }
            if (!w.empty()) entries_.push_back({w, flags});
        }
        return true;
    }

    // Returns the distinct forms in rule order, without the word itself. The order is stable,
    // which the test needs because it picks a form by index.
    std::vector<std::u16string> Forms(const std::u16string& word, const std::u16string& flags) const {
        std::vector<std::u16string> out;
        for (char16_t flag : flags) {
            auto it = rules_.find(flag);
            if (it == rules_.end()) continue;
            for (const Suffix& s : it->second) {
                if (!Matches(word, s)) continue;
                // Matches() has made sure that the word is at least as long as `strip`, so the
                // subtraction cannot wrap around.
                std::u16string form = word.substr(0, word.size() - s.strip.size()) + s.add;
                if (form != word && std::find(out.begin(), out.end(), form) == out.end()) out.push_back(form);
            }
        }
        return out;
    }

    struct Entry {
        std::u16string word, flags;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    static std::vector<std::u16string> Fields(const std::u16string& line) {
        std::vector<std::u16string> out;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
            size_t s = i;
            while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
            if (i > s) out.push_back(line.substr(s, i - s));
        }
        return out;
    }
    // Splits a condition into character sets: "[^ae]y" gives {"ae", negated} and {"y", not
    // negated}. A lone "." gives an empty list, which fits any word.
    static std::vector<std::pair<std::u16string, bool>> Condition(const std::u16string& c) {
        std::vector<std::pair<std::u16string, bool>> out;
        if (c == u".") return out;
        for (size_t i = 0; i < c.size(); ++i) {
            if (c[i] == u'[') {
                size_t e = c.find(u']', i);
                if (e == std::u16string::npos) break;
                bool neg = c[i + 1] == u'^';
                // `neg` counts as one here and skips the "^": for "[^ae]" at i = 0 the bracket
                // closes at e = 4, and substr(2, 2) is "ae".
                out.push_back({c.substr(i + 1 + neg, e - i - 1 - neg), neg});
                i = e;
            } else if (c[i] == u'.') {
                // No character is in an empty set, so its negation accepts every character.
                out.push_back({u"", true});
            } else {
                out.push_back({std::u16string(1, c[i]), false});
            }
        }
        return out;
    }
    static bool Matches(const std::u16string& word, const Suffix& s) {
        // Both lengths are checked first because the unsigned subtractions below would wrap around
        // on a shorter word.
        if (word.size() < s.condition.size() || word.size() < s.strip.size()) return false;
        if (word.compare(word.size() - s.strip.size(), s.strip.size(), s.strip) != 0) return false;
        // The condition is lined up with the end of the word: two sets against a five-letter word
        // test the letters 3 and 4, counted from 0.
        size_t at = word.size() - s.condition.size();
        for (size_t i = 0; i < s.condition.size(); ++i) {
            bool in = s.condition[i].first.find(word[at + i]) != std::u16string::npos;
            // A plain set must hold the character and a negated one must not, so the rule fails
            // when the two values are equal.
            if (in == s.condition[i].second) return false;
        }
        return true;
    }

    std::map<char16_t, std::vector<Suffix>> rules_;
    std::vector<Entry> entries_;
};

// A dictionary group over a large headword list, with prefix answers found
// by a few ordered probes.
class ListGroup : public TLangProcGroup {
public:
    explicit ListGroup(TLangProc* proc) : proc_(proc) {}
    // Stores what MakeKey() returns. The queries below rely on its form, the key followed by a
    // tab, and on the ordering of the set.
    void Add(const std::u16string& word) { words_.insert(std::u16string(proc_->MakeKey(word.c_str()).view())); }

    TLangProc* GetLangProc() override { return proc_; }
    // The answers are tried from the strongest down, because a key found by an earlier probe also
    // begins with the text and would satisfy the last one. With only the key "ice cream" stored,
    // "ice cream" gives 3, "ice" gives 2 and "ic" gives 1.
    int CheckPrefix(const char16_t* text) override {
        std::u16string t(text);
        if (Begins(t + u'\t')) return 3;
        if (Begins(t + u' ') || Begins(t + u'|') || Begins(t + u's')) return 2;
        return Begins(t) ? 1 : 0;
    }
    bool CollectHashWords(const char16_t*, tnstrW_vec&) override { return false; }
    bool CollectWords(const char16_t* key, tnstrW_vec& out) override {
        // The tab limits the search to the whole key; without it "car" would also collect the
        // entries of "carry". Entries with the same key stand side by side in the set, so the loop
        // ends at the first one that differs.
        std::u16string k = std::u16string(key) + u'\t';
        bool any = false;
        for (auto it = words_.lower_bound(k); it != words_.end() && it->compare(0, k.size(), k) == 0; ++it) {
            out.Add(it->c_str());
            any = true;
        }
        return any;
    }
    bool OpenIrregularForms() override { return false; }
    bool LookupIrregular(const char16_t*, __tnstrW&) override { return false; }
    int GetError() override { return 0; }
    int GetErrorDic() override { return -1; }

private:
    // lower_bound() gives the first entry not below p. If any entry begins with p, this one does,
    // so a single probe is enough.
    bool Begins(const std::u16string& p) const {
        auto it = words_.lower_bound(p);
        return it != words_.end() && it->compare(0, p.size(), p) == 0;
    }
    // Not owned. The test declares the group after the processor, so the group is destroyed first.
    TLangProc* proc_;
    std::set<std::u16string> words_;
};

// Rejects words with digits, hyphens, apostrophes or plain capitals. 0x491 is the Ukrainian ґ,
// which lies outside the Cyrillic run above. An empty word passes; the caller checks the length
// before.
bool IsLowerWord(const std::u16string& w) {
    for (char16_t c : w)
        if (!((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0x17F) || (c >= 0x430 && c <= 0x45F) || c == 0x491))
            return false;
    return true;
}

struct CoverageCase {
    const char* name;
    const char* hunspell;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the parameter.
    friend void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }
};

class SlavicCoverage : public ::testing::TestWithParam<CoverageCase> {};

std::unique_ptr<TLangProcSlavic> MakeProc(const std::string& name) {
    if (name == "Czech") return std::make_unique<TLangProcCzech>();
    if (name == "Russian") return std::make_unique<TLangProcRussian>();
    // Taken for any name not handled above, so a further language needs its own branch.
    return std::make_unique<TLangProcUkrainian>();
}

TEST_P(SlavicCoverage, InflectedFormsReduceToHeadwords) {
    const CoverageCase& c = GetParam();
    std::string base = std::string("/usr/share/hunspell/") + c.hunspell;
    Hunspell dict;
    if (!std::filesystem::exists(base + ".dic") || !dict.Load(base + ".aff", base + ".dic"))
        GTEST_SKIP() << "no Hunspell dictionary " << base;

    lptest::FakeProfile profile;
    profile.program = QARN_BIN_DIR;
    TLangProcProfile* previous = SetLangProcAppProfile(&profile);
    std::unique_ptr<TLangProcSlavic> proc = MakeProc(c.name);
    ASSERT_TRUE(proc->Open());
    // Checked here because missing rules would otherwise show only as a low rate at the end.
    ASSERT_FALSE(proc->Rules().levels.empty()) << "rule file missing";

    ListGroup group(proc.get());
    // The group holds the whole dictionary, not just the sample, so wrong reductions that happen
    // to be words compete with the right headword.
    for (const auto& e : dict.Entries()) group.Add(e.word);

    // Common words: short lower-case headwords with inflection, taken evenly
    // through the list; one form of each, chosen by its place in the list.
    std::vector<std::pair<std::u16string, std::u16string>> sample;  // form, headword
    const auto& entries = dict.Entries();
    std::vector<size_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // The result is compared with the headword as written, so words that the key table changes
        // are left out, such as Russian ones with ё.
        if (e.flags.empty() || e.word.size() < 3 || e.word.size() > 8 || !IsLowerWord(e.word) ||
            std::u16string(proc->Normalize(e.word.c_str()).view()) != e.word)
            continue;
        candidates.push_back(i);
    }
    const size_t wanted = 500;
    // With 20000 candidates the stride is 40: the first pass takes 0, 40, 80 and so on. Later
    // passes start at 1, 2, ... and fill the places of words that gave no form. max() keeps the
    // stride from becoming 0 with fewer than 500 candidates.
    const size_t stride = std::max<size_t>(1, candidates.size() / wanted);
    for (size_t pass = 0; pass < stride && sample.size() < wanted; ++pass) {
        for (size_t j = pass; j < candidates.size() && sample.size() < wanted; j += stride) {
            const auto& e = entries[candidates[j]];
            std::vector<std::u16string> forms = dict.Forms(e.word, e.flags);
            if (forms.empty()) continue;
            // Varies the choice but repeats it on each run: with five forms each, the first three
            // samples take the forms 0, 2 and 4.
            sample.push_back({forms[(sample.size() * 7) % forms.size()], e.word});
        }
    }
    ASSERT_EQ(sample.size(), wanted);

    // A debugging aid: prints the matches of one given word against the loaded dictionary and
    // leaves the counts below untouched.
    if (const char* probe = std::getenv("QARN_COVERAGE_PROBE")) {
        MatchArray matches;
        int n = proc->SearchLongest(&group, U16(probe).c_str(), nullptr, 0, 0, &matches);
        std::printf("probe %s -> %d\n", probe, n);
        for (MATCHINFO* m : matches) std::printf("  %s f=%08X w=%d\n", U8(m->word.view()).c_str(), m->flags, m->words);
    }
    int hits = 0;
    std::string misses;
    // Limits the listed misses to the first 60; the rate still counts all of them.
    int shown = 0;
    for (const auto& [form, headword] : sample) {
        MatchArray matches;
        proc->SearchLongest(&group, form.c_str(), nullptr, 0, 0, &matches);
        bool hit = false;
        // The best match stands last, so the first three candidates are read from the end. The
        // test for i >= 0 covers results with fewer than three.
        for (int i = matches.Count() - 1; i >= 0 && i >= matches.Count() - 3; --i) {
            std::u16string_view w = matches[i]->word.view();
            // A match holds the key, a tab and the display word; only the display word is
            // compared.
            size_t tab = w.find(u'\t');
            if (tab != std::u16string_view::npos) w = w.substr(tab + 1);
            if (w == headword) hit = true;
        }
        if (hit) ++hits;
        else if (shown++ < 60) misses += U8(form) + "->" + U8(headword) + " ";
    }
    double rate = 100.0 * hits / static_cast<double>(sample.size());
    std::printf("[coverage] %s: %d of %zu forms (%.1f%%)\n", c.name, hits, sample.size(), rate);
    if (std::getenv("QARN_COVERAGE_MISSES")) std::printf("misses: %s\n", misses.c_str());
    // Of 500 forms, 450 hits give 90.0 and pass, 449 give 89.8 and fail.
    EXPECT_GE(rate, 90.0) << "misses: " << misses;
    SetLangProcAppProfile(previous);
}

// The name selects the processor in MakeProc() and also ends the test's name, where GoogleTest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, SlavicCoverage,
                         ::testing::Values(CoverageCase{"Czech", "cs_CZ"}, CoverageCase{"Russian", "ru_RU"},
                                           CoverageCase{"Ukrainian", "uk_UA"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
