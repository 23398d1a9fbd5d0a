// Once the renderer is installed, the entries a group search puts into a
// page's pool keep their links in a THyperLinks.
#include <gtest/gtest.h>

#include <string>

#include "dictionary/dic_header.h"
#include "dictionary/qarn_index.h"
#include "groups/multi_qarn.h"
#include "groups/search_pool.h"
#include "platform/temp_home.h"
#include "render/hyper_link.h"
#include "render/renderer.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

struct Entry {
    const char16_t* word;
    const char16_t* pronunciation;
    const char16_t* translation;
    const char16_t* example;
};

// Writes a small dictionary, searches it for "ap" and checks the links of the two entries found.
// The texts spread their links over different parts, so the owner of each link shows which part it
// was read from.
TEST(PoolLinksFromSearch, ItemsCollectTheirLinksThroughTheRenderer) {
    const Entry entries[] = {
        {u"apple", u"", u"fruit, see word:pear and http://a.example/x", u"<\u2192orange>"},
        {u"apricot", u"word:ap", u"plain", u""},
        {u"banana", u"", u"mailto:b@example.org", u""},
    };
    std::string folder = FreshFolder("pool_links");
    std::u16string path = Utf8ToU16(folder + "/links.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
    q.Close();
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
    for (const Entry& e : entries) {
        Japa j;
        j.pronunciation = e.pronunciation;
        j.translation = e.translation;
        j.example = e.example;
        ASSERT_EQ(q.Record(e.word, &j, true), 0) << q.error();
    }
    // The file is closed before the group opens it by the same path, so the search works on what
    // was written.
    q.Close();
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);

    // This has to come before entries are added, because the pool gets the object that holds an
    // entry's links from the installed renderer.
    InstallRenderer();
    Pool pool;
    ASSERT_EQ(group.InitIncSearch(u"ap"), 0);
    __tnstrW word;
    Japa entry;
    int r;
    while ((r = group.NextSearchStep(&word, &entry, DicSet::All())) >= 0) {
        // Only a result of 1 brings an entry; other results from 0 up just mean that the search
        // goes on. A negative one ends it, and -2 is the value expected after a complete search.
        if (r == 1) {
            ASSERT_EQ(pool.AddCopy(word.c_str(), entry, 0), 0);
        }
    }
    EXPECT_EQ(r, -2);
    // Takes the factory out again so that later tests in this program do not get it. The entries
    // already in the pool keep their links.
    SetPoolLinksFactory(nullptr);

    ASSERT_EQ(pool.Count(), 2);
    auto* apple = dynamic_cast<THyperLinks*>(pool.Item(0)->Links());
    auto* apricot = dynamic_cast<THyperLinks*>(pool.Item(1)->Links());
    ASSERT_NE(apple, nullptr);
    ASSERT_NE(apricot, nullptr);
    // Two links come from the translation and one from the example, in that order.
    ASSERT_EQ(apple->Count(), 3);
    EXPECT_EQ(apple->Item(0)->kind, kLinkWord);
    EXPECT_EQ(apple->Item(0)->owner, kPartTranslation);
    EXPECT_EQ(apple->Item(1)->kind, kLinkUrl);
    EXPECT_EQ(apple->Item(2)->kind, kLinkArrow);
    EXPECT_EQ(apple->Item(2)->owner, kPartExample);
    __tnstrW target;
    // The link has to be resolved against the text of the part it was found in, here the example
    // of the first entry. The target is the bare word, without arrow or brackets.
    GetLinkTarget(*apple->Item(2), target, pool.GetText(0, kPartExample));
    EXPECT_EQ(target.ToUtf8(), "orange");
    ASSERT_EQ(apricot->Count(), 1);
    EXPECT_EQ(apricot->Item(0)->owner, kPartPronunciation);
    EXPECT_EQ(apple->collect, 0xFFFFu);
}

}  // namespace
