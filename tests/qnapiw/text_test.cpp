// The search-string matcher and the CP932 text helpers.
#include <gtest/gtest.h>

#include <string>

#include "engine/find_str.h"

using namespace qnapiw;

namespace {

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every match position of a FindStr, moving one byte past each.
std::vector<size_t> AllMatches(const FindStr& f, const std::string& text, bool folded) {
    std::vector<size_t> out;
    for (size_t at = 0; at < text.size();) {
        const uint8_t* p = folded ? f.FindFolded(U(text) + at, text.size() - at) : f.FindExact(U(text) + at, text.size() - at);
        if (!p) break;
        out.push_back(static_cast<size_t>(p - U(text)));
        at = out.back() + 1;
    }
    return out;
}

}  // namespace

TEST(FindStrTest, FoldedAndExact) {
    FindStr f("abc", true);
    std::string text = "xABCy";
    EXPECT_EQ(f.FindFolded(U(text), text.size()), U(text) + 1);
    FindStr exact("abc", false);
    EXPECT_EQ(exact.FindExact(U(text), text.size()), nullptr);
    FindStr one("y", false);
    EXPECT_EQ(one.FindExact(U(text), text.size()), U(text) + 4);
    // Bytewise: a match may start on a trail byte.
    std::string sjis = "\x82\x61";  // a full-width letter: lead 0x82, trail 0x61 ('a')
    FindStr trail("a", false);
    EXPECT_EQ(trail.FindExact(U(sjis), sjis.size()), U(sjis) + 1);
}

TEST(FindStrTest, LongPatternsAreCutTo256AndStillFoundEverywhere) {
    std::string pattern;
    for (int i = 0; i < 300; ++i) pattern.push_back(static_cast<char>('a' + i % 7));
    FindStr f(pattern, false);
    EXPECT_EQ(f.length(), 256u);
    std::string head = pattern.substr(0, 256);
    std::string text = "zz" + head + "q" + head + head.substr(0, 100) + "zz" + pattern;
    std::vector<size_t> want;
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) want.push_back(at);
    EXPECT_EQ(AllMatches(f, text, false), want);
    EXPECT_EQ(AllMatches(FindStr(pattern, true), text, true), want);
}

TEST(TextHelpers, FindDbcs) {
    // 0x82 0xA0 0x82 0xA2: two hiragana; the pattern's first byte is no letter,
    // so both of its first bytes must match, on a character boundary.
    std::string text = "x\x82\xa0\x82\xa2y";
    EXPECT_EQ(FindDbcs(text.c_str(), "\x82\xa2", 2), text.c_str() + 3);
    EXPECT_EQ(FindDbcs(text.c_str(), "\xa0\x82", 2), nullptr);  // not on a boundary
    EXPECT_EQ(FindDbcs(text.c_str(), "y", 1), text.c_str() + 5);
    EXPECT_EQ(FindDbcs(text.c_str(), "", 0), text.c_str());
    EXPECT_EQ(FindDbcs("", "a", 1), nullptr);
}

TEST(TextHelpers, CharacterClasses) {
    EXPECT_TRUE(IsSeparator(0x2C));
    EXPECT_TRUE(IsSeparator(0x8141));
    EXPECT_FALSE(IsSeparator(0x8145));
    EXPECT_TRUE(IsWordDelimiter(0x3B));
    EXPECT_TRUE(IsWordDelimiter(0x8147));
    EXPECT_EQ(FindOpeningBracket(0x8169), FindClosingBracket(0x816A));
    EXPECT_TRUE(IsFullWidthOpeningBracket(0x8179));
    EXPECT_FALSE(IsFullWidthOpeningBracket(0x28));
    EXPECT_TRUE(IsKatakana(0x8341));
    EXPECT_FALSE(IsKatakana(0x8397));
}

TEST(TextHelpers, RemoveAnnotations) {
    struct Case { std::string in, out; bool katakana; };
    const std::string m = "\x81\x79\x40\x81\x7A";  // 【@】
    for (const Case& c : {Case{"a" + m + "note,b", "ab", false},
                          Case{"a" + m + "note", "a", false},
                          // A separator followed by katakana does not end it.
                          Case{"a" + m + "x\x81\x41\x83\x41y,b", "ab", true},
                          Case{"a" + m + "x\x81\x41\x83\x41y,b", "a\x83\x41y,b", false},
                          // A full-width opening bracket ends it before the bracket.
                          Case{"a" + m + "x\x81\x79k\x81\x7A", "a\x81\x79k\x81\x7A", false},
                          Case{"a" + m + "1," + m + "2,b", "ab", false}}) {
        std::string t = c.in;
        RemoveAnnotations(t, m, {}, c.katakana);
        EXPECT_EQ(t, c.out) << c.in;
    }
}
