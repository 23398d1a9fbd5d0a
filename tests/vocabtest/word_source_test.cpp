// The word sources over real dictionaries, the bracket cuts, the choice
// pool and the stored settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "groups/dic_group.h"
#include "vocabtest/choice_words.h"
#include "vocabtest/test_stat.h"
#include "vocabtest/word_cut.h"
#include "vocabtest_env.h"

namespace {

// Draws until the source ends or `limit` words were collected.
std::vector<std::u16string> Drain(TWSearchDic& source, const WTestSetting& s, int limit, TestStat* out = nullptr) {
    // A private TestStat collects the words, so the source is driven without the engine or a
    // model.
    TestStat stat(s.TestForm, 4);
    stat.SetLimit(limit);
    // A call may end without adding a word, so the loop counts calls as well as words; the cap
    // stops a source that neither delivers nor ends.
    for (int calls = 0; calls < 1'000'000 && !stat.ended() && stat.collected() < limit; ++calls) source.NextWord(stat, s);
    std::vector<std::u16string> words;
    for (int i = 0; i < stat.collected(); ++i) words.push_back(stat.Word(i));
    // The caller gets a new TestStat that carries the end code but none of the words. If the limit
    // was reached first, it is left as not ended.
    if (out) {
        *out = TestStat(s.TestForm, 4);
        if (stat.ended()) out->End(stat.end_code());
    }
    return words;
}

TEST_F(VocabTest, OrderedAndRandomDrawsKeepToTheMarkLevelAndRange) {
    // Levels 0..15 over 400 words, every third one marked, in two dictionaries.
    std::vector<TestWord> a, b;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "w%04d", i);
        // The level comes from i % 16 and the mark from i % 3, so both can be worked out again
        // from the name. For i = 21 the byte is 5 | 0x20 = 0x25.
        TestWord w{Utf8ToU16(name), u"t", static_cast<uint8_t>((i % 16) | (i % 3 == 0 ? 0x20 : 0))};
        (i % 2 ? a : b).push_back(w);
    }
    Group({MakeDic("a.dic", a), MakeDic("b.dic", b)});
    struct Case {
        bool memory, level;
        int low, high;
    };
    // Each case has to offer at least the 30 words drawn. The tightest is marked words of levels
    // 12 to 15: of the numbers 0 to 399, 34 are divisible by 3 with a remainder of 12 to 15 by 16.
    for (const Case c : {Case{true, false, 0, 15}, Case{false, true, 3, 5}, Case{true, true, 12, 15},
                         Case{false, true, 1, 15}}) {
        for (int order : {0, 1}) {
            SCOPED_TRACE(std::to_string(order) + " " + std::to_string(c.memory) + " " + std::to_string(c.low) +
                         "-" + std::to_string(c.high));
            WTestSetting s = Setting(0, 30, order);
            s.FMemory = c.memory;
            s.FLevel = c.level;
            s.Level1 = c.low;
            s.Level2 = c.high;
            TWSearchDic source(group_.get(), nullptr);
            if (order == 1)
                source.StartOrdered(TWSearchDic::SearchText(s), TWSearchDic::SearchMode(s));
            else
                source.StartRandom(99);
            const auto words = Drain(source, s, 30);
            EXPECT_EQ(words.size(), 30u);
            // A word drawn twice would make the set smaller than the list.
            EXPECT_EQ(std::set<std::u16string>(words.begin(), words.end()).size(), words.size());
            for (const auto& w : words) {
                // Takes the number back out of the name, w0021 giving 21, and checks it against
                // the rule that built the attribute, without reading the dictionary again.
                const int i = std::stoi(U8(w).substr(1));
                if (c.memory) {
                    EXPECT_EQ(i % 3, 0) << U8(w);
                }
                if (c.level) {
                    EXPECT_TRUE(i % 16 >= c.low && i % 16 <= c.high) << U8(w);
                }
            }
            if (order == 1) {
                // Odd numbers are in one file and even ones in the other, so a sorted result means
                // that the ordered search merges both dictionaries instead of going through them
                // one after the other.
                EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
            }
        }
    }
}

TEST_F(VocabTest, ASelectionWithoutIndexBlocksEndsAtOnce) {
    Group({MakeDic("empty.dic", {}), MakeDic("a.dic", Numbered("w", 5))});
    WTestSetting s = Setting(0, 5, 0);
    TWSearchDic source(group_.get(), nullptr);
    source.StartRandom(1);
    TestStat stat(0, 4);
    stat.SetLimit(5);
    // Starts from an empty set and adds dictionary 0 alone, the one without words. The five words
    // of a.dic must stay out of reach.
    stat.selection = DicSet();
    stat.selection.Set(0, true);
    // The call that finds nothing to draw from returns 0 and sets the end code; the call after it
    // returns that code, -2.
    EXPECT_EQ(source.NextWord(stat, s), 0);
    EXPECT_TRUE(stat.ended());
    EXPECT_EQ(stat.end_code(), -2);
    EXPECT_EQ(source.NextWord(stat, s), -2);
}

TEST_F(VocabTest, ARandomDrawRunsASmallDictionaryDryAndMarksBlocksPastTheEnd) {
    // One index block: half the block draws land one past it.
    Group({MakeDic("a.dic", Numbered("w", 12))});
    // Asks for more than the 12 words there are, so the draw has to end by running dry and not by
    // reaching its number.
    WTestSetting s = Setting(0, 50, 0);
    TWSearchDic source(group_.get(), nullptr);
    source.StartRandom(5);
    TestStat end(0, 4);
    const auto words = Drain(source, s, 50, &end);
    EXPECT_EQ(std::set<std::u16string>(words.begin(), words.end()).size(), words.size());
    EXPECT_EQ(words.size(), 12u);
    EXPECT_EQ(end.end_code(), -2);
    // The single index block has number 0, so 1 is the draw that lands just past it. It has to be
    // noted as tried, or the source could not tell that nothing is left to draw.
    EXPECT_TRUE(source.tried().count(1u));
}

TEST_F(VocabTest, TheSpellingTestAsksAnnotatedHeadwordsWithoutTheirBrackets) {
    Group({MakeDic("a.dic", {{u"word {x}", u"t"}})});
    for (int form : {0, 1}) {
        WTestSetting s = Setting(form, 1, 0);
        // On for both forms, to show that form 0 still asks the full headword and form 1 the cut
        // one. The space before the bracket stays, which is why "word " is expected.
        s.RemoveSymbol = true;
        TWSearchDic source(group_.get(), nullptr);
        source.StartRandom(3);
        const auto words = Drain(source, s, 1);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0], form == 0 ? u"word {x}" : u"word ");
    }
    // A changed mark of the cut question lands on the headword.
    services_.script = [](const std::u16string&, int, const Japa&) { return Answer{kWtKnown, 1}; };
    WTestSetting s = Setting(1, 1, 0);
    s.RemoveSymbol = true;
    // The engine asks "word ", which is not a headword of the dictionary, so the write has to find
    // its way back to "word {x}".
    RunGroupTest(s);
    EXPECT_EQ(Attr(0, u"word {x}") & 0x20, 0x20);
}

TEST(WordCut, BracketsAreCutAndCategoriesFoundWithOneTable) {
    struct Case {
        std::u16string text, cut, category;
    };
    // The cut begins at the first opening bracket, closed or not, and keeps the space before it; a
    // bracket at the very start cuts nothing. The category needs a closing bracket and comes from
    // the first pair: "word (a)[b]" gives a, "word (open" gives nothing, and "a ((b) c" gives b,
    // without the extra bracket.
    const Case cases[] = {
        {u"word {x}", u"word ", u"x"},
        {u"word (a)[b]", u"word ", u"a"},
        {u"word (open", u"word ", u""},
        {u"(a) word", u"(a) word", u"a"},
        {u"語\uFF08名\uFF09", u"語", u"名"},
        {u"語\u3010動\u3011", u"語", u"動"},
        {u"語 \uFF62a\uFF63", u"語 ", u"a"},
        {u"plain", u"plain", u""},
        {u"a ((b) c", u"a ", u"b"},
        {u"x)y", u"x)y", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(CutTrailingBrackets(c.text), c.cut);
        EXPECT_EQ(CategoryOf(c.text), c.category);
    }
}

// 100 history words, most frequent first; all in the dictionary but one.
TEST_F(VocabTest, HistoryDrawsStayInTheDifficultyWindowAndDropWordsNoDictionaryHolds) {
    auto all = Numbered("h", 100);
    std::vector<TestWord> stored(all.begin(), all.end());
    // Takes h0003 out of the dictionary but not out of the history list, so a draw can meet a word
    // that has no entry.
    stored.erase(stored.begin() + 3);
    Group({MakeDic("a.dic", stored)});
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Built anew for each seed, because the source works on this list through a pointer and
        // removes words from it.
        std::vector<std::u16string> list;
        for (const auto& w : all) list.push_back(w.word);
        WTestSetting s = HistoryTestSetting();
        s.Random = 10;
        TWSearchDicHist source(group_.get(), nullptr, &list);
        source.StartRandom(seed);
        const auto words = Drain(source, s, 20);
        ASSERT_EQ(words.size(), 20u);
        for (const auto& w : words) {
            // The list runs from most to least frequent, so the number in the name is the rank.
            // With Random at 10 and 20 words drawn, h0040 is the last that may appear.
            EXPECT_LT(std::stoi(U8(w).substr(1)), 41) << U8(w);
            EXPECT_NE(w, u"h0003");
        }
    }
    // A list of words that no dictionary holds runs dry.
    std::vector<std::u16string> gone = {u"zz1", u"zz2"};
    WTestSetting s = BookmarkTestSetting();
    TWSearchDicBM source(group_.get(), nullptr, &gone);
    TestStat stat(0, 4);
    stat.SetLimit(5);
    // Here the first call already returns -2, after it has tried both words and erased them from
    // the caller's list.
    EXPECT_EQ(source.NextWord(stat, s), -2);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(stat.end_code(), -2);
}

TEST_F(VocabTest, ADrawOfTheLargestNumberStaysInsideTheList) {
    Group({MakeDic("a.dic", {{u"only", u"t"}})});
    uint32_t seed = 0;
    // Searches for a seed whose first number is the largest the generator can give, the value most
    // likely to scale to an index past the end.
    for (;; ++seed) {
        Rand15 probe(seed);
        if (probe.Next() == Rand15::kMax) break;
    }
    std::vector<std::u16string> list = {u"only"};
    WTestSetting s = BookmarkTestSetting();
    TWSearchDicBM source(group_.get(), nullptr, &list);
    TestStat stat(0, 4);
    stat.SetLimit(1);
    // Seeded right before the draw, so that the largest number is the first one the source takes.
    // With one word in the list, index 0 is the only valid result.
    WTestRandom().Seed(seed);
    EXPECT_EQ(source.NextWord(stat, s), 1);
    ASSERT_EQ(stat.collected(), 1);
    EXPECT_EQ(stat.Word(0), u"only");
}

TEST(ChoiceWords, QuestionsNeedAFullPoolDistinctAnswersAndASharedCategory) {
    Rand15 random(11);
    // Four answers to a question means the right one and three distractors.
    TChoiceWords pool(100, 4);
    std::vector<std::u16string> distractors;
    std::u16string word, category;
    for (int i = 0; i < 63; ++i) {
        // The names differ, but the translations repeat in a cycle of five, from "(n) ta" to "(n)
        // te", so equal answers are easy to hit.
        pool.Add(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i)), u"(n) t" + std::u16string(1, u'a' + i % 5));
        EXPECT_FALSE(pool.Pick(random, &word, &category, &distractors));
    }
    EXPECT_EQ(pool.size(), 63u);
    // The 64th word forms the first question, about the oldest word; five
    // translations repeat across the pool, yet the answers differ.
    pool.Add(u"wLast", u"(n) ta");
    ASSERT_TRUE(pool.Pick(random, &word, &category, &distractors));
    EXPECT_EQ(word, u"wA");
    EXPECT_EQ(category, u"n");
    ASSERT_EQ(distractors.size(), 3u);
    std::set<std::u16string> answers(distractors.begin(), distractors.end());
    // "(n) ta" is the right answer for wA. Other pool words share that translation, so a
    // distractor that repeated it would leave fewer than four different answers.
    answers.insert(u"(n) ta");
    EXPECT_EQ(answers.size(), 4u);
    // The word asked leaves the pool and the words that lent their translations stay: 64 - 1 = 63.
    // The next question needs another word first.
    EXPECT_EQ(pool.size(), 63u);

    // A question whose category no other pool word shares is dropped.
    TChoiceWords lonely(100, 4);
    // Added first, so it is the oldest and the next question has to be about it, while the 63
    // words after it all have category n.
    lonely.Add(u"odd", u"(adj) strange");
    for (int i = 0; i < 63; ++i) lonely.Add(u"n" + std::u16string(1, static_cast<char16_t>(u'A' + i)), u"(n) x" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    distractors.clear();
    EXPECT_FALSE(lonely.Pick(random, &word, &category, &distractors));
    EXPECT_TRUE(distractors.empty());
    // The word is taken out although no question came of it; as the oldest it would otherwise come
    // up again at the next Pick.
    EXPECT_EQ(lonely.size(), 63u);
}

TEST_F(VocabTest, AChoiceTestAsksNothingFromSixtyThreeWordsAndOffersThreeDistractorsFromMore) {
    for (int n : {63, 80}) {
        SCOPED_TRACE(n);
        std::vector<TestWord> words;
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "c%03d", i);
            words.push_back({Utf8ToU16(name), Utf8ToU16(std::string("(n) meaning ") + name)});
        }
        // The name carries the count because the group of the previous pass still has its file
        // open while this one is made.
        Group({MakeDic("c" + std::to_string(n) + ".dic", words)});
        services_ = ScriptedServices();
        WTestSetting s = Setting(3, 20, 1);
        RunGroupTest(s);
        if (n == 63) {
            EXPECT_TRUE(services_.log.shown.empty());
            EXPECT_TRUE(services_.results.empty());
            EXPECT_EQ(services_.messages, std::vector<uint32_t>{0x10000091});
        } else {
            // A question needs 64 words in the pool and uses up one of them, so 80 words give 80 -
            // 63 = 17 questions, fewer than the 20 asked for.
            ASSERT_EQ(services_.log.shown.size(), static_cast<size_t>(n - 63));
            for (size_t i = 0; i < services_.log.distractors.size(); ++i) {
                EXPECT_EQ(services_.log.distractors[i].size(), 3u);
                EXPECT_EQ(services_.log.categories[i], u"n");
            }
        }
    }
}

TEST_F(VocabTest, StoredSettingsRoundTripEveryValueAndTheGroupBitChoosesTheSection) {
    WTestSetting s = GroupTestSetting();
    std::vector<std::u16string> dics = {u"/a/one.dic", u"/b/two.dic"};
    s.PlayDics = &dics;
    s.TestForm = 2, s.FMemory = true, s.FLevel = true, s.Number = 77, s.Level1 = 4, s.Level2 = 9, s.Order = 1;
    s.RemoveSymbol = false, s.Learn = false, s.GroupSpecific = true;
    ASSERT_TRUE(StoreGroupTestSetting(s, u"G1"));
    int uniq = 0;
    std::unique_ptr<TRegKey> group(OpenGroupKey(u"G1", &uniq));
    // The flag reported for the group says that it has word test settings of its own.
    EXPECT_EQ(uniq & kUniqWordTest, kUniqWordTest);
    std::unique_ptr<TRegKey> root(AppProfile().OpenKey(u"WTest", true));
    // Passes when the common section cannot be opened as well as when it has no Number; either way
    // the group's values did not go there.
    EXPECT_FALSE(root && root->ValueExists(u"Number"));

    std::vector<std::u16string> read_dics;
    WTestSetting r;
    // Set before loading, because the dictionary names are read into the list this points to.
    r.PlayDics = &read_dics;
    LoadGroupTestSetting(r, u"G1");
    EXPECT_TRUE(r.GroupSpecific);
    // Ties the fields into tuples so that one comparison covers all nine.
    EXPECT_EQ(std::tie(r.TestForm, r.FMemory, r.FLevel, r.Number, r.Level1, r.Level2, r.Order, r.RemoveSymbol, r.Learn),
              std::tie(s.TestForm, s.FMemory, s.FLevel, s.Number, s.Level1, s.Level2, s.Order, s.RemoveSymbol, s.Learn));
    EXPECT_EQ(read_dics, dics);

    WTestSetting h = HistoryTestSetting();
    h.TestForm = 1, h.Number = 55, h.DelHist = 0, h.Random = 70;
    ASSERT_TRUE(StoreHistoryTestSetting(h));
    WTestSetting hr;
    LoadHistoryTestSetting(hr);
    EXPECT_EQ(std::tie(hr.TestForm, hr.Number, hr.DelHist, hr.Random), std::tie(h.TestForm, h.Number, h.DelHist, h.Random));

    WTestSetting b = BookmarkTestSetting();
    b.TestForm = 1, b.Number = 33, b.OnlyMarked = false;
    ASSERT_TRUE(StoreBookmarkTestSetting(b));
    WTestSetting br;
    // Set to the opposite of the stored value, so that a load which skipped the field would be
    // noticed.
    br.OnlyMarked = true;
    LoadBookmarkTestSetting(br);
    EXPECT_EQ(std::tie(br.TestForm, br.Number, br.OnlyMarked), std::tie(b.TestForm, b.Number, b.OnlyMarked));
}

}  // namespace
