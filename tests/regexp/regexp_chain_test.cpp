/*
 * Checks how a chain of expressions decides on a text, which hits it reports, and how field
 * numbers and cloning affect it. Each test describes its chain as a list of Link entries;
 * MakeChain turns them into loaded, linked and compiled expressions, and Match or Collect runs the
 * chain over a text. Hits are compared as pairs of start and length, counted in UTF-16 units. The
 * two tables feed parameterized tests, and the separate tests below them cover the state a chain
 * keeps between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/regexp_binding.h"
#include "regexp/regexp_test_support.h"

namespace {

struct Link {
    const char16_t* pattern;
    bool is_or;
    bool negate;
    // 0 makes the link count for whichever field is matched. A link with another number is passed
    // over when a different field is asked for.
    int field = 0;
};

// Needs at least one entry, since the head is used without a look at whether it exists. Returns
// null when the library cannot be loaded, so callers check the result before they use the chain.
std::unique_ptr<QarnRegExp> MakeChain(const std::vector<Link>& links) {
    std::unique_ptr<GenericRexp> chain;
    // Runs from the last entry to the first, because a link takes ownership of its successor: for
    // {a, b}, b is made first, then moved into a, and a becomes the head.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        auto link = std::make_unique<TBregonig>();
        if (!link->Load()) return nullptr;
        link->SetOr(it->is_or);
        link->SetNegate(it->negate);
        link->fieldId = it->field;
        link->SetNext(std::move(chain));
        link->SetPattern(it->pattern);
        chain = std::move(link);
    }
    auto* head = static_cast<QarnRegExp*>(chain.release());
    // An EXPECT, as the ASSERT macros work only in functions returning void. It also lets
    // execution reach the next line, where the released head gets an owner again.
    EXPECT_NE(head->CompileChain(), nullptr);
    return std::unique_ptr<QarnRegExp>(head);
}

using Hits = std::vector<std::pair<int, int>>;

// Copies start and length out while the list still exists, so the returned pairs do not depend on
// its hits.
Hits Collect(GenericRexp& chain, const char16_t* text, bool* result) {
    RegexHitList list;
    *result = chain.Match(text, &list, 0);
    Hits hits;
    for (RegexHit* h : list) hits.emplace_back(h->start, h->length);
    return hits;
}

class RegexTest : public ::testing::Test {
protected:
    UseBuiltBregonig use_built_;
};

struct ChainCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    std::vector<Link> links;
    const char16_t* text;
    bool expected;
};

class ChainOrder : public RegexTest, public ::testing::WithParamInterface<ChainCase> {};

// The answer must be the same with and without a hit list: collecting hits
// goes on past a deciding OR but never changes the result.
TEST_P(ChainOrder, EvaluatesStrictlyLeftToRight) {
    const ChainCase& c = GetParam();
    std::unique_ptr<QarnRegExp> chain = MakeChain(c.links);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->Match(c.text, nullptr, 0), c.expected) << "without hits";
    bool with_hits = false;
    Collect(*chain, c.text, &with_hits);
    EXPECT_EQ(with_hits, c.expected) << "with hits";
}

// A failed link is rescued only by an OR directly after it. For x AND y OR z on "z", x fails and y
// is no OR, so the answer is false although z would match. For a OR b AND c on "a", a succeeds and
// the OR after it settles the answer as true, without regard to the missing c. For q OR b AND c on
// "bc", q fails, b takes over, and c must match as well.
INSTANTIATE_TEST_SUITE_P(
    Tables, ChainOrder,
    ::testing::Values(
        ChainCase{"OrTakesTheSecond", {{u"cat", false, false}, {u"dog", true, false}}, u"hotdog", true},
        ChainCase{"OrBothFail", {{u"cat", false, false}, {u"dog", true, false}}, u"bird", false},
        ChainCase{"AndNotBothPresent", {{u"cat", false, false}, {u"dog", false, true}}, u"catdog", false},
        ChainCase{"AndNotOnlyFirst", {{u"cat", false, false}, {u"dog", false, true}}, u"cat", true},
        ChainCase{"AndBoth", {{u"cat", false, false}, {u"dog", false, false}}, u"dog cat", true},
        ChainCase{"AndThenOrStopsAtFirstFailure",
                  {{u"x", false, false}, {u"y", false, false}, {u"z", true, false}}, u"z", false},
        ChainCase{"OrAfterSuccessDecides",
                  {{u"a", false, false}, {u"b", true, false}, {u"c", false, false}}, u"a", true},
        ChainCase{"NegatedAlone", {{u"a", false, true}}, u"bbb", true},
        ChainCase{"NegatedAloneFails", {{u"a", false, true}}, u"abc", false},
        ChainCase{"FailedLinkThenOr", {{u"q", false, false}, {u"b", true, false}, {u"c", false, false}},
                  u"bc", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
    const char* name;
    const char16_t* pattern;
    const char16_t* text;
    Hits hits;
};

class HitCollection : public RegexTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitCollection, FindsEveryHitOnce) {
    const HitCase& c = GetParam();
    std::unique_ptr<QarnRegExp> chain = MakeChain({{c.pattern, false, false}});
    ASSERT_NE(chain, nullptr);
    bool result = false;
    EXPECT_EQ(Collect(*chain, c.text, &result), c.hits);
    // Rows need at least one hit, be it an empty one, because the chain has to answer true.
    EXPECT_TRUE(result);
}

// For x* on "ab" the last empty hit lies at 2, the end of the text. The emoji takes two units, so
// its empty hits are at 0 and 2; one at 1 would lie inside the pair.
INSTANTIATE_TEST_SUITE_P(
    Tables, HitCollection,
    ::testing::Values(
        HitCase{"LetterInBanana", u"a", u"banana", {{1, 1}, {3, 1}, {5, 1}}},
        // An empty hit advances, so the scan ends.
        HitCase{"EmptyMatchesAdvance", u"x*", u"ab", {{0, 0}, {1, 0}, {2, 0}}},
        HitCase{"EmptyMatchSkipsASurrogatePair", u"x*", u"\U0001F600", {{0, 0}, {2, 0}}},
        // The rest of the text is searched in place: ^ stays at the start.
        HitCase{"AnchorHoldsAfterAHit", u"^a", u"aaa", {{0, 1}}},
        HitCase{"LookBehindSeesEarlierText", u"(?<=a)b", u"abab", {{1, 1}, {3, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegexTest, HitsOfEverySuccessfulLinkAreCollected) {
    std::unique_ptr<QarnRegExp> chain = MakeChain({{u"b", false, false}, {u"n", false, false}, {u"zz", false, true}});
    ASSERT_NE(chain, nullptr);
    bool result = false;
    // b gives the hit at 0 and n those at 2 and 4. The negated zz succeeds because it is absent,
    // so it has no place to add.
    EXPECT_EQ(Collect(*chain, u"banana", &result), (Hits{{0, 1}, {2, 1}, {4, 1}}));
    EXPECT_TRUE(result);
}

TEST_F(RegexTest, GetMatchAnswersTheFirstHitOfTheDecidingLink) {
    std::unique_ptr<QarnRegExp> chain = MakeChain({{u"zz", false, false}, {u"na", true, false}});
    ASSERT_NE(chain, nullptr);
    int length = -1;
    int start = -1;
    bool result = false;
    Collect(*chain, u"banana", &result);  // hit collection leaves the first hit kept
    ASSERT_TRUE(result);
    // The length comes before the start in the argument list. "na" occurs at 2 and 4 in "banana",
    // and the first of them is the one kept.
    ASSERT_TRUE(chain->GetMatch(&length, &start, 0));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 2);
    // A failed Match also discards the hit kept from the earlier call; otherwise GetMatch would
    // still answer with a place in "banana".
    EXPECT_FALSE(chain->Match(u"xyz", nullptr, 0));
    EXPECT_FALSE(chain->GetMatch(&length, &start, 0));
}

TEST_F(RegexTest, FieldLinksApplyOnlyToTheirField) {
    // headword ^ab AND translation xyz
    std::unique_ptr<QarnRegExp> chain = MakeChain({{u"^ab", false, false, 1}, {u"xyz", false, false, 2}});
    ASSERT_NE(chain, nullptr);
    QarnRegExp* headword = QarnRegExp::FindFieldNode(chain.get(), 1);
    QarnRegExp* translation = QarnRegExp::FindFieldNode(chain.get(), 2);
    EXPECT_EQ(headword, chain.get());
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation, chain->NextLink());
    // Neither link carries 32 or 0, so there is no node for this field.
    EXPECT_EQ(QarnRegExp::FindFieldNode(chain.get(), 32), nullptr);
    // The headword test does not reach the translation link, and the other way round.
    EXPECT_TRUE(headword->Match(u"abc", nullptr, 1));
    EXPECT_TRUE(translation->Match(u"an xyz", nullptr, 2));
    // Matching starts at the node it is called on, so the headword link before it cannot help
    // "abc" through.
    EXPECT_FALSE(translation->Match(u"abc", nullptr, 2));
}

TEST_F(RegexTest, LinksForEveryFieldApplyWhole) {
    std::unique_ptr<QarnRegExp> chain = MakeChain({{u"a", false, false}, {u"b", false, false}});
    ASSERT_NE(chain, nullptr);
    for (int field : {1, 2, 32, 128}) {
        // Both links carry field 0, so the head is the answer for each of these numbers.
        QarnRegExp* node = QarnRegExp::FindFieldNode(chain.get(), field);
        ASSERT_EQ(node, chain.get());
        EXPECT_FALSE(node->Match(u"a", nullptr, field)) << field;  // b is tested too
        EXPECT_TRUE(node->Match(u"ab", nullptr, field)) << field;
    }
}

TEST_F(RegexTest, CloneKeepsEveryLinkAndWorksOnItsOwn) {
    std::unique_ptr<QarnRegExp> chain =
        MakeChain({{u"A", false, false, 1}, {u"b", true, true, 2}, {u"c", false, false, 0}});
    ASSERT_NE(chain, nullptr);
    chain->SetOption(GenericRexp::kIgnoreCase, true);
    // The option is set after MakeChain has compiled the patterns, so the chain is compiled once
    // more with it before it is copied.
    ASSERT_NE(chain->CompileChain(), nullptr);
    std::unique_ptr<QarnRegExp> copy = chain->Clone();
    ASSERT_NE(copy, nullptr);
    chain.reset();  // the copy owns its own compiled expressions
    std::vector<std::tuple<std::u16string, bool, bool, int>> links;
    for (GenericRexp* l = copy.get(); l; l = l->NextLink()) {
        links.emplace_back(l->Pattern().c_str(), l->IsOr(), l->IsNegated(), static_cast<QarnRegExp*>(l)->fieldId);
    }
    EXPECT_EQ(links, (std::vector<std::tuple<std::u16string, bool, bool, int>>{
                         {u"A", false, false, 1}, {u"b", true, true, 2}, {u"c", false, false, 0}}));
    EXPECT_EQ(copy->Options() & GenericRexp::kIgnoreCase, GenericRexp::kIgnoreCase);
    EXPECT_TRUE(copy->Match(u"ac", nullptr, 1));  // ignore case kept; link b is not the headword's
}

TEST_F(RegexTest, LoneSurrogatesInTheTextAreSearchedSafely) {
    std::unique_ptr<QarnRegExp> chain = MakeChain({{u"b", false, false}});
    ASSERT_NE(chain, nullptr);
    // The high half stands directly before b and must not swallow it as the second half of a pair.
    // The hit at 2 also shows that positions still count the original units.
    const char16_t text[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    bool result = false;
    EXPECT_EQ(Collect(*chain, text, &result), (Hits{{2, 1}}));
    EXPECT_TRUE(result);
}

}  // namespace
