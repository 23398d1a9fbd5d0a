// A web-dictionary site in a real group of the word list: the group holds a
// dictionary whose file name carries the site's name, the table plug-in
// built for the tests answers, and the page's refresh after the answer
// event shows the answer as the word's entry, kept in that dictionary.
#include <sys/stat.h>

#include <filesystem>

#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "langproc/web_search_ext.h"
#include "web/ui/web_search_install.h"
#include "web/web_dic_site.h"
#include "web/web_search_thread.h"
#include "wordlist_ui/search_fixture.h"

namespace fs = std::filesystem;

namespace {

class WebDicWordListTest : public SearchPageTest {
protected:
    void MakeGroup() override {
        PageTest::MakeGroup();
        site_dic_ = Utf8ToU16(folder_ + "/tabledic-user.dic");
        Qarn q;
        ASSERT_EQ(q.Create(site_dic_.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        ASSERT_EQ(page_->group->Open(-1, site_dic_.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    }
    void SetUp() override {
        SearchPageTest::SetUp();
        const std::string plugins = folder_ + "/swd";
        fs::create_directories(plugins);
        ::chmod(plugins.c_str(), 0700);
        fs::copy_file(std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_table_basic.so", plugins + "/libtable.so");
        ::chmod((plugins + "/libtable.so").c_str(), 0700);
        SetWebDicFolder(Utf8ToU16(plugins));
        DiscardWebDicSites();
        previous_ = SetWebSearchService(&service_);
    }
    void TearDown() override {
        page_->CancelWebSearch();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TWebDicSearchThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        SetWebSearchService(previous_);
        DiscardWebDicSites();
        SearchPageTest::TearDown();
    }
    int Type(const std::u16string& text) {
        word_.SetText(text.c_str());
        return page_->IncSearch(text.c_str(), DicSet::All());
    }
    std::u16string site_dic_;
    // The service as the start-up makes it (InstallWebSearch).
    TWebDicSearchService service_{&GroupWebDicStores};
    TWebSearchService* previous_ = nullptr;
};

TEST_F(WebDicWordListTest, TheSitesAnswerBecomesTheWordsEntryAfterTheAnswerEvent) {
    ASSERT_NE(page_->group->GetLangProc(), nullptr);
    ASSERT_TRUE(WebSearchService()->HasSite(page_->group.get()));
    Type(u"apple");
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(IndexOf(u"apple"), -1) << "no dictionary holds the word yet";

    page_->StartWebSearch(true);
    ASSERT_NE(page_->webSearchId, -1);
    ASSERT_TRUE(IdleUntil([&] {
        QApplication::processEvents();
        return IndexOf(u"apple") >= 0;
    }));
    const int line = IndexOf(u"apple");
    TPoolItem* item = page_->pool.Item(line);
    ASSERT_NE(item, nullptr);
    const std::u16string shown(item->Entry()->translation.view());
    EXPECT_EQ(shown.rfind(u"りんご #", 0), 0u) << shown.size();
    // The entry is the site's dictionary's own.
    ASSERT_EQ(item->Tag(), 3);
    EXPECT_EQ(std::u16string(page_->group->Dic(3)->GetFileName()), site_dic_);
    Japa kept;
    ASSERT_EQ(page_->group->Dic(3)->FindWord(page_->pool.Word(line), &kept), 1);
    EXPECT_EQ(std::u16string(kept.translation.view()), shown);
}

// A site's message event reaches the main window as the notice of slot 2,
// on the GUI thread.
TEST_F(WebDicWordListTest, ASitesMessageBecomesTheWordListsNotice) {
    const uint32_t id = 0x100000A3;
    Squre::OnWebSearchEvent(nullptr, 4, static_cast<intptr_t>(id), page_.get());
    EXPECT_TRUE(ui_.Calls("SetNotice").empty()) << "the event is handled on the GUI thread";
    QApplication::processEvents();
    const auto notices = ui_.Calls("SetNotice");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(notices[0].value), id);
    EXPECT_EQ(ui_.noticeSlot, 2);
}

}  // namespace
