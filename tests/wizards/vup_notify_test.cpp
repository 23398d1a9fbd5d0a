// The version-up notifiers with an injected clock, draw and page opener,
// against a local server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "inet/local_http_server.h"
#include "wizards/dic_vup_notify.h"
#include "wizards/vup_notify.h"
#include "wizards/wizard_env.h"
#include "platform/event_wait.h"

namespace {

// A fixed time, so that stored access times can be compared exactly.
constexpr int64_t kNow = 1700000000;
constexpr int64_t kHour = 3600;

// Gives every test a fresh profile, a local server and a clock, draw and page opener under its
// control. Tests set `now_` and `draw_`, run a notifier, then read the registry values, the
// server's requests and the recorded calls.
class VupTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltHttpLibrary();
        profile_ = std::make_unique<Profile>("vup");
        profile_->Use();
        served_ = FreshFolder("vup_served");
        ASSERT_TRUE(server_.Start(served_));
        // Has to follow `Use()`, so that it goes to this test's profile. It is the current version
        // that queries send and answers are compared with.
        AppProfile().WriteString(u"Common", u"Version", u"1.9.0");
    }
    template <typename N>
    void Seam(N& notify, int wait_step_ms = 1) {
        // The functions hold `this`, so a notifier must not outlive the fixture. They read `now_`
        // and `draw_` when called, which lets a test change both after this point.
        TVupSeams seams;
        seams.now = [this] { return now_; };
        seams.draw = [this](uint32_t seed) {
            // Kept so that a test can check both the seed and how many draws were made.
            seeds_.push_back(seed);
            return draw_;
        };
        seams.open_page = [this](const char16_t* url) {
            // Only records the address and reports success; no browser starts.
            opened_.push_back(U16ToUtf8(url));
            return true;
        };
        // The default of 1 ms makes the worker's wait before its query short. A test that wants to
        // catch the worker still waiting passes a larger step.
        seams.wait_step_ms = wait_step_ms;
        notify.SetSeams(seams);
    }
    std::unique_ptr<TRegKey> Version() { return profile_->Key(u"Version"); }
    std::unique_ptr<TRegKey> VersionDic() { return profile_->Key(u"VersionDic"); }
    // Publishes an answer and points the section's server address at it. The section decides which
    // schedule is meant, the program's or the dictionaries'. Calling it again with the same file
    // name replaces the answer.
    void ServeAt(const char16_t* section, const std::string& file, const std::string& body) {
        server_.Serve(file, body);
        profile_->Key(section)->WriteString(u"UpgradeServerUrl", U16(server_.Url("/files/" + file)).c_str());
    }
    // For runs that are due: `Start` returns false otherwise. Once the wait succeeds the worker
    // has ended, and its registry values can be read without a race.
    static void RunWorker(TVupNotifyCommon& n) {
        ASSERT_TRUE(n.Start());
        ASSERT_TRUE(n.WaitForWorker(10000));
    }

    // Members are destroyed in reverse order, so the server goes before the profile. Notifiers are
    // locals of the tests and go before both.
    std::unique_ptr<Profile> profile_;
    std::string served_;
    LocalHttpServer server_;
    int64_t now_ = kNow;
    int draw_ = 0;
    std::vector<uint32_t> seeds_;
    std::vector<std::string> opened_;
};

// The rows show the precedence: debug beats everything, then a next access time decides, and only
// without one does the last access time count, together with a random delay.
TEST_F(VupTest, ScheduleFollowsDebugNextAndLastAccess) {
    struct Case { const char* what; int debug; int64_t next; int64_t last; int draw; bool due; };
    // A draw of r delays (r * 48 / 32767) whole hours; now is 5 h after last.
    const Case cases[] = {
        {"debug, next in the future", 1, kNow + kHour, kNow, 0, true},
        {"first start", 0, 0, 0, 0, true},
        {"next reached", 0, kNow, kNow - 10, 0, true},
        {"next in the future", 0, kNow + 1, kNow - 10, 0, false},
        {"last only, 4 h drawn", 0, 0, kNow - 5 * kHour, 4 * 32767 / 48 + 1, true},
        {"last only, 6 h drawn", 0, 0, kNow - 5 * kHour, 6 * 32767 / 48 + 1, false},
        {"last only, 48 h drawn", 0, 0, kNow - 47 * kHour, 32767, false},
    };
    for (const Case& c : cases) {
        auto v = Version();
        // All three values are written each time; a time of 0 counts as not set.
        v->WriteInteger(u"Debug", c.debug);
        v->WriteInt64(u"VersionNextAccess", c.next);
        v->WriteInt64(u"VersionLastAccessTime", c.last);
        TVupNotify n;
        Seam(n);
        draw_ = c.draw;
        seeds_.clear();
        EXPECT_EQ(n.IsTimeToCheck(), c.due) << c.what;
        // These are the rows that need a delay, and each must draw exactly once.
        if (c.next == 0 && c.last != 0 && !c.debug) {
            ASSERT_EQ(seeds_.size(), 1u) << c.what;
            EXPECT_EQ(seeds_[0], static_cast<uint32_t>(kNow)) << c.what;  // seeded with the time's low bits
        }
    }
}

TEST_F(VupTest, ProgramQueryStoresTheAnswerAndItsInterval) {
    ServeAt(u"Version", "ver.xml",
            "<VerInfo><Version>1.10.0</Version><DispVersion>1.10 (spring)</DispVersion>"
            "<Interval>86400</Interval></VerInfo>");
    TVupNotify n;
    Seam(n);
    RunWorker(n);
    // The whole request is compared, so empty parameters must be sent too and the order of the
    // parameters is fixed.
    EXPECT_EQ(server_.LastRequest(), "GET /files/ver.xml?server=verinfo&app=QARN2&lang=&version=1.9.0&target=");
    auto v = Version();
    // The setup stored the version under Common only; the query run has copied it to this key.
    EXPECT_EQ(U8(v->ReadString(u"Version", u"")), "1.9.0");
    EXPECT_EQ(U8(v->ReadString(u"VersionLatest", u"")), "1.10.0");
    EXPECT_EQ(U8(v->ReadString(u"VersionDisp", u"")), "1.10 (spring)");
    EXPECT_EQ(v->ReadInt64(u"VersionLastAccessTime", 0), kNow);
    // The interval is in seconds and counts from the time of the access.
    EXPECT_EQ(v->ReadInt64(u"VersionNextAccess", 0), kNow + 86400);
    EXPECT_TRUE(n.IsNewerAvailable());  // 1.9.0 < 1.10.0: numbers, not texts
    EXPECT_EQ(U8(n.GetLatestVersion()), "1.10.0");

    // Not due again before the interval; then an answer without elements
    // empties the values and makes the next start query again.
    now_ = kNow + 86399;
    // One second short of the interval nothing starts; at exactly the stored time below it does.
    EXPECT_FALSE(n.Start());
    now_ = kNow + 86400;
    ServeAt(u"Version", "ver.xml", "<VerInfo/>");
    RunWorker(n);
    // The default x tells an emptied value from a missing one: the value is still there but holds
    // no text.
    EXPECT_EQ(U8(v->ReadString(u"VersionLatest", u"x")), "");
    EXPECT_EQ(U8(v->ReadString(u"VersionDisp", u"x")), "");
    // Without an interval the next access is the current time plus 0, and a time already reached
    // is due.
    EXPECT_EQ(v->ReadInt64(u"VersionNextAccess", 0), kNow + 86400);
    EXPECT_FALSE(n.IsNewerAvailable());
}

// A failure must not lose what an earlier query learned. The next access time also stays in the
// past, so the following start tries again.
TEST_F(VupTest, AFailedQueryWritesOnlyTheAccessTime) {
    auto v = Version();
    v->WriteString(u"VersionLatest", u"2.0");
    // Just passed, so that `Start` finds the check due.
    v->WriteInt64(u"VersionNextAccess", kNow - 1);
    profile_->Key(u"Version")->WriteString(u"UpgradeServerUrl", U16(server_.Url("/status/500")).c_str());
    TVupNotify n;
    Seam(n);
    RunWorker(n);
    EXPECT_EQ(v->ReadInt64(u"VersionLastAccessTime", 0), kNow);
    EXPECT_EQ(v->ReadInt64(u"VersionNextAccess", 0), kNow - 1);
    EXPECT_EQ(U8(v->ReadString(u"VersionLatest", u"")), "2.0");
}

TEST_F(VupTest, AcknowledgementHoldsUntilANewerVersion) {
    auto v = Version();
    v->WriteString(u"VersionLatest", u"1.10.0");
    TVupNotify n;
    Seam(n);
    // No worker runs in this test, so the key is opened by hand.
    ASSERT_TRUE(n.OpenKey());
    EXPECT_EQ(U8(n.GetDisplayVersion()), "1.10.0");  // no VersionDisp: the latest
    EXPECT_FALSE(n.IsAcknowledged(nullptr));
    // With null arguments the notifier uses its own version: it stores 1.10.0, the version shown.
    // The acknowledgement ends below because 1.11 no longer matches that.
    n.Acknowledge(nullptr, nullptr);
    EXPECT_EQ(U8(v->ReadString(u"VersionAckLatest", u"")), "1.10.0");
    EXPECT_TRUE(n.IsAcknowledged(nullptr));
    v->WriteString(u"VersionLatest", u"1.11");
    EXPECT_FALSE(n.IsAcknowledged(nullptr));
    AppProfile().WriteString(u"Common", u"Version", u"");
    EXPECT_FALSE(n.IsNewerAvailable());  // no current version: nothing is newer
}

TEST_F(VupTest, DownloadPagesOpenOnlyOverHttp) {
    auto v = Version();
    v->WriteString(u"Version", u"1.9.0");
    v->WriteString(u"UpgradeServerUrl", u"https://up.example/dl.cgi");
    TVupNotify n;
    Seam(n);
    EXPECT_TRUE(n.OpenDownloadPage(nullptr));
    v->WriteString(u"UpgradeServerUrl", u"file:///etc/passwd");
    // Refused before the page opener is called, as the single recorded address below confirms.
    EXPECT_FALSE(n.OpenDownloadPage(nullptr));
    // The page address is built from the same setting as the query but with other parameters:
    // server=upgrade, a language, and no target.
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://up.example/dl.cgi?server=upgrade&app=QARN2&lang=JP&version=1.9.0"}));
    // Without a setting, the built-in host (a name under .example).
    v->DeleteValue(u"UpgradeServerUrl");
    // Only the beginning is compared, since the parameters follow the question mark.
    EXPECT_EQ(n.BuildDownloadUrl(nullptr).rfind("https://update.velmora.example/cgi-bin/upgrade/download.cgi?", 0), 0u);
}

TEST_F(VupTest, StopsEndTheWorkerWithoutHalfWrites) {
    // A stop during the wait writes nothing at all.
    {
        TVupNotify n;
        // Steps of 100 ms keep the worker waiting long enough for the stop to reach it before it
        // sends anything.
        Seam(n, 100);
        ASSERT_TRUE(n.Start());
        n.RequestStop();
        ASSERT_TRUE(n.WaitForWorker(2000));
        // Even a failed query stores this time, so 0 shows that the worker never got that far.
        EXPECT_EQ(Version()->ReadInt64(u"VersionLastAccessTime", 0), 0);
        EXPECT_TRUE(server_.Requests().empty());
    }
    // Deleting a notifier whose request stalls returns within a second.
    ServeAt(u"Version", "never.xml", "<VerInfo/>");
    // Replaces the address just set by the stalling one for the same file, so the request arrives
    // but gets no prompt answer.
    profile_->Key(u"Version")->WriteString(u"UpgradeServerUrl", U16(server_.Url("/stall/never.xml")).c_str());
    auto n = std::make_unique<TVupNotify>();
    Seam(*n);
    ASSERT_TRUE(n->Start());
    // The notifier may be deleted only after its request has arrived. Sooner, the stop would fall
    // into the wait again and repeat the first part of the test.
    PollUntil([&] { return !server_.Requests().empty(); });
    ASSERT_FALSE(server_.Requests().empty());
    auto start = std::chrono::steady_clock::now();
    // The destructor has to stop and end the worker itself, since no `RequestStop` comes before
    // it. The time limit fails if it sits out the stalled request.
    n.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Version()->ReadInt64(u"VersionNextAccess", 0), 0);
}

// --- dictionary groups -----------------------------------------------------

class DicVupTest : public VupTest {
protected:
    // Groups with every sort of key: two valid ones, one too short, one with a letter that is not
    // hexadecimal, and one with none. shared.dic is in three of them, so one dictionary can bring
    // news for several groups.
    void SetUp() override {
        VupTest::SetUp();
        const std::string d = profile_->folder();
        shared_ = d + "/shared.dic";
        AddGroup(u"Two", "BBBBBBBBBBBBBBBBB2", "1.0", {shared_});
        AddGroup(u"One", "aaaaaaaaaaaaaaaaa1", "1.2", {shared_, d + "/one.dic"});
        AddGroup(u"Short", "CCCCCCCCCCCCCCCCC", "1.0", {d + "/short.dic"});
        AddGroup(u"NotHex", "GGGGGGGGGGGGGGGGG3", "1.0", {shared_});
        AddGroup(u"Plain", "", "", {d + "/plain.dic"});
        Version()->WriteString(u"Version", u"1.9.0");
    }
    void AddGroup(const char16_t* name, const char* key, const char* version, std::initializer_list<std::string> files) {
        ASSERT_GE(StoreGroup(name, files), 0);
        auto g = profile_->GroupKey(name);
        // An empty argument leaves the value out altogether, so Plain has no key rather than an
        // empty one.
        if (*key) g->WriteString(u"UpgradeKey", U16(key).c_str());
        if (*version) g->WriteString(u"Version", U16(version).c_str());
    }
    std::string shared_;
};

TEST_F(DicVupTest, OneQueryForEveryValidKeyWritesTheGroupsAnswers) {
    ServeAt(u"VersionDic", "dic.xml",
            "<answers><DicVerInfo><UpgradeKey>aaaaaaaaaaaaaaaaa1</UpgradeKey><Version>1.10</Version>"
            "<DispVersion>1.10 new</DispVersion><Name>One set</Name><Interval>60</Interval></DicVerInfo>"
            "<DicVerInfo><UpgradeKey>BBBBBBBBBBBBBBBBB2</UpgradeKey><Version>1.0-a</Version></DicVerInfo>"
            "<DicVerInfo><UpgradeKey>aaaaaaaaaaaaaaaaa1</UpgradeKey><Version>9.9</Version></DicVerInfo>"
            "<DicVerInfo><UpgradeKey>FFFFFFFFFFFFFFFFF9</UpgradeKey><Version>3.0</Version></DicVerInfo>"
            "</answers>");
    TDicVupNotify n;
    Seam(n);
    RunWorker(n);
    // Keys in the order of their code units; the 17-character and the
    // non-hexadecimal keys are not asked about.
    EXPECT_EQ(server_.LastRequest(),
              "GET /files/dic.xml?server=dic_vinf&app=QARN2&lang=&version=1.9.0&target=BBBBBBBBBBBBBBBBB2,aaaaaaaaaaaaaaaaa1");
    auto one = profile_->GroupKey(u"One");
    // The later answer for this key says 9.9 and must not replace the first.
    EXPECT_EQ(U8(one->ReadString(u"VersionLatest", u"")), "1.10");  // the first answer for a key
    EXPECT_EQ(U8(one->ReadString(u"VersionDisp", u"")), "1.10 new");
    EXPECT_EQ(U8(one->ReadString(u"Name", u"")), "One set");
    // An answer with a bad version writes nothing to its group, and the other answers are still
    // used.
    EXPECT_FALSE(profile_->GroupKey(u"Two")->ValueExists(u"VersionLatest"));  // "1.0-a" is no version
    // The one interval in the answers, 60 seconds, sets the schedule for all dictionaries
    // together.
    EXPECT_EQ(VersionDic()->ReadInt64(u"VersionNextAccess", 0), kNow + 60);
    EXPECT_EQ(Version()->ReadInt64(u"VersionLastAccessTime", 0), 0);  // the program's schedule is apart
}

TEST_F(DicVupTest, QueryWithoutKeysGoesOutAndAnEmptyAnswerOnlyMovesTheSchedule) {
    // Short and NotHex keep their keys, but those do not qualify, so the target in the request is
    // empty.
    for (const char16_t* g : {u"One", u"Two"}) profile_->GroupKey(g)->DeleteValue(u"UpgradeKey");
    ServeAt(u"VersionDic", "none.xml", "<answers/>");
    TDicVupNotify n;
    Seam(n);
    RunWorker(n);
    EXPECT_EQ(server_.LastRequest(), "GET /files/none.xml?server=dic_vinf&app=QARN2&lang=&version=1.9.0&target=");
    // The default of -1 shows that the value really was written: the access time plus an interval
    // of 0.
    EXPECT_EQ(VersionDic()->ReadInt64(u"VersionNextAccess", -1), kNow);
}

TEST_F(DicVupTest, NewsForADictionaryFollowVersionsAndAcknowledgements) {
    // Written directly, as if a query had already stored its answers; no worker runs here.
    profile_->GroupKey(u"One")->WriteString(u"VersionLatest", u"1.10");
    profile_->GroupKey(u"Two")->WriteString(u"VersionLatest", u"1.1");
    profile_->GroupKey(u"Two")->WriteString(u"VersionDisp", u"1.1 shown");
    // This group has the shared dictionary and a higher version too. It must still be missing from
    // the news, because its key is not valid.
    profile_->GroupKey(u"NotHex")->WriteString(u"VersionLatest", u"5.0");
    TDicVupNotify n;
    Seam(n);
    std::string upper = shared_;
    // The cast to unsigned char is needed because `toupper` is undefined for negative values,
    // which a plain char can have in a path that is not ASCII.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TDicVupNotify::NewsMap news;
    ASSERT_TRUE(n.CheckDictionary(U16(upper).c_str(), news));  // found in another case too
    // Maps each group with news to its upgrade key.
    EXPECT_EQ(news, (TDicVupNotify::NewsMap{{u"One", u"aaaaaaaaaaaaaaaaa1"}, {u"Two", u"BBBBBBBBBBBBBBBBB2"}}));

    __tnstrW installed, shown;
    ASSERT_TRUE(n.GetGroupVersion(u"Two", installed, shown));
    EXPECT_EQ(U8(installed), "1.0");
    EXPECT_EQ(U8(shown), "1.1 shown");
    n.AcknowledgeGroup(u"Two");
    // The acknowledgement records the version as shown to the user, not the 1.1 in VersionLatest.
    // Changing only VersionDisp below is therefore enough to bring the news back.
    EXPECT_EQ(U8(profile_->GroupKey(u"Two")->ReadString(u"VersionAckLatest", u"")), "1.1 shown");
    // Emptied before each check so that entries of an earlier one cannot satisfy it.
    news.clear();
    ASSERT_TRUE(n.CheckGroups(u"One", news));
    EXPECT_EQ(news, (TDicVupNotify::NewsMap{{u"One", u"aaaaaaaaaaaaaaaaa1"}}));
    profile_->GroupKey(u"Two")->WriteString(u"VersionDisp", u"1.2");
    news.clear();
    n.CheckDictionary(U16(shared_).c_str(), news);
    EXPECT_EQ(news.count(u"Two"), 1u);  // a newer shown version brings it back

    // This setting turns the news off: the call returns false and adds nothing, although One and
    // Two still have newer versions.
    AppProfile().WriteInteger(u"Version", u"VUPNotify", 0);
    news.clear();
    EXPECT_FALSE(n.CheckDictionary(U16(shared_).c_str(), news));
    EXPECT_TRUE(news.empty());
}

TEST_F(DicVupTest, DownloadPageOfAGroupNeedsItsKey) {
    VersionDic()->WriteString(u"UpgradeServerUrl", u"https://up.example/dic.cgi");
    TDicVupNotify n;
    Seam(n);
    // The result is 1 when the page was opened and 0 when the group has no valid key. The single
    // address recorded below shows that the two refusals opened nothing.
    EXPECT_EQ(n.StartGroupVersionUp(u"One"), 1);
    EXPECT_EQ(n.StartGroupVersionUp(u"Plain"), 0);
    EXPECT_EQ(n.StartGroupVersionUp(u"Short"), 0);
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://up.example/dic.cgi?server=dic_upgrade&app=QARN2&lang=JP&target=aaaaaaaaaaaaaaaaa1"}));
    // The key comes back in the spelling it was stored with.
    EXPECT_EQ(U8(n.UpgradeKeyOf(u"Two")), "BBBBBBBBBBBBBBBBB2");
}

}  // namespace
