/*
 * Checks a substring finder and the helpers that treat a tab as the end of a headword's key part.
 * A table of literal cases pins the edges of the finder: folding, length limits, terminators and
 * overlapping prefixes. Random texts then compare it with std::u16string::find. The headword tests
 * need no finder and work on literals alone.
 */
#include "dictionary/find_str.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

struct FindCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    const char16_t* pattern;
    bool fold;
    const char16_t* text;
    int length;  // -1: the text's length
    int expected;  // offset, -1 none
};

class FindStr : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindStr, FindsFirstOccurrence) {
    const FindCase& c = GetParam();
    auto finder = std::make_unique<mtFindStr>(c.pattern, c.fold);
    // With -1 the text is measured up to its first NUL, so a case with a NUL inside must give its
    // length.
    size_t n = c.length < 0 ? std::u16string(c.text).size() : static_cast<size_t>(c.length);
    const char16_t* hit = c.fold ? finder->FindI(c.text, n) : finder->Find(c.text, n);
    EXPECT_EQ(hit ? static_cast<int>(hit - c.text) : -1, c.expected);
}

// A one-unit pattern is bounded by the terminator, not by the length: "z" is found at 3 in "abcz"
// despite length 2. Longer patterns must fit inside the length, so "cd" misses in "abcd" with
// length 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindStr,
    ::testing::Values(FindCase{"FoldLower", u"ABC", true, u"xxabcxx", -1, 2},
                      FindCase{"FoldMixed", u"ABC", true, u"xxAbCxx", -1, 2},
                      FindCase{"ExactMisses", u"ABC", false, u"xxAbCxx", -1, -1},
                      FindCase{"ExactHits", u"ABC", false, u"xxABCxx", -1, 2},
                      FindCase{"AtVeryEnd", u"end", false, u"the end", -1, 4},
                      FindCase{"AtStart", u"the", false, u"the end", -1, 0},
                      FindCase{"OneUnitIgnoresLength", u"z", false, u"abcz", 2, 3},
                      FindCase{"OneUnitStopsAtNul", u"z", false, u"ab\0z", 4, -1},
                      FindCase{"ShorterText", u"abcd", false, u"abc", 3, -1},
                      FindCase{"OnlyWithinLength", u"cd", false, u"abcd", 3, -1},
                      FindCase{"Repeated", u"aab", false, u"aaaaab", -1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindStr, MatchesNaiveSearchForLongAndShortPatterns) {
    std::mt19937 rng(5);
    for (size_t pattern_length : {2u, 3u, 17u, 255u, 256u, 300u}) {
        for (int round = 0; round < 20; ++round) {
            std::u16string text(2000, u'a');
            // Three letters make near matches frequent, and a short pattern often occurs before
            // `at`; the expected offset therefore comes from text.find.
            for (char16_t& c : text) c = static_cast<char16_t>(u'a' + rng() % 3);
            size_t at = rng() % (text.size() - pattern_length);
            std::u16string pattern = text.substr(at, pattern_length);
            mtFindStr finder(pattern.c_str(), false);
            const char16_t* hit = finder.Find(text.c_str(), text.size());
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(static_cast<size_t>(hit - text.c_str()), text.find(pattern)) << pattern_length;
        }
    }
}

TEST(FindStr, LongPatternIsCut) {
    std::u16string pattern(70000, u'x');
    mtFindStr finder(pattern.c_str(), false);
    EXPECT_EQ(finder.len(), mtFindStr::kMaxPattern);
    mtFindStr empty(u"", false);
    EXPECT_EQ(empty.pattern(), nullptr);
}

// Zero needs a tab in the second string right where the keys end: "run" against plain "run" gives
// -1.
TEST(Headword, CompareKeyPart) {
    EXPECT_EQ(CompareKeyPart(u"run", u"run\tRun"), 0);
    EXPECT_EQ(CompareKeyPart(u"run", u"run"), -1);
    EXPECT_EQ(CompareKeyPart(u"run", u"runner"), -1);
    EXPECT_EQ(CompareKeyPart(u"run", u"ru\tx"), 1);
    EXPECT_LT(CompareKeyPart(u"ran", u"run\tx"), 0);
    const uint8_t a[] = "run", b[] = "run\tR", c[] = "ru\tx", d[] = "run\tQ";
    EXPECT_EQ(CompareKeyPartA(a, b), 0);
    EXPECT_EQ(CompareKeyPartA(a, a), -1);
    EXPECT_GT(CompareKeyPartA(a, c), 0);
    EXPECT_EQ(CompareKeyPartA(b, a), 1);
    EXPECT_EQ(CompareKeyPartA(b, d), 0);
}

TEST(Headword, SplitAndDisplay) {
    __tnstrW display, key;
    SplitHeadword(u"key\tshown", &display, &key);
    EXPECT_EQ(display.ToWideString(), u"shown");
    EXPECT_EQ(key.ToWideString(), u"key");
    SplitHeadword(u"plain", &display, &key);
    EXPECT_EQ(display.ToWideString(), u"plain");
    // The key still held "key" from the call before, so a headword without a tab must clear it.
    EXPECT_TRUE(key.IsEmpty());
    SplitHeadword(u"a\tb", nullptr, nullptr);
    // Only the first tab splits; later ones stay in the display part.
    EXPECT_EQ(std::u16string(GetDisplayWord(u"k\td\te")), u"d\te");
    EXPECT_EQ(GetDisplayWordStr(u"plain").ToWideString(), u"plain");
    const uint8_t k[] = "k\tv";
    EXPECT_EQ(GetDisplayWordA(k), k + 2);
    const char16_t* t = u"a/b/c";
    EXPECT_EQ(FindLastChar(t, u'/'), t + 3);
    EXPECT_EQ(FindLastChar(t, u'x'), nullptr);
}

}  // namespace
