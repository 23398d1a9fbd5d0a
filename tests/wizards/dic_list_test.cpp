// The dictionary-list client and the download thread against a local server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/message_texts.h"
#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "skylex.h"
#include "wizards/dic_list.h"
#include "wizards/download_thread.h"
#include "wizards/wizard_env.h"
#include "platform/event_wait.h"

namespace {

class DicListTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltHttpLibrary();
        TextResOpen(U16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0);
        profile_ = std::make_unique<Profile>("diclist");
        profile_->Use();
        served_ = FreshFolder("diclist_served");
        ASSERT_TRUE(server_.Start(served_));
    }
    std::unique_ptr<Profile> profile_;
    std::string served_;
    LocalHttpServer server_;
};

const char* kList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list><group>"
    "<dictionary><upgradekey>AAAAAAAAAAAAAAAAA1</upgradekey><name>Beta</name><version>1.2.0</version>"
    "<filename>beta.qni</filename><filesize>1234567</filesize><rating>5</rating>"
    "<hp_url>https://beta.example/</hp_url><dl_url>https://dl.example/beta.qni</dl_url><dl_count>7</dl_count>"
    "<description>line 1\nline 2</description><date>2024/01/02</date></dictionary>"
    "<dictionary><upgradekey>AAAAAAAAAAAAAAAAA2</upgradekey><name>Alpha</name><version>1.10.0</version>"
    "<filename>alpha.qni</filename><rating>5</rating><hp_url>javascript:alert(1)</hp_url>"
    "<dl_url>file:///etc/passwd</dl_url></dictionary>"
    "</group>"
    "<dictionary><upgradekey>AAAAAAAAAAAAAAAAA3</upgradekey><name>Gamma</name><version>1.0</version>"
    "<status>Upgradable</status><filename>gamma.qni</filename><rating>9</rating></dictionary>"
    "<dictionary><upgradekey>AAAAAAAAAAAAAAAAA4</upgradekey><name>No file</name></dictionary>"
    "<dictionary><name>No key</name><filename>x.qni</filename></dictionary>"
    "</list>";

TEST_F(DicListTest, QueryCarriesAppAndVersion) {
    server_.Serve("list.xml", "<list/>");
    struct Case { std::string server; const char16_t* version; std::string request; };
    const Case cases[] = {
        {server_.Url("/files/list.xml"), u"5.0.0", "GET /files/list.xml?app=QARN2&version=5.0.0"},
        {server_.Url("/files/list.xml?lang=ja"), u"5.0.0", "GET /files/list.xml?lang=ja&app=QARN2&version=5.0.0"},
        {server_.Url("/files/list.xml"), u"", "GET /files/list.xml?app=QARN2"},
        {server_.Url("/files/list.xml"), u"6.0 beta", "GET /files/list.xml?app=QARN2&version=6.0%20beta"},
    };
    for (const Case& c : cases) {
        AppProfile().WriteString(u"Common", u"DicListSrvUrl", U16(c.server).c_str());
        AppProfile().WriteString(u"Common", u"Version", c.version);
        TDicListItems items;
        EXPECT_TRUE(RequestDicList(items)) << c.server;
        EXPECT_EQ(items.Count(), 0);
        EXPECT_EQ(server_.LastRequest(), c.request);
    }
}

TEST_F(DicListTest, ItemsAreReadSortedAndMarked) {
    server_.Serve("list.xml", kList);
    AppProfile().WriteString(u"Common", u"DicListSrvUrl", U16(server_.Url("/files/list.xml")).c_str());
    ASSERT_GE(StoreGroup(u"Installed Beta", {}), 0);
    profile_->GroupKey(u"Installed Beta")->WriteString(u"UpgradeKey", u"AAAAAAAAAAAAAAAAA1");
    profile_->GroupKey(u"Installed Beta")->WriteString(u"Version", u"1.2");
    ASSERT_GE(StoreGroup(u"Installed Alpha", {}), 0);
    profile_->GroupKey(u"Installed Alpha")->WriteString(u"UpgradeKey", u"AAAAAAAAAAAAAAAAA2");
    profile_->GroupKey(u"Installed Alpha")->WriteString(u"Version", u"1.9");

    TDicListItems items;
    ASSERT_TRUE(RequestDicList(items));
    SortDicList(items);
    SetInstalledStatus(items);
    ASSERT_EQ(items.Count(), 3);  // the elements without a file name or a key are dropped
    struct Want { const char* name; const char* status; int32_t size; };
    const Want want[] = {{"Gamma", "Upgradable", 0}, {"Alpha", "Upgradable", 0}, {"Beta", "Up to date", 1234567}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(U8(items[i]->name), want[i].name) << i;
        EXPECT_EQ(U8(items[i]->status), want[i].status) << i;
        EXPECT_EQ(items[i]->filesize, want[i].size) << i;
    }
    const TDicListItem& beta = *items[2];
    EXPECT_EQ(U8(beta.description), "line 1\nline 2");
    EXPECT_EQ(U8(beta.dl_url), "https://dl.example/beta.qni");
    EXPECT_EQ(beta.dl_count, 7);
    // Fields an element leaves out are empty, not the element before's;
    // addresses that are not http(s) are dropped.
    const TDicListItem& alpha = *items[1];
    EXPECT_EQ(U8(alpha.date), "");
    EXPECT_EQ(alpha.dl_count, 0);
    EXPECT_EQ(U8(alpha.hp_url), "");
    EXPECT_EQ(U8(alpha.dl_url), "");
    EXPECT_EQ(U8(GetDicStatusText(u"Up to date")), "最新");
    EXPECT_EQ(U8(GetDicStatusText(u"Upgradable")), U8(__tnstrW(GetResText(0x10000172))));
    EXPECT_EQ(U8(GetDicStatusText(u"beta")), "beta");
}

TEST(DicListSort, RatingThenNameByUnits) {
    TDicListItems items;
    for (auto [name, rating] : std::initializer_list<std::pair<const char16_t*, int>>{
             {u"b", 5}, {u"", 5}, {u"a", 9}, {u"B", 5}, {u"\u3042", 5}}) {
        auto* item = new TDicListItem;
        item->name = name;
        item->rating = rating;
        items.Add(item);
    }
    SortDicList(items);
    std::vector<std::string> order;
    for (TDicListItem* item : items) order.push_back(U8(item->name));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "", "B", "b", "\xE3\x81\x82"}));
}

// --- the download thread -----------------------------------------------------

class CountingPage : public IDownloadPage {
public:
    void StartUpdateTimer() override { ++ticks; }
    std::atomic<int> ticks{0};
};

class DownloadThreadTest : public DicListTest {
protected:
    void SetUp() override {
        DicListTest::SetUp();
        body_.assign(200000, 'q');
        server_.Serve("pkg.qni", body_);
        local_ = FreshFolder("dlthread") + "/pkg.qni";
    }
    // Runs a thread to its end (bounded).
    static bool RunToEnd(TDownloadThread& t) {
        if (!t.Resume()) return false;
        PollUntil([&] { return t.Finished.load(); });
        return t.WaitFor(kEventWaitMs) && t.Finished.load();
    }
    std::string body_, local_;
};

TEST_F(DownloadThreadTest, OutcomesAreSetBeforeFinished) {
    struct Case { std::string path; int64_t expected; bool ok; int32_t code; };
    const Case cases[] = {
        {"/files/pkg.qni", 0, true, 0},
        {"/nolength/pkg.qni", 200000, true, 0},
        {"/status/404", 0, false, 404},
        {"/short/pkg.qni", 0, false, SKX_E_ABORTED},
        {"/files/pkg.qni", 123, false, kDownloadSizeMismatch},
    };
    for (const Case& c : cases) {
        std::remove(local_.c_str());
        CountingPage page;
        TAutoDownloadThread t(&page);
        t.Url = server_.Url(c.path);
        t.LocalFile = U16(local_).c_str();
        t.ExpectedSize = c.expected;
        ASSERT_TRUE(RunToEnd(t)) << c.path;
        EXPECT_EQ(t.Succeeded.load() != 0, c.ok) << c.path;
        EXPECT_EQ(t.ErrorCode.load(), c.code) << c.path;
        EXPECT_EQ(std::filesystem::exists(local_), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(t.Received.load(), 200000) << c.path;
            EXPECT_EQ(t.Total.load(), 200000) << c.path;
        }
        EXPECT_GE(page.ticks.load(), 1) << c.path;  // at least the final notice
    }
    TDownloadThread bad;
    bad.Url = server_.Url("/files/pkg.qni");
    bad.LocalFile = u"/nonexistent/folder/pkg.qni";
    ASSERT_TRUE(RunToEnd(bad));
    EXPECT_EQ(bad.ErrorCode.load(), 1);
}

TEST_F(DownloadThreadTest, WithoutTheLibraryItStillFinishes) {
    TSkylexDll::SetLibraryName(u"/nonexistent/skylex.dll");
    TDownloadThread t;
    t.Url = server_.Url("/files/pkg.qni");
    t.LocalFile = U16(local_).c_str();
    EXPECT_TRUE(RunToEnd(t));
    EXPECT_EQ(t.ErrorCode.load(), kDownloadNoLibrary);
    EXPECT_FALSE(t.Succeeded.load());
    UseBuiltHttpLibrary();
}

TEST_F(DownloadThreadTest, StoppedDownloadsLeaveNoFileAndAGivenUpOneLetsTheNextWrite) {
    {
        TDownloadThread t;
        t.Url = server_.Url("/slow/pkg.qni");
        t.LocalFile = U16(local_).c_str();
        ASSERT_TRUE(t.Resume());
        while (t.Received.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.Terminate();
        ASSERT_TRUE(t.WaitFor(2000));
        EXPECT_EQ(t.ErrorCode.load(), kDownloadStopped);
        EXPECT_FALSE(t.Succeeded.load());
        EXPECT_FALSE(std::filesystem::exists(local_));
        EXPECT_FALSE(std::filesystem::exists(local_ + ".part"));
    }
    // A download given up while it runs, then a new one of the same file.
    CountingPage page;
    auto* first = new TAutoDownloadThread(&page);
    first->Url = server_.Url("/slow/pkg.qni");
    first->LocalFile = U16(local_).c_str();
    ASSERT_TRUE(first->Resume());
    while (first->Received.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first->GiveUp();
    const int ticks = page.ticks.load();
    TDownloadThread second;
    second.Url = server_.Url("/files/pkg.qni");
    second.LocalFile = U16(local_).c_str();
    ASSERT_TRUE(RunToEnd(second));
    EXPECT_TRUE(second.Succeeded.load());
    EXPECT_EQ(ReadFileBytes(local_).size(), body_.size());
    EXPECT_EQ(page.ticks.load(), ticks);  // the page heard nothing after giving it up
}

TEST_F(DownloadThreadTest, ASilentServerHoldsNeitherADeleteNorTheNextDownload) {
    server_.Serve("stall.qni", body_);
    auto started = [this] {
        return PollUntil([this] {
            for (const std::string& r : server_.Requests())
                if (r.find("/stall/") != std::string::npos) return true;
            return false;
        });
    };
    {
        auto* t = new TDownloadThread;
        t->Url = server_.Url("/stall/stall.qni");
        t->LocalFile = U16(local_).c_str();
        ASSERT_TRUE(t->Resume());
        ASSERT_TRUE(started());
        auto start = std::chrono::steady_clock::now();
        delete t;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(std::filesystem::exists(local_));
        EXPECT_FALSE(std::filesystem::exists(local_ + ".part"));
    }
    // Given up while the server is silent: the next download of the file
    // does not wait for the server's time-out.
    server_.ClearRequests();
    CountingPage page;
    auto* first = new TAutoDownloadThread(&page);
    first->Url = server_.Url("/stall/stall.qni");
    first->LocalFile = U16(local_).c_str();
    ASSERT_TRUE(first->Resume());
    ASSERT_TRUE(started());
    first->GiveUp();
    auto start = std::chrono::steady_clock::now();
    TDownloadThread second;
    second.Url = server_.Url("/files/pkg.qni");
    second.LocalFile = U16(local_).c_str();
    ASSERT_TRUE(RunToEnd(second));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(second.Succeeded.load());
    EXPECT_EQ(ReadFileBytes(local_).size(), body_.size());
}

}  // namespace
