#include "foundation/url_scan.h"
#include "foundation/log_font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
    const char16_t* text;
    size_t from;
    bool found;
    size_t start;
    size_t length;
};

class UrlScan : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlScan, FindsTheAddressAndItsEnd) {
    const UrlCase& c = GetParam();
    std::u16string text = c.text;
    UrlSpan span;
    ASSERT_EQ(FindNextUrl(text.data(), text.size(), c.from, &span), c.found) << std::string(text.begin(), text.end());
    if (c.found) {
        EXPECT_EQ(span.start, c.start);
        EXPECT_EQ(span.length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, UrlScan, ::testing::Values(
    UrlCase{u"see http://a.b/c, then", 0, true, 4, 12},        // ends before the comma
    UrlCase{u"xhttps://q?x=1&y=2 z", 0, true, 1, 17},           // letters before the prefix
    UrlCase{u"<http://a>", 0, true, 1, 8},                      // '>' ends it
    UrlCase{u"\"http://a\"", 0, true, 1, 8},                    // the double quote ends it
    UrlCase{u"http://\u65e5\u672c", 0, true, 0, 7},              // nothing above U+007F
    UrlCase{u"http://a\tb", 0, true, 0, 8},                     // control characters end it
    UrlCase{u"ftp://a mailto:b", 0, false, 0, 0},               // other schemes are not web addresses
    UrlCase{u"http:", 0, true, 0, 5},
    UrlCase{u"ttp://a", 0, false, 0, 0},
    UrlCase{u"http://a http://b", 1, true, 9, 8},               // the search resumes past `from`
    UrlCase{u"", 0, false, 0, 0}));

TEST(UrlScan, NeverReadsPastTheGivenLength) {
    // The text goes on beyond the length given; the scan must stop there.
    const char16_t text[] = u"http://abcdef";
    UrlSpan span;
    ASSERT_TRUE(FindNextUrl(text, 9, 0, &span));
    EXPECT_EQ(span.length, 9u);
    EXPECT_FALSE(FindNextUrl(text, 4, 0, &span));   // "http" without its ':'
    EXPECT_EQ(UrlRunLength(text, 3, 5), 0u);
}

TEST(LogFontRecord, FaceNameKeepsThirtyOneUnitsAndWholeCharacters) {
    LogFont font;
    std::u16string face(40, u'a');
    font.SetFaceName(face.c_str());
    EXPECT_EQ(font.FaceNameLength(), 31);
    EXPECT_EQ(font.faceName[31], 0);

    std::u16string pairs(30, u'b');
    pairs += u"\U0001F600";   // units 30 and 31: the pair would be cut
    font.SetFaceName(pairs.c_str());
    EXPECT_EQ(font.FaceNameLength(), 30);

    font.SetFaceName(nullptr);
    EXPECT_EQ(font.FaceNameLength(), 0);
    LogFont other;
    EXPECT_TRUE(font == other);
    other.weight = 700;
    EXPECT_FALSE(font == other);
}

}  // namespace
