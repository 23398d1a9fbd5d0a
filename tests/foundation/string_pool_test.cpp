/*
 * Checks sorted pools of UTF-16 keys, one kind holding a value for each key and one holding keys
 * alone. Insertions return the index where the key stands, so the expected numbers show how later
 * keys shift earlier ones. Lookups give -1 for a missing key, while the lower bound gives the
 * place it would take.
 */
#include "foundation/string_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Dump(const TBiPoolJ& p) {
    std::string s;
    for (int i = 0; i < p.Count(); ++i) {
        s += __tnstrW(p.Key(i)).ToUtf8() + "=" + __tnstrW(p.Value(i)).ToUtf8() + ";";
    }
    return s;
}

TEST(TBiPoolJ, SetKeepsKeysSortedWithTheirValues) {
    TBiPoolJ p(4);
    EXPECT_EQ(p.Set(u"b", u"2"), 0);
    EXPECT_EQ(p.Set(u"a", u"1"), 0);
    EXPECT_EQ(p.Set(u"c", u"3"), 2);
    EXPECT_EQ(Dump(p), "a=1;b=2;c=3;");
    // A key already present keeps its place; only its value changes.
    EXPECT_EQ(p.Set(u"b", u"two"), 1);
    EXPECT_EQ(p.Count(), 3);
    EXPECT_EQ(Dump(p), "a=1;b=two;c=3;");
    EXPECT_EQ(p.Find(u"c"), 2);
    EXPECT_EQ(p.Find(u"bb"), -1);
    // "bb" would go before "c", at 2; a key beyond the last gives Count().
    EXPECT_EQ(p.LowerBound(u"bb"), 2);
    EXPECT_EQ(p.LowerBound(u"z"), 3);
}

TEST(TBiPoolJ, OrderIsPlainCodeUnits) {
    TBiPoolJ p(0);
    for (const char16_t* k : {u"b", u"B", u"a", u"A", u"\u00e9", u"Z"}) p.Set(k, u"");
    std::string keys;
    for (int i = 0; i < p.Count(); ++i) keys += __tnstrW(p.Key(i)).ToUtf8() + " ";
    EXPECT_EQ(keys, "A B Z a b \u00e9 ");
    // A surrogate pair (U+1F600) sorts by its units, below U+FFFD.
    p.Set(u"\U0001F600", u"");
    p.Set(u"\uFFFD", u"");
    EXPECT_LT(p.Find(u"\U0001F600"), p.Find(u"\uFFFD"));
}

TEST(TBiPool, EmptyPoolAndPlainSet) {
    TBiPool p(8);
    EXPECT_EQ(p.Find(u"x"), -1);
    EXPECT_EQ(p.LowerBound(u"x"), 0);
    EXPECT_EQ(p.Add(u"m"), 0);
    EXPECT_EQ(p.Add(u"c"), 0);
    // "m" moved from 0 to 1 when "c" went in before it.
    EXPECT_EQ(p.Add(u"m"), 1);  // already there
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Find(u"m"), 1);
    EXPECT_EQ(p.Find(nullptr), -1);
}

}  // namespace
