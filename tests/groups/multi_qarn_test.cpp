/*
 * Checks a group of dictionaries as one merged word list: lookups, prefix queries, attributes,
 * edits and the processors that the dictionaries borrow. Each test writes small dictionary files
 * into its own folder, closes them, opens them in a group and compares the answers with a model or
 * with values worked out by hand. The order of opening fixes each dictionary's place, which the
 * sets, the edit calls and the expected results refer to. The processor tests install global hooks
 * before any dictionary opens and remove them before they give up their own references.
 */
#include "groups/multi_qarn.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "langproc/irreg_dic.h"
#include "langproc/langproc_man.h"
#include "langproc/langproc_simple.h"
#include "platform/temp_home.h"

namespace {

// One entry to be written by MakeDic; lists that leave out the attribute get 0.
struct Word {
    std::u16string word;
    std::u16string translation;
    uint8_t attr = 0;
};
using Words = std::vector<Word>;

std::string Utf8(const std::u16string& s) { return __tnstrW(s).ToUtf8(); }

// Gives each test an empty folder and the helpers that fill a group from files.
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A slash from a parameterised test name would split the folder name into two levels.
        for (char& c : name) if (c == '/') c = '_';
        folder_ = FreshFolder("mq_" + name);
    }

    // A new dictionary file holding `words`, closed again.
    std::u16string MakeDic(const std::string& name, const Words& words, int32_t lang = 0) {
        std::u16string path = Utf8ToU16(folder_ + "/" + name);
        Qarn q;
        // EXPECT is used here because the method returns a value, and the ASSERT macros compile
        // only in functions returning void.
        EXPECT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, lang), 0) << q.error();
        q.Close();
        EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        for (const Word& w : words) {
            Japa e;
            e.translation = w.translation.c_str();
            e.attribute = w.attr;
            EXPECT_EQ(q.Record(w.word.c_str(), &e, true), 0) << Utf8(w.word) << " " << q.error();
        }
        q.Close();
        return path;
    }
    // The position in files becomes the place in the group, and the flags apply to each file. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void OpenAll(MultiQarn& group, const std::vector<std::u16string>& files, uint32_t flags = 0) {
        for (const auto& f : files) ASSERT_EQ(group.Open(-1, f.c_str(), nullptr, nullptr, nullptr, flags, nullptr), 0);
    }

    std::string folder_;
};

// An empty list gives a set that chooses no dictionary, the same as DicSet().
DicSet SetOf(std::initializer_list<int> dics) {
    DicSet s;
    for (int i : dics) s.Set(i, true);
    return s;
}

// Three dictionaries with overlapping words, and a model of their merged
// word list: the smallest word not below the probe over the chosen
// dictionaries, and how many of them hold it.
const std::vector<Words> kThree = {
    {{u"apple", u"a0"}, {u"bank", u"b0"}, {u"cherry", u"c0"}, {u"zebra", u"z0"}},
    {{u"apple", u"a1"}, {u"apricot", u"p1"}, {u"bank#1", u"k1"}, {u"\u00e9clair", u"e1"}},
    {{u"banana", u"n2"}, {u"bank", u"b2"}, {u"cherry", u"c2"}, {u"\u65e5\u672c", u"j2"}},
};

// An empty word with count 0 means that nothing lies at or after the probe.
struct Nearest {
    std::u16string word;
    int count = 0;
};

// The map orders words by UTF-16 units, which puts the accented and the Japanese word after zebra.
// Over all three dictionaries the probe "applf" leads to apricot with count 1, and "bank" to
// itself with count 2.
Nearest ModelNearest(const std::u16string& probe, const DicSet& set) {
    std::map<std::u16string, int> holders;
    for (int i = 0; i < 3; ++i) {
        if (!set.Has(i)) continue;
        for (const Word& w : kThree[i]) holders[w.word]++;
    }
    auto it = holders.lower_bound(probe);
    return it == holders.end() ? Nearest{} : Nearest{it->first, it->second};
}

TEST_F(GroupTest, MergedLookupsOfThreeDictionariesFollowTheModel) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", kThree[0]), MakeDic("b.dic", kThree[1]), MakeDic("c.dic", kThree[2])});
    ASSERT_EQ(group.Count(), 3);
    const std::vector<std::u16string> probes = {u"", u"a", u"apple", u"applf", u"apricot", u"b", u"bank", u"bank#",
                                                u"cherry", u"d", u"zebra", u"zz", u"\u00e9", u"\u65e5", u"\uffff"};
    // The empty set at the end checks that a group with nothing chosen answers like an empty
    // dictionary.
    const std::vector<DicSet> sets = {DicSet::All(), SetOf({0}), SetOf({1, 2}), SetOf({2}), DicSet()};
    for (const DicSet& set : sets) {
        for (const std::u16string& probe : probes) {
            SCOPED_TRACE(Utf8(probe) + " set " + std::to_string(set.bits[0] & 7));
            Nearest want = ModelNearest(probe, set);
            __tnstrW got;
            EXPECT_EQ(group.SearchNearest(probe.c_str(), &got, nullptr, set), want.count);
            EXPECT_EQ(got.ToWideString(), want.word);
            // The count has to be tested too: for the empty probe and the empty set the model's
            // word is empty and equals the probe although nothing was found. FindExact answers 1
            // or 0, not the number of holders.
            EXPECT_EQ(group.FindExact(probe.c_str(), nullptr, set), want.count > 0 && want.word == probe ? 1 : 0);
            int holders = 0;
            for (int i = 0; i < 3; ++i) {
                for (const Word& w : kThree[i]) holders += set.Has(i) && w.word == probe ? 1 : 0;
            }
            // Unlike FindExact this counts the holders, so apple over the whole group gives 2.
            EXPECT_EQ(group.CountExact(probe.c_str(), set, -1), holders);
            EXPECT_EQ(group.Exists(probe.c_str(), nullptr, set), holders > 0 ? 1 : 0);
        }
    }
    // Equal keys are one merged entry, the lower dictionary first.
    Japa merged;
    __tnstrW word;
    ASSERT_EQ(group.SearchNearest(u"apple", &word, &merged, DicSet::All()), 2);
    std::u16string t = merged.translation.ToWideString();
    ASSERT_NE(t.find(u"a0"), std::u16string::npos);
    EXPECT_LT(t.find(u"a0"), t.find(u"a1"));
    // The probe apq lies between apple and apricot. Only dictionary 1 holds apricot, so the entry
    // is its text alone, with nothing left of the earlier merge.
    ASSERT_EQ(group.SearchNearest(u"apq", &word, &merged, DicSet::All()), 1);
    EXPECT_EQ(merged.translation.ToWideString(), u"p1");

    // The lowest place wins: cherry is in 0 and 2. A word that no dictionary holds gives -1.
    EXPECT_EQ(group.FindFirstDic(u"cherry", -1), 0);
    EXPECT_EQ(group.FindFirstDic(u"banana", -1), 2);
    EXPECT_EQ(group.FindFirstDic(u"none", -1), -1);
    Japa entry;
    EXPECT_EQ(group.ReadWordAt(u"bank#1", &entry, 1), 1);
    EXPECT_EQ(entry.translation.ToWideString(), u"k1");
    EXPECT_EQ(group.ReadWordAt(u"bank#1", nullptr, 0), 0);

    // A state of its own walks the same list.
    std::unique_ptr<TMultiAllSearchParam> own(group.NewSearchParam());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(group.FindExactParam(u"bank", nullptr, DicSet::All(), own.get()), 1);
    // The lookup itself returned 1; the number of holders is left in the state. The key bank#1 in
    // dictionary 1 is a different word and does not count.
    EXPECT_EQ(own->sameCount, 2);
}

TEST_F(GroupTest, CheckPrefixTellsHowTheTextBeginsHeadwords) {
    // The answers expected for "run" run from 3, a headword or its form before the TAB that equals
    // the text, through 2, where a space, an s or a bar follows, and 1 for a longer word that
    // merely begins so, down to 0.
    struct Case {
        Words first, second;
        int expected;
    };
    const std::vector<Case> cases = {
        {{{u"run", u"x"}}, {}, 3},    {{{u"run\tRun", u"x"}}, {}, 3}, {{{u"run up", u"x"}}, {}, 2},
        {{{u"runs", u"x"}}, {}, 2},   {{{u"run|on", u"x"}}, {}, 2},   {{{u"runner", u"x"}}, {}, 1},
        {{{u"rut", u"x"}}, {}, 0},    {{}, {}, 0},
        // Each dictionary answers for its first key not below the text;
        // the highest answer of the group counts.
        {{{u"runner", u"x"}, {u"runs", u"x"}}, {}, 1},
        {{{u"runner", u"x"}}, {{u"runs", u"x"}}, 2},
        {{{u"rut", u"x"}}, {{u"run", u"x"}}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        MultiQarn group;
        // The cases share one folder, so the number keeps their file names apart.
        std::string tag = std::to_string(n++);
        OpenAll(group, {MakeDic("p" + tag + ".dic", c.first), MakeDic("q" + tag + ".dic", c.second)});
        EXPECT_EQ(group.CheckPrefix(u"run", DicSet::All()), c.expected) << "case " << tag;
        // An empty text begins every word, yet the answer is 0 even when the group holds
        // headwords.
        EXPECT_EQ(group.CheckPrefix(u"", DicSet::All()), 0);
    }
}

TEST_F(GroupTest, CollectWordsGathersDistinctHeadwordsOfTheKey) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"bank", u"1"}, {u"bank#1", u"2"}, {u"banker", u"3"}}),
                    MakeDic("b.dic", {{u"bank#1", u"4"}, {u"bank#2", u"5"}, {u"bank\tBank", u"6"}, {u"ban", u"7"}})});
    auto items = [](const tnstrW_vec& list) {
        std::set<std::u16string> out;
        for (int i = 0; i < list.Count(); ++i) out.insert(list.Text(i));
        // The set drops repeats, so equal sizes prove that the list held each word once. That
        // matters for bank#1, which both dictionaries contain.
        EXPECT_EQ(out.size(), static_cast<size_t>(list.Count()));  // no word twice
        return out;
    };
    tnstrW_vec hash;
    ASSERT_TRUE(group.CollectHashWords(u"bank", hash, DicSet::All()));
    // Only the numbered forms count here; plain bank, the form with a TAB and the longer banker
    // are left out.
    EXPECT_EQ(items(hash), (std::set<std::u16string>{u"bank#1", u"bank#2"}));
    tnstrW_vec words;
    ASSERT_TRUE(group.CollectWords(u"bank", words, DicSet::All()));
    // Adds plain bank and the headword with a TAB, whose part before the TAB is the key. Neither
    // banker nor ban qualifies.
    EXPECT_EQ(items(words), (std::set<std::u16string>{u"bank", u"bank#1", u"bank#2", u"bank\tBank"}));
    tnstrW_vec none;
    EXPECT_FALSE(group.CollectHashWords(u"bank", none, SetOf({})));
    EXPECT_FALSE(group.CollectWords(u"bat", none, DicSet::All()));
    // Both failed calls left the list empty.
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(GroupTest, FindDicOfTextPosMapsAShownPositionToItsDictionary) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"cat", u"feline"}}), MakeDic("b.dic", {{u"dog", u"canine"}}),
                    MakeDic("c.dic", {{u"cat", u"pet"}})});
    Japa merged;
    ASSERT_EQ(group.SearchNearest(u"cat", nullptr, &merged, DicSet::All()), 2);
    const std::u16string shown = merged.translation.ToWideString();
    // The parts are joined by one line break: feline fills positions 0 to 5, the break is 6, and
    // pet fills 7 to 9. Dictionary 1 lacks the word and adds no part, so pet maps to place 2.
    ASSERT_EQ(shown, u"feline\npet");
    struct Case {
        int pos, len, dic, offset;
    };
    // A position at the very end of a part still belongs to it: 6 is behind feline and 10 behind
    // pet. The selection 4+4 reaches from one part into the other and has no single dictionary,
    // though its offset of 4 is reported.
    for (const Case& c : std::vector<Case>{{0, 0, 0, 0}, {2, 3, 0, 2}, {6, 0, 0, 6}, {7, 0, 2, 0}, {8, 2, 2, 1},
                                           {4, 4, -1, 4}, {10, 0, 2, 3}, {11, 0, -1, 0}}) {
        // No case expects -9, so the offset check also shows that the call wrote a value.
        int offset = -9;
        EXPECT_EQ(group.FindDicOfTextPos(u"cat", 1, c.pos, c.len, DicSet::All(), shown.c_str(), &offset), c.dic)
            << c.pos << "+" << c.len;
        EXPECT_EQ(offset, c.offset) << c.pos;
    }
    int offset = -9;
    EXPECT_EQ(group.FindDicOfTextPos(u"cat", 3, 0, 0, DicSet::All(), shown.c_str(), &offset), -1);
    EXPECT_EQ(offset, 0);
}

TEST_F(GroupTest, AGroupRefusesTooManyDictionariesAndAnotherLanguage) {
    std::u16string first = MakeDic("a.dic", {{u"w", u"x"}}, 0x0001);
    // The ids 0x0001 and 0x0301 agree in their low byte and may share a group; 0x0002 differs
    // there and is refused.
    std::u16string same_low = MakeDic("b.dic", {}, 0x0301);
    std::u16string other = MakeDic("c.dic", {}, 0x0002);
    MultiQarn group;
    OpenAll(group, {first, same_low});
    EXPECT_EQ(group.Open(-1, other.c_str(), nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(group.GetError(), MultiQarn::kErrLanguage);
    // A refused dictionary takes no place in the group.
    EXPECT_EQ(group.Count(), 2);
    EXPECT_EQ(FindQarn(other.c_str()), nullptr);  // closed and given back

    // One file opened again and again fills the group as well as many do.
    while (group.Count() < MultiQarn::kMaxDics) {
        ASSERT_EQ(group.Open(-1, first.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    }
    EXPECT_EQ(group.Open(-1, same_low.c_str(), nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(group.GetError(), MultiQarn::kErrTooMany);
    EXPECT_EQ(group.Count(), MultiQarn::kMaxDics);
    EXPECT_EQ(group.FindExact(u"w", nullptr, DicSet::All()), 1);
    group.CloseAll();
    EXPECT_EQ(group.Count(), 0);
    // One CloseAll gives up all the openings of the same file, however often the loop above
    // repeated them.
    EXPECT_EQ(FindQarn(first.c_str()), nullptr);

    // A missing file fails with the engine's error.
    EXPECT_EQ(group.Open(-1, Utf8ToU16(folder_ + "/none.dic").c_str(), nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(group.GetError(), 1);
}

TEST_F(GroupTest, TargetsFollowTheReadOnlyDictionaries) {
    std::u16string a = MakeDic("a.dic", {{u"w", u"x"}});
    std::u16string b = MakeDic("b.dic", {{u"w", u"y"}});
    MultiQarn all_ro;
    // With each dictionary opened read-only there is no target: the mask and the first target are
    // -1 and the count is 0.
    OpenAll(all_ro, {a, b}, kQarnReadOnly);
    EXPECT_EQ(all_ro.GetTargetMask(3), -1);
    EXPECT_EQ(all_ro.CountTargets(8), 0);
    EXPECT_EQ(all_ro.FindFirstTarget(8), -1);
    all_ro.CloseAll();

    MultiQarn mixed;
    ASSERT_EQ(mixed.Open(-1, a.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    ASSERT_EQ(mixed.Open(-1, b.c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr), 0);
    EXPECT_NE(mixed.GetTargetMask(3), -1);
    // Only the first dictionary can be written to, so one target remains.
    EXPECT_EQ(mixed.CountTargets(8), 1);
    EXPECT_EQ(mixed.FindFirstTarget(2), 1);
    // Both dictionaries hold the word, but the last argument narrows the count to one of them. The
    // group lookups above pass -1 there and count all holders.
    EXPECT_EQ(mixed.CountExact(u"w", DicSet::All(), 2), 1);
    EXPECT_EQ(mixed.FindDicByPath(b.c_str()), 1);
    EXPECT_EQ(mixed.FindDicByPath(u"/none"), -1);
}

TEST_F(GroupTest, TheMemoryMarkOfAReadOnlyWordLivesInAPlaceholder) {
    std::u16string mine = MakeDic("mine.dic", {{u"other", u"o"}});
    std::u16string shipped = MakeDic("shipped.dic", {{u"word", u"w"}});
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, mine.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    ASSERT_EQ(group.Open(-1, shipped.c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr), 0);

    EXPECT_EQ(group.ChangeAttr(u"word", 0x40, true, 0), -2);  // only the memory mark gets a placeholder
    // The refused change must not leave an empty word behind in the writable dictionary.
    EXPECT_EQ(group.Dic(0)->ExistWord(u"word"), 0);
    EXPECT_EQ(group.ChangeAttr(u"word", 0x20, true, 0), 0);
    Japa placeholder;
    ASSERT_EQ(group.Dic(0)->FindWord(u"word", &placeholder), 1);
    // The writable dictionary now has an entry whose only purpose is to carry the mark; its text
    // is a bare question mark.
    EXPECT_EQ(placeholder.translation.ToWideString(), u"?");
    EXPECT_EQ(placeholder.attribute, 0x20);
    EXPECT_EQ(group.GetAttr(u"word"), 0x20);

    // Clearing the mark takes the last use from the placeholder, so the word disappears from the
    // writable dictionary again, while the shipped one was never written to.
    EXPECT_GT(group.ChangeAttr(u"word", 0x20, false, 0x20), 0);
    EXPECT_EQ(group.Dic(0)->ExistWord(u"word"), 0);  // it added nothing any more
    EXPECT_EQ(group.GetAttr(u"word"), 0);

    MultiQarn single;
    ASSERT_EQ(single.Open(-1, shipped.c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr), 0);
    // With the read-only dictionary alone in the group there is nowhere to put a placeholder, so
    // even the memory mark is refused.
    EXPECT_EQ(single.ChangeAttr(u"word", 0x20, true, 0), -2);
}

TEST_F(GroupTest, AttributesCombineTheFirstLevelWithEveryMark) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"w", u"x", 0x03}}), MakeDic("b.dic", {{u"w", u"y", 0x45}}),
                    MakeDic("c.dic", {{u"v", u"z", 0x80}})});
    // The level 3 comes from the first holder and the level 5 of the second is ignored, while the
    // second's mark 0x40 is added: 0x03 and 0x40 make 0x43. The third dictionary does not hold the
    // word, so its 0x80 plays no part.
    EXPECT_EQ(group.GetAttr(u"w"), 0x43);
    // The result counts the dictionaries that hold the word; the third is not given an entry for
    // it.
    EXPECT_EQ(group.SetAttrAll(u"w", 0x80), 2);
    EXPECT_EQ(group.GetAttr(u"w"), 0xC3);
    // The set limits the change to dictionary 1, so the first one keeps its 0x80.
    EXPECT_EQ(group.ChangeAttrBits(u"w", 0, 0x80, SetOf({1})), 1);
    EXPECT_EQ(group.Dic(1)->GetAttr(u"w") & 0x80, 0);
    EXPECT_EQ(group.ResetAttrAll(u"w", 0x80), 2);  // cleared, or clear already
}

TEST_F(GroupTest, ThreadUpAllUndoesItsRegistrationsWhenOneIsRefused) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {}), MakeDic("b.dic", {}), MakeDic("c.dic", {})});
    ASSERT_TRUE(group.ThreadUpAll());
    EXPECT_EQ(group.Dic(0)->thread_count(), 1);
    // Takes back the registrations of the successful call, so the zeros expected below can only
    // come from the undoing of the failed one.
    group.ThreadDownAll();
    // Closed directly, the dictionary keeps its place in the group. Being last, it is reached
    // after the other two have registered.
    group.Dic(2)->Close();  // no longer open: it refuses workers
    EXPECT_FALSE(group.ThreadUpAll());
    EXPECT_EQ(group.Dic(0)->thread_count(), 0);
    EXPECT_EQ(group.Dic(1)->thread_count(), 0);
}

TEST_F(GroupTest, ASearchRefusesADictionaryClosedOutright) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"wa", u"x"}}), MakeDic("b.dic", {{u"wb", u"y"}}),
                    MakeDic("c.dic", {{u"wc", u"z"}})});
    group.Dic(1)->Close();
    EXPECT_EQ(group.InitSearch(u"w", 0x1001, nullptr), -1);
    // The group remembers the place at which the start failed, and the dictionary itself keeps the
    // reason.
    EXPECT_EQ(group.lastIndex, 1);
    EXPECT_EQ(group.Dic(1)->error(), 7);
}

TEST_F(GroupTest, EditsGoToTheChosenDictionary) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"w", u"x"}}), MakeDic("b.dic", {})});
    Japa e;
    e.translation = u"new";
    // The last argument is the place in the group. Dictionary 1 starts out empty, so finding n
    // there shows that the edit did not go to the first dictionary.
    EXPECT_EQ(group.Record(u"n", &e, 1), 0);
    EXPECT_EQ(group.FindFirstDic(u"n", -1), 1);
    EXPECT_EQ(group.Rename(u"n", u"m", 1), 0);
    EXPECT_EQ(group.FindFirstDic(u"m", -1), 1);
    e.translation = u"changed";
    EXPECT_EQ(group.Update(u"w", &e, 0), 0);
    Japa got;
    ASSERT_EQ(group.ReadWordAt(u"w", &got, 0), 1);
    EXPECT_EQ(got.translation.ToWideString(), u"changed");
    EXPECT_EQ(group.Erase(u"m", 1), 0);
    EXPECT_EQ(group.Exists(u"m", nullptr, DicSet::All()), 0);
}

// A processor that folds typed words to lower case, lent to every
// dictionary that opens while it is installed.
class LowerCaseProc : public TLangProcSimple {
public:
    // A null word is treated as empty, since a std::u16string cannot be built from a null pointer.
    __tnstrW Normalize(const char16_t* word) override {
        std::u16string w(word ? word : u"");
        for (char16_t& c : w) c = CharLowerW(c);
        return __tnstrW(w);
    }
};

// The hooks are plain functions without a context argument, so the processor they lend has to be
// reachable as a global.
LowerCaseProc* g_proc = nullptr;

bool LendProc(uint32_t, DicLangProc** processor, const CodeContext** context) {
    // Each loan adds a reference that GiveBackProc releases, so the count stays balanced however
    // many dictionaries open and close.
    AddRefLangProc(g_proc);
    *processor = g_proc;
    *context = g_proc->GetCodeContext();
    return true;
}
// The dictionaries know the processor only as a DicLangProc, while the reference counting works on
// TLangProc, hence the cast back.
void GiveBackProc(DicLangProc* processor) { ReleaseLangProc(static_cast<TLangProc*>(processor)); }

// Lends one shared processor to the dictionaries opened during a test, whatever id they ask for.
class ProcGroupTest : public GroupTest {
protected:
    void SetUp() override {
        GroupTest::SetUp();
        g_proc = new LowerCaseProc;
        // Without this reference the processor would depend on the loans alone, and g_proc could
        // dangle once the last dictionary had given it back.
        AddRefLangProc(g_proc);  // the test's own reference
        IndexData::SetLangProcHooks(LendProc, GiveBackProc);
    }
    void TearDown() override {
        // The hooks go first, so that no later opening can be lent a processor that has been
        // released.
        IndexData::SetLangProcHooks(nullptr, nullptr);
        ReleaseLangProc(g_proc);
        g_proc = nullptr;
    }
};

TEST_F(ProcGroupTest, TheFirstDictionaryLendsTheGroupItsProcessorAndFormLists) {
    std::u16string a = MakeDic("a.dic", {{u"run", u"x"}});
    std::u16string b = MakeDic("b.dic", {});
    // The list lies beside a.dic under the same base name, which is how opening the dictionary
    // finds it.
    WriteFileBytes(folder_ + "/a.irg", "went\tgo\r\n");
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, a.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(group.GetLangProc(), g_proc);
    EXPECT_EQ(g_proc->IrregularForms().FileCount(), 1);
    ASSERT_EQ(group.Open(-1, b.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(g_proc->IrregularForms().FileCount(), 1);  // b has no list beside it
    EXPECT_EQ(g_proc->UserForms().FileCount(), 0);
    // Typed text is folded by the processor's table before it is looked up.
    EXPECT_EQ(group.CheckPrefix(u"RUN", DicSet::All()), 3);
    // Folded to ru, the text only begins the longer headword run, so the answer is 1 rather than
    // 3.
    EXPECT_EQ(group.CheckPrefix(u"RU", DicSet::All()), 1);

    // Closing the last place first keeps the number of the other dictionary unchanged.
    group.Close(1);
    group.Close(0);
    // An empty group has no processor; the next dictionary to open as the first one supplies it
    // again.
    EXPECT_EQ(group.GetLangProc(), nullptr);
    ASSERT_EQ(group.Open(-1, b.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(group.GetLangProc(), g_proc);
}

// Folds as LowerCaseProc does and, as the Russian processor's table does,
// YO to YE; lent to the dictionaries of processor id 0x20000, which share
// the language byte of LowerCaseProc's 0x10000.
class YoFoldProc : public LowerCaseProc {
public:
    __tnstrW Normalize(const char16_t* word) override {
        // The qualified call runs the lower-casing of the base class; an unqualified one would
        // call this method again without end.
        std::u16string w(LowerCaseProc::Normalize(word).view());
        for (char16_t& c : w)
            if (c == u'\u0401' || c == u'\u0451') c = u'\u0435';
        return __tnstrW(w);
    }
};

YoFoldProc* g_yoProc = nullptr;

bool LendByProcessorId(uint32_t id, DicLangProc** processor, const CodeContext** context) {
    // Any id other than 0x20000 gets the plain lower-case processor.
    TLangProc* lent = id == 0x20000 ? static_cast<TLangProc*>(g_yoProc) : g_proc;
    AddRefLangProc(lent);
    *processor = lent;
    *context = lent->GetCodeContext();
    return true;
}

class MixedProcGroupTest : public ProcGroupTest {
protected:
    void SetUp() override {
        ProcGroupTest::SetUp();
        g_yoProc = new YoFoldProc;
        AddRefLangProc(g_yoProc);
        // Replaces the hooks that the base SetUp installed, and only after the second processor
        // exists.
        IndexData::SetLangProcHooks(LendByProcessorId, GiveBackProc);
    }
    void TearDown() override {
        // The base removes the hooks first, so the second processor can be released without being
        // lent once more.
        ProcGroupTest::TearDown();
        ReleaseLangProc(g_yoProc);
        g_yoProc = nullptr;
    }
    // The first headword from the typed text on, as the word list's typing
    // positions the group: the prefix walks, then the jump.
    std::u16string FirstTyped(MultiQarn& group, const char16_t* typed) {
        TMultiAllSearchParam state(&group);
        // The question mark tells a failed start from the empty string, which means that the walk
        // ended without a hit.
        if (group.InitIncSearch(typed, &state) != 0 || group.JumpSearch(typed, false, true, &state) != 0) return u"?";
        for (;;) {
            __tnstrW word;
            const int r = group.NextSearchStep(&word, nullptr, DicSet::All(), &state);
            if (r == 1) return std::u16string(word.view());
            if (r != 0) return u"";
        }
    }
};

// Each dictionary of a group finds a typed word by the form its own
// processor stores it under, not by the group's first processor's.
TEST_F(MixedProcGroupTest, ATypedWordIsFormedByEachDictionarysOwnProcessor) {
    // Stored as the converter stores a headword: its processor's form, TAB, the word.
    const auto stored = [](TLangProc* proc, const char16_t* word) {
        // For the second word the two processors store different forms: this one's YO becomes YE
        // before the TAB, while the word behind the TAB keeps its spelling.
        return Word{std::u16string(JoinKeyWord(word, proc->Normalize(word).c_str()).view()), u"t"};
    };
    MultiQarn group;
    // The ids 0x10000 and 0x20000 have the same low byte, so the group accepts both dictionaries
    // although their processors differ.
    OpenAll(group, {MakeDic("lower.dic", {stored(g_proc, u"\u0451\u043b\u043a\u0430")}, 0x10000),
                    MakeDic("yo.dic", {stored(g_yoProc, u"\u0451\u0436")}, 0x20000)});
    ASSERT_EQ(group.GetLangProc(), g_proc);
    // The group's first processor would only lower-case the typed text and leave its YO, which
    // does not begin the stored form of the second dictionary.
    EXPECT_EQ(FirstTyped(group, u"\u0401\u0416"), u"\u0435\u0436\t\u0451\u0436") << "the second dictionary's form";
    EXPECT_EQ(FirstTyped(group, u"\u0401\u041b"), u"\u0451\u043b\u043a\u0430\t\u0451\u043b\u043a\u0430")
        << "the first dictionary's form";
}

TEST_F(GroupTest, ProcessorQueriesFromTwoThreadsShareTheGroupSafely) {
    MultiQarn group;
    OpenAll(group, {MakeDic("a.dic", {{u"run", u"x"}, {u"bank#1", u"y"}}), MakeDic("b.dic", {{u"runner", u"z"}})});
    // Through this interface the queries take no set, as a processor would call them.
    TLangProcGroup& queries = group;
    auto worker = [&queries](int* wrong) {
        for (int i = 0; i < 300; ++i) {
            tnstrW_vec words;
            // The two texts have different answers, 3 for the whole word run and 1 for the
            // beginning of runner, so a result mixed up between the threads would be noticed.
            if (queries.CheckPrefix(u"run") != 3 || queries.CheckPrefix(u"runn") != 1) ++*wrong;
            if (!queries.CollectHashWords(u"bank", words) || words.Count() != 1) ++*wrong;
        }
    };
    int wrong_a = 0, wrong_b = 0;
    std::thread a(worker, &wrong_a);
    std::thread b(worker, &wrong_b);
    a.join();
    b.join();
    // Each thread has a counter of its own, and both are read only after the joins, so counting
    // needs no lock.
    EXPECT_EQ(wrong_a + wrong_b, 0);
}

TEST_F(GroupTest, GroupWideServicesReachEveryDictionary) {
    std::filesystem::create_directories(folder_ + "/one");
    std::filesystem::create_directories(folder_ + "/two/links");
    std::filesystem::create_directories(folder_ + "/extra");
    std::u16string a = MakeDic("one/a.dic", {{u"w", u"x"}});
    std::u16string b = MakeDic("two/b.dic", {{u"v", u"y"}});
    WriteFileBytes(folder_ + "/two/links/pic.png", "p");
    WriteFileBytes(folder_ + "/extra/note.txt", "n");
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, a.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    // Only the second dictionary is given a link folder, so the place 1 returned for pic.png shows
    // whose folder was used.
    ASSERT_EQ(group.Open(-1, b.c_str(), nullptr, nullptr, Utf8ToU16(folder_ + "/two/links").c_str(), 0, nullptr), 0);
    __tnstrW found;
    EXPECT_EQ(group.FindLinkedFile(u"pic.png", nullptr, found), 1);
    EXPECT_EQ(found.ToUtf8(), folder_ + "/two/links/pic.png");
    // A file from the extra folder is reported with 0, so a caller must not take 0 as a failure; a
    // missing file gives -1.
    EXPECT_EQ(group.FindLinkedFile(u"note.txt", Utf8ToU16(folder_ + "/extra").c_str(), found), 0);
    EXPECT_EQ(group.FindLinkedFile(u"none.txt", Utf8ToU16(folder_ + "/extra").c_str(), found), -1);

    // Closed files open again at the next lookup.
    EXPECT_EQ(group.TempCloseAll(), 2);
    // The dictionaries keep their places while their files are closed, so the lookup needs no new
    // Open.
    EXPECT_EQ(group.FindExact(u"v", nullptr, DicSet::All()), 1);
    group.SetFastMode(true);
    Japa e;
    e.translation = u"t";
    EXPECT_EQ(group.Record(u"u", &e, 0), 0);
    // The record was written while the fast mode was on and must still be found after it is
    // switched off.
    group.SetFastMode(false);
    EXPECT_EQ(group.FindExact(u"u", nullptr, DicSet::All()), 1);
    // The result is the earlier state of the filter bit: off before this call, on before the next
    // one.
    EXPECT_FALSE(group.SetLoadFilter(0x4, true));
    EXPECT_TRUE(group.SetLoadFilter(0x4, false));
    EXPECT_FALSE(group.HasSpecialDic());
    // Local dictionaries have no server to send to or to sync with.
    EXPECT_EQ(group.SendPendingEdits(), 0);
    EXPECT_EQ(group.SyncSharedDics(true), 2);
    EXPECT_EQ(group.SetOnlineFlag(1), 2);
    // The flag was accepted for both dictionaries above, yet that alone does not make a local one
    // count as online.
    EXPECT_FALSE(group.HasOnlineDic());
}

}  // namespace
