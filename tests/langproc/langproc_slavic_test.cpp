// The Czech, Russian and Ukrainian processors against an in-memory group:
// the language-specific rule steps, the walk, the ranking, the lock around
// group queries and IsBusy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fake_group.h"
#include "foundation/dic_access_lock.h"
#include "langproc/compare_struct.h"
#include "langproc/langproc_man.h"
#include "langproc/langproc_slavic.h"
#include "langproc/lp_app.h"
#include "langproc/match_info.h"
#include "lp_test_util.h"

namespace {

using lptest::U8;
using namespace slavic_rule;

// The trailing slash lets a table's file name be appended directly.
const std::string kLangProc = std::string(QARN_BIN_DIR) + "/LangProc/";

// A processor of one language over the shipped character table and a rule
// file written by the test.
class SlavicTest : public ::testing::Test {
protected:
    // The processors find their settings through one application-wide profile. `profile_` dies
    // with the fixture, so TearDown has to put the previous one back.
    void SetUp() override { previous_ = SetLangProcAppProfile(&profile_); }
    void TearDown() override { SetLangProcAppProfile(previous_); }

    // Loads only the character table and the test's own rules, without calling Open. The rules
    // file has one fixed name, so a second call in the same test overwrites it. Failed loads are
    // reported with EXPECT, as ASSERT cannot be used in a function that returns a value.
    template <typename Proc>
    std::unique_ptr<TLangProcSlavic> Make(const std::string& rules, const char* table) {
        auto proc = std::make_unique<Proc>();
        std::string path = dir_.Write("rules.lct", rules);
        EXPECT_TRUE(proc->LoadRules(__tnstrW(path.c_str(), true).c_str()));
        EXPECT_TRUE(proc->LoadMainTable(__tnstrW((kLangProc + table).c_str(), true).c_str()));
        return proc;
    }

    // Runs one candidate of `word` under `rules` and `arg`; answers the
    // exact headwords found (display words joined by ' ').
    std::string One(TLangProcSlavic& proc, lptest::FakeGroup& group, const std::u16string& word, uint32_t rules,
                    uint32_t arg, uint32_t* result = nullptr) {
        // The state holds pointers to the candidate and to four local lists, so it is good only
        // within this call. `furthest` starts at the beginning of the word.
        TSlavicSearch cs;
        MatchArray exact, prefix, plain, numbered;
        cs.group = &group;
        cs.word = word.c_str();
        cs.furthest = word.c_str();
        cs.step = 1;
        cs.exact = &exact;
        cs.prefix = &prefix;
        cs.plain = &plain;
        cs.numbered_list = &numbered;
        // True does not mean that a headword was found: it is expected for the rows without one
        // too.
        EXPECT_TRUE(proc.CompareStd(cs, rules, arg, result));
        std::string out;
        for (MATCHINFO* m : exact) {
            std::u16string_view w = m->word.view();
            // Keeps what follows the tab. Without a tab, find gives npos and npos + 1 wraps to 0,
            // so the whole text is kept.
            out += (out.empty() ? "" : " ") + U8(w.substr(w.find(u'\t') + 1));
        }
        return out;
    }

    lptest::FakeProfile profile_;
    TLangProcProfile* previous_ = nullptr;
    lptest::ScratchDir dir_;
};

// One rule step: `rules` is a set of rule bits, and `arg` picks the variant or the position within
// a rule. The words are UTF-8 here and are converted for the call.
struct RuleCase {
    const char* word;
    uint32_t rules;
    uint32_t arg;
    const char* found;  // expected headword, "" for none
};

TEST_F(SlavicTest, CzechVowelLengtheningByPosition) {
    auto proc = Make<TLangProcCzech>("# ConsDef:\nk\nm\n", "DefLangProc.ctt");
    lptest::FakeGroup group(proc.get());
    for (const char* w : {"mouka", "dům", "perů", "vítr", "léto", "muká"}) group.AddWord(lptest::U16(w));
    // Bit 24 of the argument chooses the wide vowel set, and the bits from 25 up say which such
    // vowel to change, counted from 0. In "muka" u is number 0 and a number 1 of the wide set, so
    // wide | 1u << 25 gives "muká".
    const uint32_t wide = 1u << 24;
    const RuleCase cases[] = {
        {"muka", kVowelChange, 0, "mouka"},             // u -> ou, first of e, ě, u
        {"vět", kVowelChange, 0, ""},                    // ě -> í gives "vít", not a headword
        {"větr", kVowelChange, 0, "vítr"},               // ě -> í
        {"leto", kVowelChange, 0, "léto"},               // e -> é
        {"dom", kVowelChange, wide, "dům"},              // o -> ů in the wide set
        {"pero", kVowelChange, wide | 1u << 25, "perů"}, // the second of the wide set
        {"muka", kVowelChange, wide | 1u << 25, "muká"}, // u (0), a (1) -> á
    };
    for (const RuleCase& c : cases) {
        uint32_t result = 0;
        EXPECT_EQ(One(*proc, group, lptest::U16(c.word), c.rules, c.arg, &result), c.found) << c.word;
        // Compared for hits only: the rules reported back must be the ones that were asked for.
        if (*c.found) {
            EXPECT_EQ(result, c.rules) << c.word;
        }
    }
    // Fewer such vowels than asked: no change, so no lookup at all.
    group.queries = 0;
    // The a of "psa" is not in the narrow set e, ě, u, so there is nothing to change. "muka" has
    // one narrow vowel, and 3u << 25 asks for the fourth.
    EXPECT_EQ(One(*proc, group, u"psa", kVowelChange, 0), "");
    EXPECT_EQ(One(*proc, group, u"muka", kVowelChange, 3u << 25), "");
    EXPECT_EQ(group.queries, 0);
}

TEST_F(SlavicTest, CzechStemRules) {
    auto proc = Make<TLangProcCzech>(
        "# Level: nouns\na\n# ConsDef:\nk\nt\np\ns\nr\nc\n# AppendWord:\na\no\n"
        "# Consonant:\nc k\n# HauntMid:\nňa n\n",
        "DefLangProc.ctt");
    lptest::FakeGroup group(proc.get());
    // "nedobrý" and "dobrý" are both headwords, as are "nejlepší" and "lepší". A row that finds
    // only the short one therefore shows that the rule replaces the word instead of adding a
    // second candidate.
    for (const char* w : {"matka", "pes", "ruka", "nedobrý", "dobrý", "nejlepší", "lepší"}) group.AddWord(lptest::U16(w));
    // "matek" loses its second vowel and becomes "matk", and the appended a makes "matka". "psa"
    // loses its ending a, and the inserted e turns "ps" into "pes". The superlative prefix is
    // recognised with a capital too, so "Nejlepší" gives "lepší".
    const RuleCase cases[] = {
        {"matek", kVowelDrop | kAppend, 0, "matka"},    // e dropped, a appended
        {"psa", kSuffix | kVowelInsert, 0, "pes"},      // a removed, e between p and s
        {"psa", kSuffix | kVowelInsert | kAppend, SlavicArgument(0, 1, 0, 0, 0), "pes"},  // the append is overwritten
        {"ruce", kConsonant | kSuffix, SlavicArgument(0, 0, 0, 0, 0), ""},  // e is no level key here
        {"ruce", kConsonant | kAppend, 0, ""},
        {"nedobrý", kNegation, 0, "dobrý"},
        {"Nejlepší", kSuperlative, 0, "lepší"},
        {"nedobrý", 0, 0, "nedobrý"},
    };
    for (const RuleCase& c : cases) EXPECT_EQ(One(*proc, group, lptest::U16(c.word), c.rules, c.arg), c.found) << c.word;
}

TEST_F(SlavicTest, RussianReflexiveAndHushingRules) {
    // The first level entry turns the ending ит into ить: "учится" goes through "учит" and "учить"
    // before ся is put back.
    auto proc = Make<TLangProcRussian>(
        "# Level: verbs\nит ить\nусь у\n# ConsDef:\nк\nг\nн\n", "Russian.ctt");
    lptest::FakeGroup group(proc.get());
    for (const char* w : {"учиться", "учу", "икыки", "плохой", "книга"}) group.AddWord(lptest::U16(w));
    // In "икики" the и at 0 starts the word and stays. The one at 2 follows к and changes; the one
    // at 4 follows к as well but is left alone, as the rule acts once.
    const RuleCase cases[] = {
        {"учится", kSuffix, 0, "учиться"},  // ся removed, ит -> ить, ся put back
        {"учусь", 0, 0, "учу"},             // without rules only сь goes
        {"икики", kHushing, 0, "икыки"},    // и -> ы after к, once, never at the start
        {"неплохой", kNegation, 0, "плохой"},
        {"neплохой", kNegation, 0, ""},     // Latin letters are no negation prefix
        {"книгы", kVowelDrop, 0, ""},       // vowel removal needs a suffix or append rule
    };
    for (const RuleCase& c : cases) EXPECT_EQ(One(*proc, group, lptest::U16(c.word), c.rules, c.arg), c.found) << c.word;
}

TEST_F(SlavicTest, UkrainianApostropheAndHushingRules) {
    auto proc = Make<TLangProcUkrainian>("# ConsDef:\nп\nт\n", "Ukrainian.ctt");
    lptest::FakeGroup group(proc.get());
    // Both "пять" and "п'ять" are headwords: with the apostrophe rule only the first is found,
    // without it only the second.
    for (const char* w : {"пять", "п'ять", "рука", "збіжа", "кучар"}) group.AddWord(lptest::U16(w));
    // The rule takes out the typewriter apostrophe, the curly one (U+2019) and the combining
    // stress mark U+0301.
    const RuleCase cases[] = {
        {"п'ять", kApostrophe, 0, "пять"},
        {"п\u2019ять", kApostrophe, 0, "пять"},
        {"ру\u0301ка", kApostrophe, 0, "рука"},
        {"п'ять", 0, 0, "п'ять"},
        {"збіжя", kHushing, 0, "збіжа"},   // ж + я -> ж + а
        {"збіжжя", kHushing, 0, ""},      // a doubled consonant keeps its vowel
        {"кучяр", kHushing, 0, "кучар"},
    };
    for (const RuleCase& c : cases) EXPECT_EQ(One(*proc, group, lptest::U16(c.word), c.rules, c.arg), c.found) << c.word;

    // The walk keeps the word whole across the apostrophe.
    MatchArray matches;
    // The answer is a length in UTF-16 units: 5 for "п'ять" with its apostrophe. "днів" is no
    // headword and adds nothing.
    EXPECT_EQ(proc->SearchLongest(&group, u"п'ять днів", nullptr, 0, 0, &matches), 5);
    ASSERT_GT(matches.Count(), 0);
    // Matches are ranked with the best one last. An entry is the key, a tab and the display word.
    EXPECT_EQ(U8(matches.Last()->word.view()), "п'ять\tп'ять");
}

TEST_F(SlavicTest, HyphenAndSentenceMarkModes) {
    auto proc = Make<TLangProcCzech>("", "DefLangProc.ctt");
    lptest::FakeGroup group(proc.get());
    // The parts and the rebuilt forms of the hyphenated word are all headwords here, so a mode
    // that built the wrong one would show up in the result.
    for (const char* w : {"česko", "slovensko", "československo", "česko slovensko", "-slovensko", "atd", "atd."})
        group.AddWord(lptest::U16(w));
    // Each mode treats the hyphen its own way: keep the part after or before it, drop it, put a
    // space in its place, or keep it in front of the second part. kSentenceMark takes off the
    // final period; without it "atd." is looked up as it stands.
    const RuleCase cases[] = {
        {"česko-slovensko", kHyphenAfter, 0, "slovensko"},
        {"česko-slovensko", kHyphenBefore, 0, "česko"},
        {"česko-slovensko", kHyphenDrop, 0, "československo"},
        {"česko-slovensko", kHyphenSpace, 0, "česko slovensko"},
        {"česko-slovensko", kHyphenDash, 0, "-slovensko"},
        {"atd.", kSentenceMark, 0, "atd"},
        {"atd.", 0, 0, "atd."},
    };
    for (const RuleCase& c : cases) EXPECT_EQ(One(*proc, group, lptest::U16(c.word), c.rules, c.arg), c.found) << c.word;
}

TEST_F(SlavicTest, ShippedRulesRankTheHeadwordLast) {
    // Has to be set before Open, which then finds the shipped rules and tables under this
    // directory.
    profile_.program = QARN_BIN_DIR;
    struct Case {
        std::unique_ptr<TLangProcSlavic> proc;
        const char* form;
        const char* headword;
        // The headwords put into the group. Some rows add a related one, such as "žen" beside
        // "žena", which the right answer has to outrank.
        std::vector<const char*> words;
    };
    Case cases[] = {
        {std::make_unique<TLangProcCzech>(), "ženami", "žena", {"žena", "žen"}},
        {std::make_unique<TLangProcCzech>(), "psa", "pes", {"pes"}},
        {std::make_unique<TLangProcRussian>(), "книгами", "книга", {"книга", "книг"}},
        {std::make_unique<TLangProcRussian>(), "отцы", "отец", {"отец"}},
        {std::make_unique<TLangProcRussian>(), "учится", "учиться", {"учиться", "учить"}},
        {std::make_unique<TLangProcUkrainian>(), "книгою", "книга", {"книга"}},
        {std::make_unique<TLangProcUkrainian>(), "читаєте", "читати", {"читати"}},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.proc->Open());
        lptest::FakeGroup group(c.proc.get());
        for (const char* w : c.words) group.AddWord(lptest::U16(w));
        MatchArray matches;
        std::u16string form = lptest::U16(c.form);
        // The length is that of the form in the text, not of the headword: "ženami" answers 6
        // although "žena" has 4 letters.
        EXPECT_EQ(c.proc->SearchLongest(&group, form.c_str(), nullptr, 0, 0, &matches), static_cast<int>(form.size()));
        ASSERT_GT(matches.Count(), 0) << c.form;
        std::u16string_view best = matches.Last()->word.view();
        EXPECT_EQ(U8(best.substr(best.find(u'\t') + 1)), c.headword) << c.form;
    }
}

TEST(SlavicRank, FamilyScoreOrdersBestLast) {
    MatchArray m;
    m.Add(new MATCHINFO(u"kniha\tkniha", 0, 1));              // 64 + 31
    m.Add(new MATCHINFO(u"knih\tknih", kSuffix, 1));           // 64 - 20
    m.Add(new MATCHINFO(u"forma\tforma", kUserForm, 1));       // 64 + 32
    m.Add(new MATCHINFO(u"fráze\tfráze", kBeforeWord, 1));     // 64
    m.Add(new MATCHINFO(u"za\tza", kHyphenAfter, 1));          // 64 - 65
    m.Add(new MATCHINFO(u"šel\tšel", kIrregular, 1));          // 64 - 1
    m.Add(new MATCHINFO(u"dva slova\tdva slova", 0, 2));       // 128 + 31
    m.Add(new MATCHINFO(u"pře\tpře", kPrefix | kIrregular, 1)); // the prefix bit does not count
    m.Add(new MATCHINFO(u"slovo\tslovo", 0, 3));               // 64 + 31 - 2 words too many
    // Sorts in place from the lowest score to the highest: -1, 44, 63, 63, 64, 93, 95, 96, 159.
    // "šel" and "pře" tie at 63, so the expected order also needs equal scores to stay in the
    // order they were added.
    TLangProcSlavic::Rank(m);
    std::vector<std::string> order;
    for (MATCHINFO* i : m) {
        std::u16string_view w = i->word.view();
        order.push_back(U8(w.substr(0, w.find(u'\t'))));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"za", "knih", "šel", "pře", "fráze", "slovo", "kniha", "forma",
                                               "dva slova"}));
}

// A group that notes, at its first prefix query, whether the processor said
// it was busy and whether another thread could take the dictionary lock.
class WatchingGroup : public lptest::FakeGroup {
public:
    using lptest::FakeGroup::FakeGroup;
    // Destroying a joinable thread ends the program. By now the search has returned and given up
    // the lock, so the waiting thread can take it and finish.
    ~WatchingGroup() override {
        if (other_.joinable()) other_.join();
    }
    int CheckPrefix(const char16_t* text) override {
        // Only the first query is watched: assigning a second thread to `other_` while the first
        // is still joinable would end the program.
        if (!watched_) {
            watched_ = true;
            busy = GetLangProc()->IsBusy();
            other_ = std::thread([this] {
                LockDicAccess();
                taken = true;
                UnlockDicAccess();
            });
            // Gives the other thread time to ask for the lock. If the lock were free, `taken`
            // would normally be set by now and `locked` would come out false.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            locked = !taken;
        }
        return lptest::FakeGroup::CheckPrefix(text);
    }
    bool busy = false, locked = false;
    // Atomic, as the other thread sets it while the query reads it.
    std::atomic<bool> taken{false};

private:
    bool watched_ = false;
    std::thread other_;
};

TEST_F(SlavicTest, QueriesRunUnderTheLockWhileBusy) {
    auto proc = Make<TLangProcRussian>("", "Russian.ctt");
    WatchingGroup group(proc.get());
    group.AddWord(u"дом");
    // Asked before and after the search as well, since the value seen inside the query proves
    // something only if the processor is not busy otherwise.
    EXPECT_FALSE(proc->IsBusy());
    MatchArray matches;
    EXPECT_EQ(proc->SearchLongest(&group, u"дом", nullptr, 0, 0, &matches), 3);
    EXPECT_TRUE(group.busy);
    EXPECT_TRUE(group.locked);
    EXPECT_FALSE(proc->IsBusy());
}

TEST_F(SlavicTest, WalkGrowsPhrasesAndStopsAtPunctuation) {
    auto proc = Make<TLangProcRussian>("", "Russian.ctt");
    lptest::FakeGroup group(proc.get());
    for (const char* w : {"железная дорога", "железная", "дорога"}) group.AddWord(lptest::U16(w));
    MatchArray matches;
    // 8 letters, a space and 6 letters make 15. The phrase wins over its first word, which is a
    // headword too, and no headword goes on with "идёт" yet.
    EXPECT_EQ(proc->SearchLongest(&group, u"железная дорога идёт", nullptr, 0, 0, &matches), 15);
    ASSERT_GT(matches.Count(), 0);
    EXPECT_EQ(U8(matches.Last()->word.view()), "железная дорога\tжелезная дорога");

    // A step without exact headwords may grow the phrase over spaces, not
    // after a comma.
    group.AddWord(u"железная дорога идёт");
    // With the longer headword in the group the same text answers 20, as the space and "идёт" add
    // 5.
    MatchArray spaced;
    EXPECT_EQ(proc->SearchLongest(&group, u"железная дорога идёт", nullptr, 0, 0, &spaced), 20);
    MatchArray split;
    group.AddWord(u"железная тропа идёт");
    // 8 is "железная" alone: the comma stops the walk, although the group holds the phrase without
    // a comma.
    EXPECT_EQ(proc->SearchLongest(&group, u"железная, тропа идёт", nullptr, 0, 0, &split), 8);
    EXPECT_EQ(split.IndexOf(u"железная тропа идёт\tжелезная тропа идёт"), -1);

    // A failing group ends the search with 0.
    group.FailQueries(5);
    MatchArray failed;
    EXPECT_EQ(proc->SearchLongest(&group, u"дорога", nullptr, 0, 0, &failed), 0);
    // CJK text is not this family's.
    EXPECT_EQ(proc->SearchLongest(&group, u"\u8F9E\u66F8", nullptr, 0, 0, &failed), 0);
}

TEST_F(SlavicTest, Alt2EntrySwitchesTheVowelRules) {
    std::string irreg = dir_.Write("irreg.txt", "alt2\t0\n");
    // The path has to be in the profile before the search, which reads the entry. Alt2() is still
    // true once the processor is made and turns false through the search, which is run here for
    // that effect alone.
    profile_.irreg1 = irreg;
    auto proc = Make<TLangProcRussian>("", "Russian.ctt");
    lptest::FakeGroup group(proc.get());
    EXPECT_TRUE(proc->Alt2());
    MatchArray matches;
    proc->SearchLongest(&group, u"дом", nullptr, 0, 0, &matches);
    EXPECT_FALSE(proc->Alt2());
}

TEST(SlavicProc, InterfaceAnswers) {
    TLangProcCzech cz;
    TLangProcRussian ru;
    TLangProcUkrainian uk;
    EXPECT_EQ(std::u16string(cz.GetLocaleName()), u"cs-CZ");
    EXPECT_EQ(std::u16string(ru.GetLocaleName()), u"ru-RU");
    EXPECT_EQ(std::u16string(uk.GetLocaleName()), u"uk-UA");
    EXPECT_EQ(cz.LanguageMask(), 0x7F91000u);
    EXPECT_EQ(ru.LanguageMask(), 0x7FB1000u);
    EXPECT_EQ(uk.LanguageMask(), 0x7FA1000u);
    EXPECT_TRUE(cz.UsesPopupRuleBit());
    EXPECT_TRUE(cz.IsIrregularByWord());
    tnstrW_vec list;
    EXPECT_FALSE(ru.SplitBigrams(u"", list));
    EXPECT_TRUE(ru.SplitBigrams(u"я", list));
    // Results are appended to the list: "я" is too short for a pair and stays whole, and "абв"
    // adds the overlapping pairs "аб" and "бв", which makes three entries in all.
    EXPECT_TRUE(ru.SplitBigrams(u"абв", list));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(std::u16string(list.Text(0)), u"я");
    EXPECT_EQ(std::u16string(list.Text(2)), u"бв");
}

}  // namespace

namespace {

// A group whose first query asks the registry to free every processor, as
// the end of the program does while a pop-up search still runs.
class FreeingGroup : public lptest::FakeGroup {
public:
    // Keeps a reference to the registry, which must therefore outlive the group.
    FreeingGroup(TLangProc* proc, TLangProcMan& man) : lptest::FakeGroup(proc), man_(man) {}
    int CheckPrefix(const char16_t* text) override {
        // The value -1 also marks that no query has come yet. FreeAll answers a count, so it
        // replaces the mark and runs only once.
        if (abandoned < 0) {
            // Has to be read before FreeAll, which empties the registry.
            busy = man_.IsBusy();
            abandoned = man_.FreeAll();
        }
        return lptest::FakeGroup::CheckPrefix(text);
    }
    bool busy = false;
    int abandoned = -1;

private:
    TLangProcMan& man_;
};

TEST_F(SlavicTest, RegistryCreatesTheFamilyAndKeepsItWhileSearching) {
    // The registry opens a processor when it first hands it out, so the directory has to be known
    // before the first GetById.
    profile_.program = QARN_BIN_DIR;
    TLangProcMan man;
    ASSERT_TRUE(RegisterLangProcs(man, false));
    // The cast checks which class an id really creates: 0x100011 and 0x80100010 both give the
    // Czech one.
    EXPECT_NE(dynamic_cast<TLangProcCzech*>(man.GetById(0x100011)), nullptr);
    EXPECT_NE(dynamic_cast<TLangProcCzech*>(man.GetById(0x80100010)), nullptr);
    EXPECT_NE(dynamic_cast<TLangProcUkrainian*>(man.GetById(0x300030)), nullptr);
    auto* ru = dynamic_cast<TLangProcRussian*>(man.GetById(0x200021));
    ASSERT_NE(ru, nullptr);
    // Filled levels show that the shipped rules were read when the processor was opened.
    EXPECT_FALSE(ru->Rules().levels.empty());

    FreeingGroup group(ru, man);
    group.AddWord(u"дом");
    MatchArray matches;
    // The processor is abandoned, not deleted, so the search ends normally.
    EXPECT_EQ(ru->SearchLongest(&group, u"дома", nullptr, 0, 0, &matches), 4);
    EXPECT_TRUE(group.busy);
    // The reference taken by GetById is still held during the search, so at least this processor
    // must be counted as abandoned.
    EXPECT_GE(group.abandoned, 1);
    EXPECT_EQ(matches.IndexOf(u"дом\tдом"), matches.Count() - 1);
}

}  // namespace

namespace {

TEST_F(SlavicTest, CjkTextKeepsEveryNumberedHeadword) {
    auto proc = Make<TLangProcCzech>("", "DefLangProc.ctt");
    lptest::FakeGroup group(proc.get());
    group.AddWord(u"辞書#一二三四五六七八");  // a tail the standard processor drops
    group.AddWord(u"辞典");
    MatchArray matches;
    // 2 counts the characters of "辞書", without the を after them. kNumbered asks for the entries
    // with a # after the word, and this one is kept in spite of its long tail.
    EXPECT_EQ(proc->SearchLongest(&group, u"辞書を", nullptr, 0, kNumbered, &matches), 2);
    EXPECT_EQ(matches.Count(), 1);
    MatchArray exact;
    EXPECT_EQ(proc->SearchLongest(&group, u"辞典を", nullptr, 0, 0, &exact), 2);
    EXPECT_EQ(exact.IndexOf(u"辞典"), 0);
}

}  // namespace

namespace {

TEST_F(SlavicTest, InterfaceCandidateSearchUsesTheCallersState) {
    // The single level entry а is an ending to remove, which takes "дома" to "дом".
    auto proc = Make<TLangProcRussian>("# Level: a\nа\n", "Russian.ctt");
    lptest::FakeGroup group(proc.get());
    group.AddWord(u"дом");
    // The caller owns this state: it brings the rules and the group, and its cache still holds the
    // looked-up stem after the call has returned.
    COMPARE_STRUCT cs(kSuffix, &group);
    char16_t phrase[1] = {0};
    MatchArray out;
    EXPECT_EQ(proc->SearchCandidates(&cs, u"дома", 0, phrase, &out), 4);
    EXPECT_EQ(out.IndexOf(u"дом\tдом"), 0);
    EXPECT_EQ(cs.cache.count(u"дом"), 1u);
    group.FailQueries(5);
    // A fresh state, so that no cached "дом" can answer in place of the failing group.
    COMPARE_STRUCT failing(kSuffix, &group);
    // A failing group gives -1 here, while SearchLongest answers 0 for it.
    EXPECT_EQ(proc->SearchCandidates(&failing, u"дома", 0, phrase, &out), -1);
}

}  // namespace
