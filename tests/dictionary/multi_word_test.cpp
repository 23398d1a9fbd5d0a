/*
 * Checks how MultiWord picks one key out of several slots and merges the entries of the slots that
 * hold it. The table cases fill slot i with the translation "t" plus i, call Take with one state
 * per slot, and compare the number of merged slots, the key and the joined text. Separate tests
 * cover the headings and Reset. The heading switch and format are global settings, so the test
 * that changes them sets them back to false and null before it ends.
 */
#include "dictionary/multi_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const uint8_t* K(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

struct Take {
    int same;
    const char* key;
    const char16_t* translation;
};

struct WalkCase {
    const char* name;
    std::vector<const char*> keys;  // "" = no key
    // A slot with state 0 takes part in the choice and one with -1 is passed over: {-1, -1, 0}
    // leaves only "banana".
    std::vector<int32_t> states;
    const char* target;             // null: none
    int32_t backward;
    int32_t mode;
    Take expected;
};

class MultiWordTake : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MultiWordTake, ChoosesAndMerges) {
    const WalkCase& c = GetParam();
    MultiWord words(static_cast<int>(c.keys.size()));
    words.set_backward(c.backward);
    words.set_mode(c.mode);
    for (size_t i = 0; i < c.keys.size(); ++i) {
        Japa entry;
        std::string t = "t" + std::to_string(i);
        entry.translation = std::u16string(t.begin(), t.end()).c_str();
        words.Set(static_cast<int>(i), K(c.keys[i]), entry);
    }
    std::vector<int32_t> states = c.states;
    kstr key(DefaultCodeContext());
    Japa merged;
    int same = words.Take(key, &merged, states.data(), c.target ? K(c.target) : nullptr, nullptr);
    EXPECT_EQ(same, c.expected.same);
    if (same) {
        EXPECT_STREQ(reinterpret_cast<const char*>(key.GetKey()), c.expected.key);
        EXPECT_EQ(merged.translation.ToWideString(), std::u16string(c.expected.translation));
        // State 2 must not outlive a successful Take, neither in the chosen slots nor in the
        // others.
        for (size_t i = 0; i < states.size(); ++i) EXPECT_NE(states[i], 2) << i;
    }
}

// In TargetLargestBelow the target "l" rules out "m" and "z"; of "a" and "k" the larger wins, so
// slot 2 gives "t2". Mode 4 joins translations with a newline, mode 0 with a comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiWordTake,
    ::testing::Values(
        WalkCase{"SmallestFirstMerged", {"apple", "apple", "banana"}, {0, 0, 0}, nullptr, 0, 4, {2, "apple", u"t0\nt1"}},
        WalkCase{"AfterTheFirstTwoMoved", {"apple", "apple", "banana"}, {-1, -1, 0}, nullptr, 0, 4, {1, "banana", u"t2"}},
        WalkCase{"EmptyKeyLeftOut", {"", "b", "a"}, {0, 0, 0}, nullptr, 0, 4, {1, "a", u"t2"}},
        WalkCase{"NothingLeft", {"", "b"}, {0, -1}, nullptr, 0, 4, {0, "", u""}},
        WalkCase{"BackwardLargest", {"a", "c", "b"}, {0, 0, 0}, nullptr, 1, 4, {1, "c", u"t1"}},
        WalkCase{"TargetLargestBelow", {"a", "m", "k", "z"}, {0, 0, 0, 0}, "l", 0, 4, {1, "k", u"t2"}},
        WalkCase{"TargetEqualWins", {"x", "l"}, {0, 0}, "l", 0, 4, {1, "l", u"t1"}},
        WalkCase{"ItemByItemMode", {"w", "w"}, {0, 0}, nullptr, 0, 0, {2, "w", u"t0,t1"}}),
    [](const auto& info) { return std::string(info.param.name); });

class NamedGroup : public MultiWordGroup {
public:
    __tnstrW HeadingName(int i) override { return i == 0 ? u"/d/first.dic" : u"/d/second.dic"; }
};

TEST(MultiWord, HeadingsNameEachDictionary) {
    MultiWord words(2);
    Japa a, b;
    a.translation = u"one";
    b.translation = u"two";
    words.Set(0, K("w"), a);
    words.Set(1, K("w"), b);
    int32_t states[2] = {0, 0};
    kstr key(DefaultCodeContext());
    Japa merged;
    NamedGroup group;
    SetShowDicNames(true);
    EXPECT_EQ(words.Take(key, &merged, states, nullptr, &group), 2);
    SetShowDicNames(false);
    EXPECT_EQ(merged.translation.ToWideString(), u"[first.dic] \r\none\n[second.dic] \r\ntwo");
    SetDicHeadingFormat(u"<%s> ");
    EXPECT_EQ(MakeDicHeading(u"/x/y.dic").ToWideString(), u"<y.dic> ");
    // A format without %s is returned as it stands, and its %d is not expanded.
    SetDicHeadingFormat(u"%d bad");
    EXPECT_EQ(MakeDicHeading(u"/x/y.dic").ToWideString(), u"%d bad");
    SetDicHeadingFormat(nullptr);
}

// Reset to the same count must also drop the key in slot 1, hence no match and chosen = -1. The
// states array has four places for the later Reset(4).
TEST(MultiWord, ResetKeepsOrRebuilds) {
    MultiWord words(3);
    Japa e;
    words.Set(1, K("k"), e);
    words.Reset(3);
    int32_t states[4] = {0, 0, 0, 0};
    int chosen = 0;
    EXPECT_EQ(words.GetSameWord(states, &chosen, nullptr), 0);
    EXPECT_EQ(chosen, -1);
    words.Reset(4);
    EXPECT_EQ(words.Count(), 4);
    words.Set(3, K("k"), e);
    EXPECT_EQ(words.GetSameWord(states, &chosen, nullptr), 1);
    EXPECT_EQ(chosen, 3);
}

}  // namespace
