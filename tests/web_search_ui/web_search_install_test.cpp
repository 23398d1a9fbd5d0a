// What the start-up's InstallWebSearch gives the other windows: the sites
// in the pop-up's and the history's menus, the word list's web search, and
// the built-in sites written when the profile has none.
#include "web/ui/web_search_install.h"

#include "history/history_main.h"
#include "langproc/web_search_ext.h"
#include "platform/spawn_recorder.h"
#include "popup/ui/popup_services.h"
#include "web_ui_fixture.h"
#include "wordlist/squ_key_command.h"

namespace {

class WebSearchInstallTest : public WebUiTest {};

TEST_F(WebSearchInstallTest, TheOtherWindowsSeeTheSites) {
    TWebSearchService* none = WebSearchService();
    InstallWebSearch();
    EXPECT_NE(WebSearchService(), none);
    EXPECT_EQ(ReadWebSites(), GetWebSiteList());
    WriteWebSites({});
    InstallWebSearch();  // once only: an emptied section stays empty
    EXPECT_TRUE(ReadWebSites().empty());

    WriteWebSites({{u"One", "https://one.example/%s"}, {u"Two", "https://two.example/%s"}});
    ASSERT_TRUE(PopupServices().webSiteCount);
    EXPECT_EQ(PopupServices().webSiteCount(), 2);
    EXPECT_EQ(PopupServices().webSiteName(1), u"Two");
    EXPECT_EQ(HistoryServices().WebSearchSites(), (std::vector<std::u16string>{u"One", u"Two"}));
    EXPECT_EQ(WebSearchSiteNames(), (std::vector<QString>{QStringLiteral("One"), QStringLiteral("Two")}));

    RecordingSpawner recorder;
    SquKeyServices().RunWebSearch(1, u"w x");
    EXPECT_TRUE(HistoryServices().RunWebSearch(nullptr, 0, u"y"));
    RunWebSearchFromMain(5, u"z");  // no such site
    std::vector<std::string> opened;
    for (const SpawnRequest& r : recorder.Requests()) opened.push_back(r.argv.back());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://two.example/w%20x", "https://one.example/y"}));
}

}  // namespace
