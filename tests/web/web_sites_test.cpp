/*
 * Checks how a search word is put into a site's URL template and how the list of search sites is
 * kept in the settings. A site is stored as two numbered values, its title under "0" and its URL
 * under "url0", and reading counts up from 0. Defaults from the message texts can fill an empty
 * section or add the titles it lacks. The list in use is held between calls, so values written
 * directly to the section need a change notice before they show.
 */
#include "web/web_sites.h"

#include <gtest/gtest.h>

#include <memory>

#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "web_test_env.h"

namespace {

struct UrlCase {
    const char* url_template;
    const char16_t* word;
    const char* url;
};

class WebSearchUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebSearchUrl, EncodesTheWordAsUtf8) {
    EXPECT_EQ(BuildWebSearchUrl(GetParam().url_template, GetParam().word), GetParam().url);
}

// The word becomes UTF-8 first, then each byte outside the unreserved set turns into % and two
// upper-case hex digits: 辞 is E8 BE 9E, hence %E8%BE%9E. A space gives %20, so a literal plus must
// become %2B to stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Words, WebSearchUrl,
    ::testing::Values(UrlCase{"https://a.example/s?q=%s", u"apple", "https://a.example/s?q=apple"},
                      // Reserved characters of a query never reach it raw.
                      UrlCase{"https://a.example/s?q=%s", u"a b&c=d/e#f+g%",
                              "https://a.example/s?q=a%20b%26c%3Dd%2Fe%23f%2Bg%25"},
                      UrlCase{"https://a.example/%s", u"辞書", "https://a.example/%E8%BE%9E%E6%9B%B8"},
                      UrlCase{"https://a.example/%s", u"-._~", "https://a.example/-._~"},
                      // A pair of surrogates is one four-byte character.
                      UrlCase{"https://a.example/%s", u"\U0001F600", "https://a.example/%F0%9F%98%80"},
                      // Every "%s" takes the word; a template without one stays as it is.
                      UrlCase{"https://a.example/%s/%s", u"x", "https://a.example/x/x"},
                      UrlCase{"https://a.example/", u"x", "https://a.example/"}));

class WebSites : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWebSiteList();
        WriteWebSites({});
    }
    // Writes one raw value without telling the site list, which lets a test build sections with
    // gaps; call NotifyWebSitesChanged afterwards. A failed assertion here leaves only this
    // helper, and the test body goes on.
    static void WriteValue(const char16_t* name, const char16_t* value) {
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kWebSearchSection));
        ASSERT_TRUE(key);
        key->WriteString(name, value);
    }
    // Sorted, so that the result does not depend on the order of enumeration; a section that does
    // not exist gives an empty list.
    static std::vector<std::u16string> ValueNames() {
        std::unique_ptr<TRegKey> key(AppProfile().OpenKey(kWebSearchSection, true));
        tnstrW_vec names;
        if (key) key->EnumValues(names);
        std::vector<std::u16string> out;
        for (int i = 0; i < names.Count(); ++i) out.emplace_back(names.Text(i));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(WebSites, DefaultsComeFromTheMessageTextInPairs) {
    const std::vector<TWebSite> defaults = GetWebSiteList();
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[0], (TWebSite{u"Google", "https://www.google.com/search?q=%s"}));
    EXPECT_EQ(defaults[2].name, u"Wiktionary");
}

TEST_F(WebSites, ReadStopsAtTheFirstMissingNumberAndDefaultsFillAnEmptySection) {
    WriteValue(u"0", u"One");
    WriteValue(u"url0", u"https://one.example/%s");
    WriteValue(u"1", u"Two");
    // Number 2 is missing, so reading stops after "1" and this title is not reached. "1" has no
    // url1 but still counts, with an empty URL.
    WriteValue(u"3", u"Four");
    NotifyWebSitesChanged();
    ASSERT_EQ(WebSearchSites().size(), 2u);
    EXPECT_EQ(WebSearchSites()[1], (TWebSite{u"Two", ""}));
    std::u16string name;
    int key = -1;
    EXPECT_TRUE(GetWebSearchSite(1, &name, &key));
    EXPECT_EQ(name, u"Two");
    EXPECT_EQ(key, 0x4077);
    EXPECT_FALSE(GetWebSearchSite(2, &name, &key));

    WriteDefaultWebSites();  // the section has sites: nothing changes
    EXPECT_EQ(ReadWebSites().size(), 2u);
    WriteWebSites({});
    WriteDefaultWebSites();
    EXPECT_EQ(ReadWebSites(), GetWebSiteList());
    EXPECT_TRUE(GetWebSearchSite(0, &name, &key));
    EXPECT_EQ(key, 0x77);
}

TEST_F(WebSites, AddMissingAppendsOnlyAbsentTitlesAndKeepsTheUsersValues) {
    WriteWebSites({{u"Mine", "https://mine.example/%s"}, {u"Wikipedia", "https://changed.example/%s"}});
    // Titles decide, not URLs: of the three defaults Wikipedia is already there with a changed
    // address, so only the other two are appended, giving 2 + 2 = 4 sites.
    EXPECT_EQ(AddMissingWebSites(), 2);
    const std::vector<TWebSite> sites = WebSearchSites();  // re-read after the notice
    ASSERT_EQ(sites.size(), 4u);
    EXPECT_EQ(sites[1].url, "https://changed.example/%s");
    EXPECT_EQ(sites[2].name, u"Google");
    EXPECT_EQ(sites[3].name, u"Wiktionary");
    EXPECT_EQ(AddMissingWebSites(), 0);
}

TEST_F(WebSites, WritingReplacesTheWholeSection) {
    WriteWebSites({{u"A", "a"}, {u"B", "b"}, {u"C", "c"}});
    // The shorter list must also remove "1", "2" and their URLs. If they stayed, reading would run
    // on past 0 and bring B and C back.
    WriteWebSites({{u"A", "a"}});
    EXPECT_EQ(ValueNames(), (std::vector<std::u16string>{u"0", u"url0"}));
}

}  // namespace
