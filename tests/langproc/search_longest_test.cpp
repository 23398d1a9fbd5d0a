// The standard processor's longest-match search over an in-memory group:
// inflection and spelling rules, German verbs, phrases before the text,
// stop words, the whole-text step, the CJK path, failures and the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dic_access_lock.h"
#include "headword_group.h"
#include "langproc/langproc_std.h"
#include "langproc/match_info.h"
#include "lp_test_util.h"
#include "std_proc_fixture.h"

namespace {

using lptest::Str;
using lptest::U8;

constexpr uint32_t kPopup = 0x080405F0;       // the pop-up search's own flags
constexpr uint32_t kSuffix = 0xF000;          // its suffix option
constexpr uint32_t kGerman = 0x7C09000;       // its German option
constexpr uint32_t kBritish = 0x10000;
constexpr uint32_t kStopWords = 0x20000;

class StdSearch : public lptest::StdProcTest {
protected:
    int Search(lptest::HeadwordGroup& group, std::u16string_view text, int pos, uint32_t flags,
               int context_words = 0) {
        // `text` is the whole line; the search starts at the word holding
        // pos, with up to `context_words` words before it as context.
        line_ = std::u16string(text);
        int start = pos;
        while (start > 0 && line_[start - 1] != u' ') --start;
        const char16_t* context = nullptr;
        int c = start;
        for (int k = 0; k < context_words && c > 0; ++k) {
            c -= 1;
            while (c > 0 && line_[c - 1] != u' ') --c;
            context = line_.c_str() + c;
        }
        matches_.Clear();
        return proc_.SearchLongest(&group, line_.c_str() + start, context, pos - start, flags, &matches_);
    }
    // Display word of the best match.
    std::u16string Best() {
        if (matches_.Count() == 0) return u"";
        std::u16string w = Str(matches_.Last()->word);
        size_t tab = w.find(u'\t');
        return tab == std::u16string::npos ? w : w.substr(tab + 1);
    }
    bool Holds(std::u16string_view display) {
        for (const MATCHINFO* m : matches_) {
            std::u16string w = Str(m->word);
            if (w.substr(w.find(u'\t') + 1) == display) return true;
        }
        return false;
    }

    MatchArray matches_;
    std::u16string line_;
};

struct Case {
    const char* name;
    std::u16string line;
    int pos;
    uint32_t flags;
    std::vector<std::u16string> headwords;
    std::u16string best;  // display word of the best match
    int answer;
    uint32_t best_flags;
    int score;
    int context_words = 0;
};

TEST_F(StdSearch, ReducesToTheHeadword) {
    const std::vector<std::u16string> english = {u"stop", u"carry", u"city", u"make", u"run", u"go", u"color",
                                                 u"car", u"the", u"road", u"ice cream", u"take", u"take bull"};
    const std::vector<std::u16string> german = {u"aufstehen", u"stehen", u"machen", u"zurückkommen", u"übersetzen", u"setzen", u"sieben",
                                                u"um", u"Uhr", u"auf"};
    const Case cases[] = {
        {"suffix set 2, doubled consonant", u"stopped the car", 0, kPopup | kSuffix, english, u"stop", 7, 0x2000, 63},
        {"suffix set 2, ied", u"carried it", 0, kPopup | kSuffix, english, u"carry", 7, 0x2000, 63},
        {"suffix set 1, ies", u"cities", 0, kPopup | kSuffix, english, u"city", 6, 0x1000, 63},
        {"suffix set 2, ing to e", u"making", 0, kPopup | kSuffix, english, u"make", 6, 0x2000, 63},
        {"suffix set 2, doubled n", u"running", 0, kPopup | kSuffix, english, u"run", 7, 0x2000, 63},
        {"irregular list", u"went home", 0, kPopup, english, u"go", 4, 0x40, 63},
        {"British spelling", u"colour", 0, kPopup | kBritish, english, u"color", 6, 0x10000, 44},
        {"no suffix option", u"stopped", 0, kPopup, english, u"", 0, 0, 0},
        {"hyphen as space", u"ice-cream", 0, kPopup | 0x20F, english, u"ice cream", 9, 0x8, 127},
        // Hyphen modes are tried in order and the last exact form of a word
        // stays: "well" by 0x6 (the hyphen after the position ends it).
        {"hyphen ends the word", u"well-known", 0, kPopup | 0x20F, {u"well", u"known"}, u"well", 10, 0x6, -1},
        // "take" recorded with 0x80 at "the" yields to the plain "take".
        {"determiner passed over", u"take the bull", 0, kPopup, english, u"take bull", 13, 0, 155},
        {"separable prefix at the end", u"er steht um sieben Uhr auf", 3, kPopup | kGerman, german, u"aufstehen",
         5, 0x2800000, 103},
        {"zu infix", u"aufzustehen", 0, kPopup | kGerman, german, u"aufstehen", 11, 0x400000, 44},
        {"ge prefix and t ending", u"gemacht", 0, kPopup | kGerman, german, u"machen", 7, 0x3000000, 40},
        {"separable prefix with umlaut", u"er kommt zurück", 3, kPopup | kGerman, german, u"zurückkommen", 5,
         0x2800000, 103},
        {"separable prefix beginning with an umlaut", u"er setzt über", 3, kPopup | kGerman, german, u"übersetzen",
         5, 0x2800000, 103},
        {"phrase before the text", u"I love New York", 11, kPopup, {u"New York", u"York", u"love", u"new"},
         u"New York", 4, 0, 159, 2},
        {"phrase absent: the word alone", u"I love New York", 11, kPopup, {u"York", u"love"}, u"York", 4, 0, 95, 2},
        {"whole text with inner punctuation", u"AT&T", 0, kPopup, {u"AT&T", u"at"}, u"AT&T", 4, 0, 159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lptest::HeadwordGroup group(&proc_);
        for (const std::u16string& w : c.headwords) group.Add(w);
        EXPECT_EQ(Search(group, c.line, c.pos, c.flags, c.context_words), c.answer);
        EXPECT_EQ(U8(Best()), U8(c.best));
        if (!c.best.empty()) {
            EXPECT_EQ(matches_.Last()->flags, c.best_flags) << std::hex << matches_.Last()->flags;
        }
        if (!c.best.empty()) {
            MATCHINFO best;
            best.TakeFrom(*matches_.Last());
            best.score = 0;  // after sorting the cache holds the sort key
            EXPECT_EQ(best.Score(), c.score);
        }
    }
}

TEST_F(StdSearch, HyphenPartAfterThePositionDoesNotCoverIt) {
    lptest::HeadwordGroup group(&proc_);
    group.Add(u"known");
    group.Add(u"well");
    Search(group, u"well-known", 0, kPopup | 0x20F);
    int i = matches_.IndexOf(u"known\tknown");
    ASSERT_GE(i, 0);
    EXPECT_EQ(matches_[i]->flags, 0x20000004u);
    // Pointing past the hyphen, the part after it covers the position (and
    // mode 0x6 drops what stands before a hyphen before the position).
    Search(group, u"well-known", 6, kPopup | 0x20F);
    i = matches_.IndexOf(u"known\tknown");
    ASSERT_GE(i, 0);
    EXPECT_EQ(matches_[i]->flags, 0x6u);
}

TEST_F(StdSearch, TildeStandsForAWordOfAPhrase) {
    lptest::HeadwordGroup group(&proc_);
    group.Add(u"take ~ seriously");
    EXPECT_EQ(Search(group, u"take it seriously", 0, kPopup), 17);
    EXPECT_EQ(U8(Best()), "take ~ seriously");
    // By the tilde completion ("take ~" extended) or the mark ("~ seriously").
    EXPECT_NE(matches_.Last()->flags & 0x30u, 0u);
}

TEST_F(StdSearch, EachCandidateIsLookedUpOnce) {
    lptest::HeadwordGroup group(&proc_);
    group.Add(u"stop");
    Search(group, u"stopped", 0, kPopup | kSuffix);
    int first = group.queries.load();
    // Many rule combinations give "stop" or "stopped"; the cache keeps the
    // prefix queries to the distinct candidates.
    EXPECT_LT(first, 40);
    EXPECT_GT(first, 0);
}

TEST_F(StdSearch, StopWordRepetitionFindsPhrasesThatBeginWithThem) {
    lptest::HeadwordGroup group(&proc_);
    group.Add(u"The Beatles");
    group.Add(u"song");
    EXPECT_EQ(Search(group, u"Beatles songs", 0, kPopup | kSuffix), 0);
    EXPECT_FALSE(Holds(u"The Beatles"));
    EXPECT_EQ(Search(group, u"Beatles songs", 0, kPopup | kSuffix | kStopWords), 0);
    EXPECT_TRUE(Holds(u"The Beatles"));
}

TEST_F(StdSearch, LookupFailures) {
    lptest::HeadwordGroup group(&proc_);
    group.Add(u"The Beatles");
    group.Add(u"Beatles");
    // A failing main search shows as nothing found.
    group.Fail(5);
    EXPECT_EQ(Search(group, u"Beatles", 0, kPopup | kStopWords), 0);
    // A failing stop-word repetition is reported.
    group.Fail(5, u"the beatles");
    EXPECT_EQ(Search(group, u"Beatles", 0, kPopup | kStopWords), -1);
    EXPECT_TRUE(Holds(u"Beatles"));
    group.Fail(0);
    EXPECT_EQ(Search(group, u"Beatles", 0, kPopup | kStopWords), 7);
}

TEST_F(StdSearch, CjkLongestRunThatCoversThePosition) {
    lptest::HeadwordGroup group(&proc_);
    for (const char16_t* w : {u"東京", u"都", u"京都府"}) group.Add(w);
    struct CjkCase {
        std::u16string text;
        int pos;
        std::u16string best;
        int answer;
        int start;
    };
    const CjkCase cases[] = {
        {u"京都府に行く", 0, u"京都府", 3, 0},
        {u"東京に行く", 1, u"東京", 2, 0},
        // A match must reach beyond the position: 東京 at 0 does not count.
        {u"東京都", 2, u"都", 1, 2},
        // Latin text, kana at the position: the CJK path too.
        {u"abc 東京", 4, u"東京", 2, 0},
        {u"に", 0, u"", 0, 0},
    };
    for (const CjkCase& c : cases) {
        SCOPED_TRACE(U8(c.text));
        matches_.Clear();
        std::u16string text = c.text;
        const char16_t* t = text.c_str();
        int pos = c.pos;
        if (c.text[0] < 0x2000) {  // start at the pointed word as callers do
            t += c.pos;
            pos = 0;
        }
        EXPECT_EQ(proc_.SearchLongest(&group, t, nullptr, pos, kPopup, &matches_), c.answer);
        EXPECT_EQ(U8(Best()), U8(c.best));
        if (matches_.Count()) {
            EXPECT_EQ(matches_.Last()->start, c.start);
        }
    }
    group.Fail(5);
    EXPECT_EQ(proc_.SearchLongest(&group, u"東京都", nullptr, 0, kPopup, &matches_), 0);
}

// The pop-up search runs on a worker thread while the GUI thread uses the
// group: every query must wait for the dictionary-access lock.
TEST_F(StdSearch, QueriesWaitForTheDictionaryLock) {
    for (const char16_t* text : {u"東京都", u"stopped"}) {
        SCOPED_TRACE(U8(text));
        lptest::HeadwordGroup group(&proc_);
        group.Add(u"東京都");
        group.Add(u"stop");
        group.CheckPrefix(u"x");  // sorts the fake before the threads start
        group.queries = 0;
        MatchArray matches;
        int answer = -2;
        LockDicAccess();
        std::thread worker([&] { answer = proc_.SearchLongest(&group, text, nullptr, 0, kPopup | kSuffix, &matches); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(group.queries.load(), 0);
        UnlockDicAccess();
        worker.join();
        EXPECT_GT(answer, 0);
        EXPECT_GT(group.queries.load(), 0);
    }
}

TEST_F(StdSearch, SplitBigrams) {
    tnstrW_vec list;
    EXPECT_FALSE(proc_.SplitBigrams(u"", list));
    ASSERT_TRUE(proc_.SplitBigrams(u"東京都", list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Str(*list[0]), u"東京");
    EXPECT_EQ(Str(*list[1]), u"京都");
    ASSERT_TRUE(proc_.SplitBigrams(u"x", list));
    EXPECT_EQ(Str(*list[2]), u"x");
}

}  // namespace
