#include "langproc/match_info.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "lp_test_util.h"

namespace {

using lptest::U16;
using lptest::U8;

struct ScoreCase {
    const char* word;
    uint32_t flags;
    int32_t words;
    int32_t score;
};

class MatchScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(MatchScore, WeighsWordCountFlagsAndPenalties) {
    const ScoreCase& c = GetParam();
    MATCHINFO m(U16(c.word).c_str(), c.flags, c.words);
    EXPECT_EQ(m.Score(), c.score) << c.word << " flags " << std::hex << c.flags;
    EXPECT_EQ(m.score, c.score);  // cached
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MatchScore,
    ::testing::Values(ScoreCase{"dog", 0, 1, 95}, ScoreCase{"ice cream\tice cream", 0, 2, 159},
                      ScoreCase{"ice cream", 0, 3, 155}, ScoreCase{"dog", 0x10, 1, 12}, ScoreCase{"dog", 0x2, 1, 0},
                      ScoreCase{"dog", 0x4, 1, -1}, ScoreCase{"london\tLondon", 0x1000, 1, 47},
                      ScoreCase{"dog", 0x1000, 1, 63}, ScoreCase{"dog", 0x10000000, 1, 64},
                      ScoreCase{"dog", 0x20000000 | 0x40, 1, -25},     // placeholder penalty
                      ScoreCase{"dog", 0x800000, 1, 107},               // separable prefix bonus
                      ScoreCase{"don't#2", 0, 1, 95}));                 // '#' and "'" keep one word

std::vector<std::string> Words(const MatchArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i) out.push_back(U8(a[i]->word.view()));
    return out;
}

MATCHINFO* Make(const char* word, uint32_t flags, int32_t words = 1) {
    return new MATCHINFO(U16(word).c_str(), flags, words);
}

TEST(MatchArrayOps, SortPutsTheBestLastAndKeepsOrderOfEqualScores) {
    MatchArray a;
    a.Add(Make("b", 0));        // 95
    a.Add(Make("c", 0x10));     // 12
    a.Add(Make("ice cream", 0, 2));  // 159
    a.Add(Make("a", 0));        // 95, after b
    a.Sort();
    EXPECT_EQ(Words(a), (std::vector<std::string>{"c", "b", "a", "ice cream"}));
    EXPECT_EQ(a[0]->score, (12 + 16) * 65536 + 1);
}

TEST(MatchArrayOps, AddReplaceAndAddMatch) {
    MatchArray a;
    EXPECT_EQ(a.Add(Make("x", 1)), 0);
    EXPECT_EQ(a.Add(Make("y", 2)), 1);
    EXPECT_EQ(a.Add(Make("x", 4)), 0);  // takes the old place
    EXPECT_EQ(a[0]->flags, 4u);
    EXPECT_EQ(a.Add(Make("x", 8), true), -1);  // keeps the existing one
    EXPECT_EQ(a[0]->flags, 4u);
    EXPECT_EQ(a.AddReplace(Make("x", 16)), 1);  // moves to the end
    EXPECT_EQ(Words(a), (std::vector<std::string>{"y", "x"}));

    MatchArray m;
    m.AddMatch(u"dog", 0x10, 1, 0);                  // 12
    EXPECT_EQ(m.AddMatch(u"dog", 0x10, 1, 0), -1);   // equal score: old kept
    EXPECT_EQ(m.AddMatch(u"dog", 0, 1, 0), 0);       // 95 beats 12
    EXPECT_EQ(m[0]->flags, 0u);
    EXPECT_EQ(m.AddMatch(u"dog", 0x4, 1, 0), -1);
    EXPECT_EQ(m.Count(), 1);
}

// Items are given by their number of rule bits.
std::vector<int> BitCounts(const MatchArray& a) {
    std::vector<int> out;
    for (int i = 0; i < a.Count(); ++i) out.push_back(std::popcount(a[i]->flags));
    return out;
}

uint32_t FlagsWithBits(int n) { return n == 0 ? 0 : (1u << n) - 1; }

TEST(MatchArrayOps, InsertByFlagsOrdersByRuleBits) {
    struct Case {
        std::vector<int> target, other, expected_bits;
        std::vector<std::string> expected_words;
    };
    const Case cases[] = {
        // Two bits go after the three-bit item, in front of the two-bit one.
        {{3, 2, 0}, {2}, {3, 2, 2, 0}, {"t0", "o0", "t1", "t2"}},
        // More bits than everything: to the front, in other's order.
        {{2, 1}, {5, 4}, {5, 4, 2, 1}, {"o0", "o1", "t0", "t1"}},
        // Into an empty array: other's order.
        {{}, {1, 3}, {1, 3}, {"o0", "o1"}},
        // Fewest bits: after the items with more.
        {{3, 2}, {0}, {3, 2, 0}, {"t0", "t1", "o0"}},
    };
    for (const Case& c : cases) {
        MatchArray target, other;
        for (size_t i = 0; i < c.target.size(); ++i)
            target.Add(Make(("t" + std::to_string(i)).c_str(), FlagsWithBits(c.target[i])));
        for (size_t i = 0; i < c.other.size(); ++i)
            other.Add(Make(("o" + std::to_string(i)).c_str(), FlagsWithBits(c.other[i])));
        target.InsertByFlags(other);
        EXPECT_EQ(BitCounts(target), c.expected_bits);
        EXPECT_EQ(Words(target), c.expected_words);
        EXPECT_EQ(other.Count(), 0);
    }
}

TEST(MatchArrayOps, MergeSameTakesOverFewerBitsAndDropsPartners) {
    MatchArray a, b;
    a.Add(Make("x", 0x7));      // 3 bits
    a.Add(Make("y", 0x1, 1));   // 1 bit, 1 word
    a.Add(Make("z", 0x1));
    b.Add(Make("x", 0x1));      // fewer bits: taken over
    b.Add(Make("y", 0x2, 2));   // equal bits, more words: taken over
    b.Add(Make("z", 0x3));      // more bits: dropped
    b.Add(Make("w", 0x3));      // no partner: stays
    b[0]->note = u"n";
    a.MergeSame(b);
    EXPECT_EQ(a[0]->flags, 0x1u);
    EXPECT_EQ(U8(a[0]->note.view()), "n");
    EXPECT_EQ(a[1]->flags, 0x2u);
    EXPECT_EQ(a[1]->words, 2);
    EXPECT_EQ(a[2]->flags, 0x1u);
    EXPECT_EQ(Words(b), (std::vector<std::string>{"w"}));
}

TEST(MatchArrayOps, MergeBetterCopiesOnlySuffixRuleMatches) {
    MatchArray a, b;
    a.Add(Make("x", 0x10));     // 12
    a.Add(Make("y", 0));        // 95
    b.Add(Make("x", 0x1000));   // 63 beats 12
    b.Add(Make("y", 0x1000));   // 63 loses to 95
    b.Add(Make("v", 0x2000));   // new
    b.Add(Make("u", 0x10));     // a rule bit outside 0x3000: ignored
    b.Add(Make("", 0));         // empty word: ignored
    a.MergeBetter(b);
    EXPECT_EQ(Words(a), (std::vector<std::string>{"x", "y", "v"}));
    EXPECT_EQ(a[0]->flags, 0x1000u);
    EXPECT_EQ(a[1]->flags, 0u);
    EXPECT_EQ(b.Count(), 5);
}

}  // namespace
