// The standard processor's rule engine seen through the candidates it asks
// the group about, and the German separable-prefix collector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headword_group.h"
#include "langproc/langproc_std.h"
#include "langproc/langproc_std_rules.h"
#include "langproc/match_info.h"
#include "lp_test_util.h"
#include "std_proc_fixture.h"

namespace {

using lptest::U8;

class StdRules : public lptest::StdProcTest {
protected:
    // The keys the search asks the group about for `word`.
    std::vector<std::u16string> Asked(const char16_t* word, uint32_t flags) {
        lptest::HeadwordGroup group(&proc_);
        group.Add(u"unrelated");
        group.log_keys = true;
        MatchArray matches;
        proc_.SearchLongest(&group, word, nullptr, 0, flags, &matches);
        return group.asked;
    }
    static bool Has(const std::vector<std::u16string>& v, const char16_t* s) {
        return std::find(v.begin(), v.end(), std::u16string(s)) != v.end();
    }

};

TEST_F(StdRules, CandidatesFormedAndNotFormed) {
    struct Case {
        const char16_t* word;
        uint32_t flags;
        std::vector<const char16_t*> asked;
        std::vector<const char16_t*> never;
    };
    const Case cases[] = {
        // Set 1 drops a final s blindly; both forms are looked up.
        {u"was", 0x1000, {u"was", u"wa"}, {}},
        {u"bus", 0x1000, {u"bus", u"bu"}, {}},
        // Two letters are never changed by the suffix sets.
        {u"is", 0xF000, {u"is"}, {u"i"}},
        // Four letters are never respelled; five are.
        {u"tour", 0x10000, {u"tour"}, {u"tor"}},
        {u"centre", 0x10000, {u"center"}, {}},
        {u"realise", 0x10000, {u"realize"}, {}},
        {u"travelling", 0x10000, {u"traveling"}, {}},
        {u"organisation", 0x10000, {u"organization"}, {}},
        // Irregular forms never meet the suffix or spelling rules.
        {u"went", 0x10040 | 0xF000, {u"go"}, {u"wen", u"g"}},
        // Sentence punctuation after the word is dropped only with 0x40000.
        {u"end.", 0x40000, {u"end", u"end."}, {}},
        {u"end.", 0, {u"end."}, {u"end"}},
        // An apostrophe ends the word with 0x8000.
        {u"dog's", 0x8000, {u"dog", u"dog's"}, {}},
        // Hyphen modes.
        {u"e-mail", 0x20F, {u"email", u"e mail", u"mail", u"e", u"-mail"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.word));
        std::vector<std::u16string> asked = Asked(c.word, c.flags);
        for (const char16_t* a : c.asked) EXPECT_TRUE(Has(asked, a)) << U8(a);
        for (const char16_t* n : c.never) EXPECT_FALSE(Has(asked, n)) << U8(n);
        // The cache asks each text once.
        std::vector<std::u16string> sorted = asked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

TEST_F(StdRules, NumberedHeadwordsShortTailsOnly) {
    lptest::HeadwordGroup group(&proc_);
    for (const char16_t* w : {u"bank#1", u"bank#2", u"bank#3 of the river", u"banks"}) group.Add(w);
    MatchArray matches;
    EXPECT_EQ(proc_.SearchLongest(&group, u"bank", nullptr, 0, 0x080405F0, &matches), 4);
    EXPECT_GE(matches.IndexOf(u"bank#1\tbank#1"), 0);
    EXPECT_GE(matches.IndexOf(u"bank#2\tbank#2"), 0);
    EXPECT_LT(matches.IndexOf(u"bank#3 of the river\tbank#3 of the river"), 0);
}

TEST(SeparablePrefixes, Collector) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> found;  // front of the list first
    };
    const Case cases[] = {
        {u"steht um sieben Uhr auf", {u"auf"}},
        {u"steht auf und geht weg", {u"weg", u"auf"}},
        {u"kommt morgen zurück.", {u"zurück"}},
        {u"fährt heute über, dann", {u"über"}},
        {u"Steht er auf? Dann an", {u"auf"}},
        {u"steht früh", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        tnstrW_vec list;
        CollectSeparablePrefixes(c.text, list);
        CollectSeparablePrefixes(c.text, list);  // each prefix once
        ASSERT_EQ(list.Count(), static_cast<int>(c.found.size()));
        for (size_t i = 0; i < c.found.size(); ++i) EXPECT_EQ(U8(list.Text(static_cast<int>(i))), U8(c.found[i]));
    }
}

}  // namespace
