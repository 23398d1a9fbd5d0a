/*
 * Tests the text helpers of the reading window: counting words and speed, normalising search text,
 * naming a source position and joining hyphenated lines.
 */
#include "popup/ps_text_reading.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadingWords, SkipsTheHeaderAndCountsWordsWithALetterOrDigit) {
    EXPECT_EQ(CountTextWords({u"Title: x", u"Author-Name: y", u"The cat sat."}), 3);
    // An empty first line ends the header at once.
    EXPECT_EQ(CountTextWords({u"", u"Title: x"}), 2);
    // "--" and the kana don't count; "12abc" and "a-b" do.
    EXPECT_EQ(CountTextWords({u"-- 12abc \u3042 a-b"}), 2);
    EXPECT_EQ(WordsPerMinute(3, 60000), 3);
    EXPECT_EQ(WordsPerMinute(3, 0), 0);
}

TEST(SearchText, FullWidthLettersAndQuotesBecomeAscii) {
    EXPECT_EQ(ToSearchText(u"\uFF43\uFF41\uFF54\uFF01 it\u2019s \u201D\u3042"), u"cat! it's \"\u3042");
    EXPECT_EQ(SourceContext(u"/a/b.txt", 2, 4), u"/a/b.txt|2,4");
    EXPECT_EQ(SourceContext(u"", 2, 4), u"");
}

// Blanks around the break are dropped, but the hyphen must directly follow a word.
TEST(Hyphenation, JoinsAWordBrokenAtTheLineEnd) {
    std::u16string joined;
    ASSERT_TRUE(JoinHyphenated(u"the inter-  ", u"   national team", joined));
    EXPECT_EQ(joined, u"the international team");
    EXPECT_FALSE(JoinHyphenated(u"a -", u"b", joined));
    EXPECT_FALSE(JoinHyphenated(u"-", u"b", joined));
}

}  // namespace
