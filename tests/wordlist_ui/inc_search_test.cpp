// The incremental search and the related-word search of a shown page over
// a real group: typing inside the pool window without a new walk, a typed
// text shortened until it finds something, long texts cut whole, the sub
// search a typed phrase starts, the related-word collection's limits, and
// the web search and suggestions of a typed word.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "wordlist/search_text.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist_ui/search_fixture.h"

namespace {

class IncSearchTest : public SearchPageTest {
protected:
    int Type(const std::u16string& text) {
        word_.SetText(text.c_str());
        return page_->IncSearch(text.c_str(), DicSet::All());
    }
    std::u16string CurrentWord() const {
        return page_->cursor >= 0 ? PoolWord(page_->top + page_->cursor) : std::u16string();
    }
};

TEST_F(IncSearchTest, OneMoreLetterInsideThePoolMovesTheCursorWithoutANewGroupSearch) {
    ASSERT_EQ(Type(u"w1"), 1);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(page_->pool.Count(), 100);
    const int starts = page_->group->searchStarts;
    ASSERT_EQ(Type(u"w15"), 1);
    EXPECT_EQ(page_->group->searchStarts, starts);
    EXPECT_EQ(CurrentWord(), u"w150");
    EXPECT_EQ(page_->cursor, 0) << "the match becomes the top line";
    ASSERT_EQ(Type(u"w157"), 1);
    EXPECT_EQ(page_->group->searchStarts, starts);
    EXPECT_EQ(CurrentWord(), u"w157");
    // A key whose match lies past the window (w200 begins with "w2")
    // starts a new walk, which shows the match.
    ASSERT_EQ(Type(u"w2"), 1);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(CurrentWord(), u"w200");
    EXPECT_EQ(PoolWord(0), u"w200");
}

TEST_F(IncSearchTest, AHeadwordPlusALetterThatFollowsNoHeadwordShowsTheHeadword) {
    ASSERT_EQ(Type(u"w010q"), 1);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_GE(page_->pool.Count(), 1);
    EXPECT_EQ(PoolWord(0), u"w010");
    EXPECT_EQ(CurrentWord(), u"w010");
    EXPECT_EQ(Type(u"qqq"), 0);
}

struct LongCase {
    const char* name;
    std::u16string tail;  // after "w010"
    int walks;            // prefix walks until "w010" is found
};

class LongText : public IncSearchTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongText, IsSearchedByItsFirst1024UnitsWithoutSplittingAPair) {
    const std::u16string text = u"w010" + GetParam().tail;
    const int starts = page_->group->searchStarts;
    ASSERT_EQ(Type(text), 1);
    EXPECT_EQ(page_->group->searchStarts - starts, GetParam().walks);
    EXPECT_EQ(PoolWord(0), u"w010");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongText,
    ::testing::Values(
        // 1,025 units: 1,024 are searched, shortened to "w010" in 1,020 steps.
        LongCase{"plain_1025", std::u16string(1021, u'x'), 1021},
        // A pair across the cut stays out whole: 1,023 units are searched.
        LongCase{"pair_at_the_cut", std::u16string(1019, u'x') + u"\U0001F600", 1020},
        // Shortening drops a pair at the end whole.
        LongCase{"pair_at_the_end", u"\U0001F600\U0001F600", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchTextCut, KeepsSurrogatePairsWhole) {
    EXPECT_EQ(CutSearchLength(u"abc", 2), 2u);
    EXPECT_EQ(CutSearchLength(u"a\U0001F600", 2), 1u);
    EXPECT_EQ(CutSearchLength(u"a\U0001F600", 3), 3u);
    EXPECT_EQ(DropLastCharacter(u"a\U0001F600"), 1u);
    EXPECT_EQ(DropLastCharacter(u"ab"), 1u);
    EXPECT_EQ(DropLastCharacter(u""), 0u);
}

TEST_F(IncSearchTest, AnEmptyTextOrAPageWithoutDictionariesAnswersMinusOne) {
    EXPECT_EQ(page_->IncSearch(u"", DicSet::All()), -1);
    page_->subText.Clear();
    EXPECT_EQ(page_->IncSearch(nullptr, DicSet::All()), -1);
    page_->group->CloseAll();
    EXPECT_EQ(page_->IncSearch(u"w1", DicSet::All()), -1);
}

struct PhraseCase {
    const char* name;
    const char16_t* typed;
    bool wants;  // the input asks for a sub search
    bool sub;    // one started (only when the list found something)
};

class TypedPhrase : public IncSearchTest, public ::testing::WithParamInterface<PhraseCase> {};

TEST_P(TypedPhrase, StartsTheSubSearchOnlyWhenAnotherWordFollows) {
    Type(GetParam().typed);
    EXPECT_EQ(page_->WantsSubSearch(), GetParam().wants);
    EXPECT_EQ((page_->subSrch.state & SrchStat::kRunning) != 0, GetParam().sub);
    if (GetParam().sub) {
        EXPECT_EQ(page_->subText.view(), std::u16string_view(GetParam().typed));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedPhrase,
                         ::testing::Values(PhraseCase{"two_words", u"w01 w02", true, true},
                                           PhraseCase{"trailing_space", u"w01 ", false, false},
                                           PhraseCase{"asterisk", u"w0*1", true, true},
                                           PhraseCase{"bar", u"w01|w02", true, true},
                                           PhraseCase{"quoted_nothing_found", u"\"w01", true, false},
                                           PhraseCase{"one_word", u"w01", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dummy related words that sort after every real one, so that a
// collection reaches a limit after a few real words.
void Prefill(TSubWordItems* words, int n) {
    for (int i = 0; i < n; ++i) {
        const std::string text = "~" + std::to_string(100000 + i);
        words->AddSorted(new __tnstrW(Utf8ToU16(text).c_str()), 0);
    }
}

TEST_F(IncSearchTest, A2049thRelatedWordIsNotTakenWhileTheListDoesNotShowRelatedWords) {
    page_->srch.kind = SrchStat::kKindList;
    page_->StartSubSearch(u"w", true);
    ASSERT_TRUE(page_->subSrch.state & SrchStat::kRunning);
    Prefill(page_->subWords.get(), 2040);
    ASSERT_TRUE(IdleUntil([&] { return !(page_->subSrch.state & SrchStat::kRunning); }));
    EXPECT_EQ(page_->subWords->Count(), 2048);
    EXPECT_TRUE(page_->subSrch.state & SrchStat::kForward) << "more words follow";
}

TEST_F(IncSearchTest, ASingleThreadedRelatedWordCollectionStopsAt10000) {
    page_->StartSubSearch(u"w", true);
    page_->srch.kind = SrchStat::kKindSearch | SrchStat::kKindSubWords;
    Prefill(page_->subWords.get(), 9990);
    ASSERT_TRUE(IdleUntil([&] { return !(page_->subSrch.state & SrchStat::kRunning); }));
    EXPECT_EQ(page_->subWords->Count(), 10000);
    EXPECT_FALSE(page_->subSrch.state & SrchStat::kForward);
}

TEST_F(IncSearchTest, ARelatedWordSearchForAWordFromU3042RunsNoLongestMatch) {
    for (const char16_t* word : {u"\u3042\u3044", u"\u3042\u304a", u"\u3044\u3048"}) {
        Japa entry;
        entry.translation = u"kana";
        ASSERT_EQ(page_->group->Record(word, &entry, 0), 0);
    }
    const auto ranked = [&] {
        for (int i = 0; i < page_->subWords->Count(); ++i)
            if (page_->subWords->Item(i)->rank == TSearchMediator::kRankFirst) return true;
        return false;
    };
    // A Latin word: the longest-match headwords lead the list.
    page_->StartSpecialSearch(u"w010");
    ASSERT_TRUE(IdleUntil([&] { return !(page_->subSrch.state & SrchStat::kRunning); }));
    EXPECT_TRUE(ranked());
    EXPECT_EQ(page_->srch.kind, SrchStat::kKindSearch | SrchStat::kKindSubWords);

    page_->StartSpecialSearch(u"\u3042");
    ASSERT_TRUE(IdleUntil([&] { return !(page_->subSrch.state & SrchStat::kRunning); }));
    IdleUntilDone();
    EXPECT_FALSE(ranked());
    std::vector<std::u16string> words;
    for (int i = 0; i < page_->subWords->Count(); ++i) words.emplace_back(GetDisplayWord(page_->subWords->Text(i)));
    EXPECT_EQ(words, (std::vector<std::u16string>{u"\u3042\u3044", u"\u3042\u304a"}));
}

class CountingSuggest : public TSuggestService {
public:
    bool IsSuggestEnabled() override { return true; }
    void StartSuggestFetch(const char16_t* text, QObject*, uint32_t message) override {
        texts.emplace_back(text);
        messages.push_back(message);
    }
    std::vector<std::u16string> texts;
    std::vector<uint32_t> messages;
};

TEST_F(IncSearchTest, AWebSearchFindsNoSiteAndSuggestionsAskWithTheMainWindowsReply) {
    ASSERT_EQ(Type(u"w01"), 1);
    ASSERT_TRUE(IdleUntilDone());
    // The default services: no site, suggestions off.
    page_->StartWebSearch(true);
    EXPECT_EQ(page_->webSearchId, -1);
    EXPECT_EQ(page_->webSearchCounter, nullptr);
    CountingSuggest suggest;
    TSuggestService* old = SetSuggestService(&suggest);
    word_.SetText(u"w01x");
    page_->StartWebSearch(false);
    SetSuggestService(old);
    ASSERT_EQ(suggest.texts.size(), 1u);
    EXPECT_EQ(suggest.texts[0], u"w01");
    EXPECT_EQ(suggest.messages[0], kMsgSuggestReply);
}

}  // namespace
