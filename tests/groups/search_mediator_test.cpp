// The special searches of a page: expressions compiled into term chains,
// the ranked sub-word list, and the mediator that keeps the list and a
// page's pool window in step, run against a fake page over a real group.
#include "groups/search_mediator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "groups/bookmark_marks.h"
#include "groups/multi_qarn.h"
#include "regexp/regexp_test_support.h"
#include "search_profile.h"

namespace {

std::string Utf8(std::u16string_view s) { return __tnstrW(s).ToUtf8(); }

// Widens byte by byte, which is right only for ASCII text, where one byte is one character.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<std::u16string> Texts(const TSubWordItems& items) {
    std::vector<std::u16string> out;
    for (int i = 0; i < items.Count(); ++i) out.emplace_back(items.Text(i));
    return out;
}

std::vector<std::u16string> Words(const Pool& pool) {
    std::vector<std::u16string> out;
    for (int i = 0; i < pool.Count(); ++i) out.emplace_back(pool.Word(i));
    return out;
}

// --- sub-word order ----------------------------------------------------------

TEST(SubWordItems, KeepRankThenTextOrderWithNewItemsInFrontOfEqualOnes) {
    // The position in each row is the index at the moment of insertion, not in the final list. For
    // example "a" goes in at 0, but "c", the tabbed "a" and the empty text later land in front of
    // it, so it ends at 3.
    TSubWordItems items;
    struct {
        const char16_t* text;
        int rank;
        int position;
    } adds[] = {
        {u"b", 10, 0}, {u"a", 10, 0}, {u"c", 20, 0},  // higher rank first
        {u"d", 5, 3},  {u"a\tsecond", 10, 1},         // equal up to the TAB: in front
        {u"ab", 10, 3}, {u"", 10, 1},
    };
    for (const auto& a : adds) EXPECT_EQ(items.AddSorted(new __tnstrW(a.text), a.rank), a.position) << Utf8(a.text);
    EXPECT_EQ(Texts(items), (std::vector<std::u16string>{u"c", u"", u"a\tsecond", u"a", u"ab", u"b", u"d"}));
    // The second argument is the index where the search begins: "a" sits at 3, so a search from 4
    // finds nothing.
    EXPECT_EQ(items.Find(u"a", 0), 3);
    EXPECT_EQ(items.Find(u"a", 4), -1);
    EXPECT_EQ(items.Find(u"a\t", 0), -1);  // Find compares whole texts

    // With the limit set to the present count the list is full, so the next word is refused with
    // -1 and the count stays at 7.
    items.SetMaxCount(items.Count());
    EXPECT_EQ(items.AddSorted(new __tnstrW(u"z"), 0), -1);
    EXPECT_EQ(items.Count(), 7);
}

// --- expressions -------------------------------------------------------------

struct ParseCase {
    const char* name;
    const char16_t* expression;
    // When this is false the test stops after checking the result, and the remaining fields are
    // not looked at.
    bool ok;
    int headwordLinks;
    uint32_t translationMode;
    const char16_t* translationText;
    int translationLinks;
};

class SpecialExpressions : public ::testing::TestWithParam<ParseCase> {
protected:
    UseBuiltBregonig use_built_;
};

// Builds the chain and counts its links; the chain is owned here and freed on return. A null chain
// counts as 0. The flag is written only if a second link exists, so the caller has to set it
// beforehand.
int Links(Regs& chain, bool* secondNegated = nullptr) {
    std::unique_ptr<QarnRegExp> linked = chain.BuildChain();
    int n = 0;
    for (GenericRexp* link = linked.get(); link; link = link->NextLink()) {
        if (n == 1 && secondNegated) *secondNegated = link->IsNegated();
        ++n;
    }
    return n;
}

TEST_P(SpecialExpressions, SplitIntoHeadwordAndTranslationChains) {
    const ParseCase& c = GetParam();
    TSpecialSearchParams p;
    EXPECT_EQ(p.Parse(c.expression), c.ok);
    if (!c.ok) return;
    EXPECT_EQ(p.headwordMode, 0x2801u);
    EXPECT_EQ(p.translationMode, c.translationMode);
    // The translation text is kept as typed after the '+', leading blank included: "apple + sweet
    // -sour" leaves " sweet -sour", which parses into two terms. If only blanks follow the '+',
    // the text stays empty and the mode 0.
    EXPECT_EQ(Utf8(p.translationText.view()), Utf8(c.translationText));
    EXPECT_EQ(Links(p.headwordChain), c.headwordLinks);
    EXPECT_EQ(Links(p.translationChain), c.translationLinks);
}

INSTANTIATE_TEST_SUITE_P(
    Parse, SpecialExpressions,
    ::testing::Values(ParseCase{"blanks_only", u"   ", false, 0, 0, u"", 0},
                      ParseCase{"empty", u"", false, 0, 0, u"", 0},
                      ParseCase{"two_words", u"apple pie", true, 2, 0, u"", 0},
                      ParseCase{"plus_at_end", u"apple +", true, 1, 0, u"", 0},
                      ParseCase{"plus_then_blanks", u"apple +  ", true, 1, 0, u"", 0},
                      ParseCase{"translation", u"apple + sweet -sour", true, 1, 0x2802, u" sweet -sour", 2},
                      ParseCase{"leading_plus_is_a_word", u"+sweet", true, 1, 0, u"", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpecialExpressionsChain, NegatesMinusTermsAndMatchesAllTermsJoinedByAnd) {
    UseBuiltBregonig use_built;
    TSpecialSearchParams p;
    ASSERT_TRUE(p.Parse(u"apple -pie"));
    // Starts as false, so a true value afterwards can only come from a second link that reports
    // itself negated.
    bool negated = false;
    EXPECT_EQ(Links(p.headwordChain, &negated), 2);
    EXPECT_TRUE(negated);

    // The expression is parsed again into a second object, so that the search gets a chain of its
    // own instead of the one already built for counting.
    TSpecialSearchParams q;
    ASSERT_TRUE(q.Parse(u"apple -pie"));
    SrchStat stat;
    stat.Set(0x52, u"apple -pie", q.headwordMode, DicSet::All(), 0, 15, 0);
    // The search is set up first, then given the chain, and the chain is compiled before the first
    // Match.
    stat.SetRegExp(q.headwordChain.BuildChain());
    ASSERT_TRUE(stat.CompileRegExp());
    EXPECT_TRUE(stat.regExp->Match(u"Apple tart", nullptr, 1));  // the mode ignores case
    // "apple" is found here, but so is the negated "pie", and one failing term is enough to fail
    // the chain. "Apple tart" above satisfies both.
    EXPECT_FALSE(stat.regExp->Match(u"apple pie", nullptr, 1));
    EXPECT_FALSE(stat.regExp->Match(u"pineapple", nullptr, 1));  // words begin at a boundary
}

// --- the mediator over a group -----------------------------------------------

// What the mediator needs of a page, as the word-list view does it: a pool
// of at most 256 entries and a first visible line.
class FakePage : public SqureSearchIF {
public:
    explicit FakePage(MultiQarn* group) : all(group) {}

    // A full pool gives up its first entry to make room at the end, and top moves down with the
    // remaining entries. The result turns false once top has reached 0, when no more lines lie
    // above the visible one.
    bool AppendToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet&) override {
        bool ok = true;
        if (pool.Count() >= Pool::kWindow) {
            pool.Delete(0);
            if (--top <= 0) {
                top = 0;
                ok = false;
            }
        }
        pool.Add(word, entry, dictionary);
        return ok;
    }
    // The result says which end lost an entry: 1 the front, -1 the back, 0 neither. Word and entry
    // are taken over in every case, so an index beyond the window has to delete them here.
    int InsertIntoPool(int index, __tnstrW* word, Japa* entry, int dictionary, bool keepTop) override {
        if (index >= Pool::kWindow) {
            delete word;
            delete entry;
            return 0;
        }
        const bool full = pool.Count() >= Pool::kWindow;
        int r = 0;
        if (pool.Count() > 0 && index <= top) {
            // Dropping the front entry moves all others down by one, so the insertion index has to
            // follow: index 4 becomes 3. This cannot be done for index 0, which has no entry in
            // front of it to give up.
            if (index > 0 && full) {
                pool.Delete(0);
                top = std::max(top - 1, 0);
                --index;
                r = 1;
            } else {
                // Inserting at or above the visible line pushes the visible word down by one, and
                // raising top follows it. With keepTop and an index equal to top, top stays, so
                // the new word itself becomes the first visible line.
                if (!(multiThreaded || (keepTop && index == top))) ++top;
                if (full) {
                    pool.Delete(pool.Count() - 1);
                    r = -1;
                }
            }
        } else if (full) {
            // Room is made before inserting, so the pool never exceeds its window. At index 255 of
            // a full pool the last entry goes and the new one takes its place.
            pool.Delete(pool.Count() - 1);
            r = -1;
        }
        pool.Insert(index, word, entry, dictionary);
        return r;
    }
    int FindInPool(const char16_t* word) override { return pool.BSearch(word); }
    void ShowPoolLine(int index) override { shown.push_back(index); }
    TMultiAllSearchParam* GetAllSearch() override { return &all; }
    bool ShowsDicNames() const override { return false; }
    bool MergesTranslations() const override { return true; }
    bool SearchIsMultiThreaded() const override { return multiThreaded; }

    Pool pool;
    int top = 0;
    bool multiThreaded = false;
    std::vector<int> shown;
    TMultiAllSearchParam all;
};

// Two dictionaries of phrases: d0 the ones to rank, d1 filler "w000".."w299"
// so that the pool window can fill.
class MediatorTest : public ::testing::Test {
protected:
    // Writes each dictionary to its own file, closes it, and only then opens it in the group. The
    // order of opening matters: the tests address the phrases as dictionary 0 and the filler as
    // dictionary 1.
    void SetUp() override {
        const std::vector<std::vector<std::u16string>> dics = {
            {u"apple pie", u"red apple pie", u"apple tart pie", u"pie apple", u"banana", u"apple"},
            Filler(),
        };
        for (size_t d = 0; d < dics.size(); ++d) {
            std::u16string path = Utf8ToU16(profile_.folder + "/d" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const auto& w : dics[d]) {
                Japa e;
                // The translation repeats the headword, so a test can tell whether a pooled entry
                // belongs to the word beside it.
                e.translation = (u"t:" + w).c_str();
                ASSERT_EQ(q.Record(w.c_str(), &e, true), 0) << q.error();
            }
            q.Close();
            ASSERT_EQ(group_.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
        // The page has to exist before the mediator, which is handed pointers to it and its pool.
        // The list, the word set and both searches are the fixture's own members, so tests can
        // inspect and change what the mediator works on.
        page_ = std::make_unique<FakePage>(&group_);
        mediator_ = std::make_unique<TSearchMediator>(page_.get(), &group_, &search_, &params_, &page_->pool,
                                                      &subWords_, &wordSet_);
        search_.kind = 0x12;  // the list shows sub words
    }

    static std::vector<std::u16string> Filler() {
        std::vector<std::u16string> out;
        // 300 words are more than the 256 entries of the window. The zero-padded numbers make text
        // order the same as numeric order, so the word for i belongs at index i.
        for (int i = 0; i < 300; ++i) {
            char w[8];
            std::snprintf(w, sizeof w, "w%03d", i);
            out.push_back(Ascii(w));
        }
        return out;
    }

    // Feeds every hit of the started search to the mediator as the page
    // does; answers the hits in search order.
    std::vector<std::u16string> RunHits(int base) {
        std::vector<std::u16string> hits;
        for (;;) {
            __tnstrW word;
            Japa entry;
            const int r = group_.NextSearchStep(&word, &entry, params_.targets, &page_->all);
            // A step may end without a hit and answer 0, in which case the search just goes on. 1
            // is a hit, and the only other answer expected is -2 at the end.
            if (r == 0) continue;
            if (r != 1) {
                EXPECT_EQ(r, -2);
                break;
            }
            hits.push_back(word.ToWideString());
            // The list is given a heap copy, because the local word is gone after this round of
            // the loop.
            mediator_->AddSubWord(new __tnstrW(word), base);
        }
        return hits;
    }

    // Members are destroyed in reverse order, so the mediator goes before everything it points to,
    // and the group goes before the profile whose folder holds its files.
    FreshProfile profile_;
    UseBuiltBregonig use_built_;
    MultiQarn group_;
    std::unique_ptr<FakePage> page_;
    SrchStat search_;
    SrchStat params_;
    TSubWordItems subWords_;
    std::map<std::u16string, int> wordSet_;
    std::unique_ptr<TSearchMediator> mediator_;
};

TEST_F(MediatorTest, MatchLevelsCountWordsBetweenTermsAndReversal) {
    TSpecialSearchParams p;
    ASSERT_TRUE(p.Parse(u"apple pie"));
    params_.mode = p.headwordMode;
    params_.SetRegExp(p.headwordChain.BuildChain());
    ASSERT_TRUE(params_.CompileRegExp());
    // An adjacent pair in the typed order scores 1, each word in between adds 2, and reversed
    // order adds 1. So "apple tart pie" is 1 + 2 = 3 and "pie and apple" is 1 + 2 + 1 = 4. Words
    // outside the pair do not count, and 0 means the expression does not match.
    struct {
        const char16_t* word;
        int level;
    } cases[] = {{u"apple pie", 1},    {u"red apple pie", 1}, {u"apple tart pie", 3}, {u"apple big red pie", 5},
                 {u"pie apple", 2},    {u"pie and apple", 4}, {u"apple", 0},          {u"applepie", 0}};
    for (const auto& c : cases) EXPECT_EQ(mediator_->GetMatchLevel(c.word), c.level) << Utf8(c.word);

    // Without an expression there is nothing to measure, so the level is 0 even for a word that
    // scored above.
    SrchStat none;
    TSearchMediator without(page_.get(), &group_, &search_, &none, &page_->pool, &subWords_, &wordSet_);
    EXPECT_EQ(without.GetMatchLevel(u"apple pie"), 0);
}

TEST_F(MediatorTest, ExpressionSearchRanksHitsIntoThePoolByMatchLevel) {
    DicSet first;
    first.Set(0, true);
    ASSERT_TRUE(mediator_->StartSpecialSearch(&group_, &params_, first, u"  apple pie", false, &page_->all));
    EXPECT_EQ(params_.kind, 0x52u);
    EXPECT_EQ(params_.mode, 0x2801u);
    EXPECT_TRUE(params_.MoreMayCome());
    EXPECT_EQ(mediator_->StartWindow(7), 7);

    const auto hits = RunHits(TSearchMediator::kRankRanked);
    EXPECT_EQ(hits, (std::vector<std::u16string>{u"apple pie", u"apple tart pie", u"pie apple", u"red apple pie"}));
    // The levels are 1, 1, 2 and 3, and a lower level ranks higher. The two phrases at level 1
    // fall back to text order, which moves "red apple pie" from last among the hits to second
    // place.
    const std::vector<std::u16string> ranked = {u"apple pie", u"red apple pie", u"pie apple", u"apple tart pie"};
    EXPECT_EQ(Texts(subWords_), ranked);
    EXPECT_EQ(Words(page_->pool), ranked);
    // Each pooled entry is the word's own, from the dictionary it came from.
    for (int i = 0; i < page_->pool.Count(); ++i) {
        EXPECT_EQ(Utf8(page_->pool.Item(i)->Entry()->translation.view()), "t:" + Utf8(ranked[i]));
        EXPECT_EQ(page_->pool.Item(i)->Tag(), 0);
    }
    EXPECT_TRUE(mediator_->hitFlag);
    EXPECT_EQ(mediator_->topOffset, 0);

    // Running it again goes on after the word added last.
    EXPECT_EQ(Utf8(mediator_->CurrentWord()), "red apple pie");
    mediator_->Restart(&params_, u"apple pie");
    EXPECT_TRUE(params_.MoreMayCome());
    int r;
    // The loop goes on only while steps answer 0, so a repeated hit would end it with 1 and fail
    // the check below. -2 shows that nothing follows the last word added.
    while ((r = group_.NextSearchStep(nullptr, nullptr, first, &page_->all)) == 0) {
    }
    EXPECT_EQ(r, -2);
    // A word put first keeps the added index on its word.
    mediator_->AddSubWordFirst(new __tnstrW(u"zzz"));
    // The word goes to index 0 although neither rank nor text order would put it there, so the
    // mediator must shift its stored index by one to stay on the same word.
    EXPECT_EQ(Utf8(subWords_.Text(0)), "zzz");
    EXPECT_EQ(Utf8(mediator_->CurrentWord()), "red apple pie");
}

// Only the first word becomes the search text, while the whole expression still filters the hits.
// "red apple pie" and "pie apple" contain both terms but do not begin with "apple", so they are
// left out, and plain "apple" lacks "pie".
TEST_F(MediatorTest, RelatedSearchWalksHeadwordsBeginningWithTheFirstWord) {
    ASSERT_TRUE(mediator_->StartSpecialSearch(&group_, &params_, DicSet::All(), u"apple pie", true, &page_->all));
    EXPECT_EQ(params_.kind, 0x32u);
    EXPECT_EQ(Utf8(params_.text.view()), "apple");
    EXPECT_EQ(params_.mode, 0x3801u);
    EXPECT_FALSE(page_->all.threaded);
    EXPECT_EQ(RunHits(TSearchMediator::kRankRanked), (std::vector<std::u16string>{u"apple pie", u"apple tart pie"}));

    // The ideographic space U+3000 counts as a blank too, so this expression has no word to start
    // from.
    EXPECT_FALSE(mediator_->StartSpecialSearch(&group_, &params_, DicSet::All(), u" \x3000 ", true, &page_->all));
}

TEST_F(MediatorTest, ASearchThatDoesNotStartIsNotReportedAsStarted) {
    // A dictionary closed for the while, whose file is gone meanwhile.
    group_.TempCloseAll();
    std::filesystem::remove(profile_.folder + "/d1.dic");
    // The phrase dictionary is still there and holds "apple", but one dictionary that cannot be
    // used again is enough for the start to fail.
    EXPECT_FALSE(mediator_->StartSpecialSearch(&group_, &params_, DicSet::All(), u"apple", false, &page_->all));
}

TEST_F(MediatorTest, WordsMissingFromTheGroupLeaveNoGapInTheList) {
    mediator_->StartWindow(0);
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(u"w010"), 0), 0);
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(u"w030"), 0), 1);
    mediator_->subWordIndex = 1;  // the page is about to be given "w030"
    // The word sorts to the front and gets index 0, but no dictionary has it, so it is taken out
    // again. The index of the next word must end where it was: left at 2 it would point past
    // "w030".
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(u"w005 missing"), 0), 0);
    EXPECT_EQ(Texts(subWords_), (std::vector<std::u16string>{u"w010", u"w030"}));
    EXPECT_EQ(Words(page_->pool), (std::vector<std::u16string>{u"w010", u"w030"}));
    EXPECT_EQ(mediator_->subWordIndex, 1);
    EXPECT_EQ(Utf8(mediator_->CurrentWord()), "w030");
}

TEST_F(MediatorTest, AFullWindowLooksUpOnlyWhatFallsIntoItAndHandsOutTheRest) {
    auto Word = [](int i) {
        char w[8];
        std::snprintf(w, sizeof w, "w%03d", i);
        return Ascii(w);
    };
    const char16_t* next = nullptr;
    mediator_->StartWindow(0);
    // All ranks are 0, so text order decides and each word lands at its own number. Every one is
    // found in the filler dictionary and fills one pool entry.
    for (int i = 0; i < Pool::kWindow; ++i) ASSERT_EQ(mediator_->AddSubWord(new __tnstrW(Word(i)), 0), i);
    ASSERT_EQ(page_->pool.Count(), Pool::kWindow);
    EXPECT_EQ(mediator_->subWordIndex, Pool::kWindow);

    // Past the window: listed, not looked up, and next to be handed out.
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(Word(256)), 0), Pool::kWindow);
    EXPECT_EQ(page_->pool.Count(), Pool::kWindow);
    ASSERT_EQ(mediator_->NextSubWord(&next), 1);
    EXPECT_EQ(Utf8(next), "w256");
    // The page scrolls: the window moves down by one.
    Japa found;
    ASSERT_EQ(group_.FindExact(next, &found, DicSet::All()), 1);
    // The pool keeps the entry after this test step, so it gets a heap copy rather than the local
    // one.
    auto* entry = new Japa;
    entry->Assign(found);
    mediator_->AddToPool(new __tnstrW(next), entry, 1, DicSet::All());
    // Appending to the full pool dropped "w000", so the pool now begins at list index 1.
    EXPECT_EQ(mediator_->topOffset, 1);
    EXPECT_EQ(Utf8(mediator_->FirstPoolWord()), "w001");

    // Before the window: only the offset moves.
    mediator_->hitFlag = false;
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(u"a"), 0), -2);
    // The new word precedes the whole pool, so the list index of the pool's first word grows from
    // 1 to 2 while the pool itself stays as it was.
    EXPECT_EQ(mediator_->topOffset, 2);
    EXPECT_FALSE(mediator_->hitFlag);
    EXPECT_EQ(Utf8(mediator_->FirstPoolWord()), "w001");
    EXPECT_EQ(Utf8(subWords_.Text(mediator_->topOffset)), "w001");
    // The answer counts from the start of the pool, not of the list: the word is at list index
    // 258, and 258 minus the offset 2 gives 256, the first place past the window.
    EXPECT_EQ(mediator_->AddSubWord(new __tnstrW(Word(257)), 0), Pool::kWindow);

    // Forward again: the word after the pool's last entry comes next.
    mediator_->subWordIndex = -1;
    // The index was spoiled on purpose just before, so the next word can be right only if
    // SetDirection works out the position again from the pool.
    EXPECT_TRUE(mediator_->SetDirection(false, false));
    ASSERT_EQ(mediator_->NextSubWord(&next), 1);
    EXPECT_EQ(Utf8(next), "w257");
    EXPECT_EQ(mediator_->NextSubWord(&next), TSearchMediator::kAtEnd);  // the search is not running
    EXPECT_FALSE(mediator_->SetDirection(false, true));

    // Backward: the words before the pool, then the end; a step taken back
    // gives the same word again.
    search_.kind |= 0x20;
    EXPECT_TRUE(mediator_->SetDirection(true, false));
    EXPECT_TRUE(search_.backward);
    // One of these bits was set before the call, so this shows that turning round clears them.
    EXPECT_EQ(search_.kind & 0x60u, 0u);
    std::vector<std::string> got;
    while (mediator_->NextSubWord(&next) == 1) got.push_back(Utf8(next));
    // The list begins "a", "w000", "w001" and the pool starts at "w001", so two words lie before
    // it and come out nearest first.
    EXPECT_EQ(got, (std::vector<std::string>{"w000", "a"}));
    mediator_->StepBack();
    ASSERT_EQ(mediator_->NextSubWord(&next), 1);
    EXPECT_EQ(Utf8(next), "a");
    EXPECT_FALSE(mediator_->SetDirection(true, true));

    search_.kind = 0x02;  // outside sub-word mode the page reads its group's search
    EXPECT_EQ(mediator_->NextSubWord(&next), TSearchMediator::kNotSubWords);
    EXPECT_FALSE(mediator_->SetDirection(false, false));
}

// The list holds just "a" and "b" while the index says 5. Going backward has to pull the index
// back into the list first, so the first word handed out is "b" at index 1.
TEST_F(MediatorTest, BackwardAfterRemovalsStartsAtTheListsLastWord) {
    subWords_.AddSorted(new __tnstrW(u"b"), 0);
    subWords_.AddSorted(new __tnstrW(u"a"), 0);
    search_.backward = true;
    mediator_->subWordIndex = 5;  // words past it were removed
    const char16_t* next = nullptr;
    ASSERT_EQ(mediator_->NextSubWord(&next), 1);
    EXPECT_EQ(Utf8(next), "b");
}

class FixedBookmarks : public TBookmarkFinder {
public:
    bool Find(const char16_t* word) override { return std::u16string_view(word) == u"kept"; }
};

TEST(BookmarkMarks, FollowTheBookmarksUnlessTheDictionariesKeepTheirOwn) {
    FreshProfile profile;
    FixedBookmarks bookmarks;
    // The finder is shared by the whole program and this one is a local object, so the former
    // finder is put back before the test ends; otherwise a dangling pointer would remain.
    TBookmarkFinder* old = SetBookmarkFinder(&bookmarks);
    struct {
        const char16_t* word;
        bool oldMem;
        uint8_t before;
        uint8_t after;
    } cases[] = {{u"kept", false, 0x03, 0x23}, {u"other", false, 0x23, 0x03}, {u"other", true, 0x23, 0x23},
                 {u"other", true, 0x03, 0x03}, {u"kept", true, 0x01, 0x21}};
    // Only the bit 0x20 changes. With the option off it follows the bookmarks both ways: 0x03
    // becomes 0x23 for "kept", and 0x23 becomes 0x03 for "other". With the option on, a bookmark
    // still sets it, as in 0x01 to 0x21, but a missing bookmark leaves it as it was.
    for (const auto& c : cases) {
        AppProfile().SetOldMem(c.oldMem);
        Japa e;
        e.attribute = c.before;
        MarkBookmarkedEntry(c.word, e);
        EXPECT_EQ(e.attribute, c.after) << Utf8(c.word) << " " << c.oldMem;
    }
    AppProfile().SetOldMem(false);
    SetBookmarkFinder(old);
}

}  // namespace
