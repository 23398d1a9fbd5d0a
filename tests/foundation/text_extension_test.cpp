/*
 * Checks how a semicolon-separated list of extensions is split and searched. A table of inputs
 * goes through Set, and Items flattens the resulting list into one string, so that order, spelling
 * and count are compared at once. A second test covers the process's default list and the lookup
 * that ignores case.
 */
#include "foundation/text_extension.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Items(const tnstrW_vec& list) {
    std::string s;
    for (int i = 0; i < list.Count(); ++i) s += (i ? "|" : "") + __tnstrW(list.Text(i)).ToUtf8();
    return s;
}

struct SetCase {
    const char16_t* text;
    const char* items;
};

class TextExtensionSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(TextExtensionSet, SplitsAtSemicolonsKeepingTheFirstSpelling) {
    TextExtension list(u"old");
    // Set replaces the content: "old" must be gone afterwards, for an empty or null text too.
    // Later duplicates that differ only in case are dropped, so "txt;TXT;md;Txt;log" leaves three
    // items.
    list.Set(GetParam().text);
    EXPECT_EQ(Items(list), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextExtensionSet,
                         ::testing::Values(SetCase{u"txt;c;cpp;h;java", "txt|c|cpp|h|java"},
                                           SetCase{u"txt;TXT;md;Txt;log", "txt|md|log"},
                                           SetCase{u";txt;;c;", "txt|c"}, SetCase{u"", ""},
                                           SetCase{nullptr, ""},
                                           SetCase{u"\U0001F600;x;\U0001F600", "\U0001F600|x"}));

TEST(TextExtension, DefaultAndMembership) {
    TextExtension& global = GlobalTextExtension();
    EXPECT_EQ(Items(global), "txt|c|cpp|h|java");
    EXPECT_TRUE(StringListContainsNoCase(global, u"TXT"));
    EXPECT_TRUE(StringListContainsNoCase(global, u"Java"));
    EXPECT_FALSE(StringListContainsNoCase(global, u"tx"));
    EXPECT_FALSE(StringListContainsNoCase(global, u""));  // no extension
    EXPECT_FALSE(StringListContainsNoCase(global, nullptr));
    TextExtension accented(u"\u00e9t\u00e9");
    EXPECT_TRUE(StringListContainsNoCase(accented, u"\u00c9T\u00c9"));
}

}  // namespace
