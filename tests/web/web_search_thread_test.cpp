#include "web/web_search_thread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "langproc/langproc_group.h"
#include "web_test_env.h"

namespace fs = std::filesystem;

namespace {

// A group whose dictionaries are known only by their file names.
class NamedGroup : public TLangProcGroup {
public:
    explicit NamedGroup(std::vector<std::u16string> files) : files(std::move(files)) {}
    TLangProc* GetLangProc() override { return nullptr; }
    int CheckPrefix(const char16_t*) override { return 0; }
    bool CollectHashWords(const char16_t*, tnstrW_vec&) override { return false; }
    bool CollectWords(const char16_t*, tnstrW_vec&) override { return false; }
    bool OpenIrregularForms() override { return false; }
    bool LookupIrregular(const char16_t*, __tnstrW&) override { return false; }
    int GetError() override { return 0; }
    int GetErrorDic() override { return -1; }
    std::vector<std::u16string> files;
};

// A dictionary known only by its file name, holding answers in memory; it
// refuses to keep them while `readOnly`.
class MemoryStore : public TWebDicStore {
public:
    explicit MemoryStore(std::u16string file, bool readOnly = false) : file_(std::move(file)), readOnly_(readOnly) {}
    const std::u16string& FileName() const override { return file_; }
    int Find(const char16_t* key, std::u16string* answer) override {
        auto it = entries.find(key);
        if (it == entries.end()) return 0;
        *answer = it->second;
        return 1;
    }
    bool Keep(const char16_t* key, const std::u16string& answer) override {
        if (readOnly_) return false;
        entries[key] = answer;
        return true;
    }
    std::map<std::u16string, std::u16string> entries;

private:
    std::u16string file_;
    bool readOnly_;
};

// The processors' owner with the key text of a word upper-cased.
class UpperOwner : public TSearchLongestWordExt {
public:
    UpperOwner() : TSearchLongestWordExt(nullptr) {}
    __tnstrW MakeKey(const char16_t* word) override {
        std::u16string key(word);
        for (char16_t& c : key)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        return __tnstrW(key.c_str());
    }
};

// What the owner's caller heard: each event code with its answer text.
struct Heard {
    std::mutex lock;
    std::condition_variable done;
    std::vector<std::pair<int, std::u16string>> events;
    bool finished = false;

    static int OnEvent(TWebSearchThread*, int code, intptr_t arg, void* data) {
        auto* self = static_cast<Heard*>(data);
        std::lock_guard<std::mutex> guard(self->lock);
        std::u16string text;
        if (code == TWebDicSearchThread::kEventAnswer) {
            const auto* answer = reinterpret_cast<const TWebDicAnswer*>(arg);
            text = std::u16string(answer->site) + u":" + answer->word + u"=" + answer->answer;
        }
        self->events.emplace_back(code, text);
        if (code == TWebDicSearchThread::kEventFinished) {
            self->finished = true;
            self->done.notify_all();
        }
        return 0;
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10), [this] { return finished; }));
    }
};

class WebSearchThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = TempHome::Root() + "/swd-thread";
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        fs::copy_file(std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_table_basic.so", folder + "/libtable.so",
                      fs::copy_options::overwrite_existing);
        ::chmod((folder + "/libtable.so").c_str(), 0700);
        SetWebDicFolder(Utf8ToU16(folder));
        DiscardWebDicSites();
        previous_ = SetWebSearchService(&service_);
    }
    void TearDown() override {
        WaitThreadsGone();
        SetWebSearchService(previous_);
        DiscardWebDicSites();
    }
    // The worker's last event returns before it deletes itself: the owner
    // of a search outlives that.
    static void WaitThreadsGone() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TWebDicSearchThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(TWebDicSearchThread::LiveThreads(), 0);
    }
    // The group's dictionaries: a store per file name, made once per test.
    std::vector<std::shared_ptr<TWebDicStore>> StoresOf(NamedGroup* group) {
        std::vector<std::shared_ptr<TWebDicStore>> out;
        for (const std::u16string& file : group->files) {
            auto& store = stores_[file];
            if (!store) store = std::make_shared<MemoryStore>(file, file.find(u"readonly") != std::u16string::npos);
            out.push_back(store);
        }
        return out;
    }
    MemoryStore& Store(const std::u16string& file) { return static_cast<MemoryStore&>(*stores_.at(file)); }
    std::map<std::u16string, std::shared_ptr<TWebDicStore>> stores_;
    TWebDicSearchService service_{[this](TLangProcGroup* g) { return StoresOf(static_cast<NamedGroup*>(g)); }};
    TWebSearchService* previous_ = nullptr;
};

// Through the processors' owner, as the word list starts it: the answer of
// the site that serves the group's dictionary comes as event 2, then 1;
// the counter counts the site; asked again, the answer comes from the
// site's answer dictionary (the plug-in numbers what it answered).
TEST_F(WebSearchThreadTest, ThePluginAnswerReachesTheOwnerAsEvent2) {
    NamedGroup group({u"/d/words.dic", u"/d/tabledic-en.dic"});
    EXPECT_TRUE(WebSearchService()->HasSite(&group));
    NamedGroup none({u"/d/words.dic"});
    EXPECT_FALSE(WebSearchService()->HasSite(&none));

    for (int round = 0; round < 2; ++round) {
        UpperOwner owner;
        TWebSearchRequest request;
        request.word = u"apple";
        Heard heard;
        uint32_t id = 0;
        TWebSearchCounter* counter = nullptr;
        ASSERT_EQ(owner.StartWebSearch(&group, &request, nullptr, &id, &Heard::OnEvent, &heard, &counter), 1);
        EXPECT_NE(id, 0u);
        heard.Wait();
        WaitThreadsGone();
        EXPECT_FALSE(owner.IsBusy());
        EXPECT_EQ(heard.events, (std::vector<std::pair<int, std::u16string>>{
                                    {2, u"tabledic:apple=りんご #1"}, {1, u""}}))
            << "round " << round;
        // Kept, under the key the owner made, in the dictionary the site
        // serves, and only there.
        EXPECT_EQ(Store(u"/d/tabledic-en.dic").entries, (std::map<std::u16string, std::u16string>{{u"APPLE", u"りんご #1"}}));
        EXPECT_TRUE(Store(u"/d/words.dic").entries.empty());
        int total = 0, remaining = -1;
        counter->Read(&total, &remaining);
        EXPECT_EQ(total, 1);
        EXPECT_EQ(remaining, 0);
        counter->Release();
    }
}

// A site's dictionary that holds the word answers for the plug-in; a new
// answer goes to the first of the site's dictionaries that takes it (a
// read-only one refuses).
TEST_F(WebSearchThreadTest, TheSitesDictionariesAnswerFirstAndKeepNewAnswers) {
    NamedGroup group({u"/d/tabledic-readonly.dic", u"/d/tabledic-user.dic", u"/d/tablemore.dic"});
    StoresOf(&group);
    Store(u"/d/tablemore.dic").entries[u"APPLE"] = u"kept before";
    UpperOwner owner;
    TWebSearchRequest request;
    request.word = u"apple";
    Heard heard;
    uint32_t id = 0;
    ASSERT_EQ(owner.StartWebSearch(&group, &request, nullptr, &id, &Heard::OnEvent, &heard, nullptr), 1);
    heard.Wait();
    WaitThreadsGone();
    ASSERT_EQ(heard.events.size(), 3u);
    EXPECT_EQ(heard.events[0].second.rfind(u"tabledic:apple=りんご #", 0), 0u) << heard.events[0].second.size();
    EXPECT_EQ(heard.events[1], (std::pair<int, std::u16string>{2, u"tablemore:apple=kept before"}));
    EXPECT_EQ(heard.events[2].first, 1);
    EXPECT_TRUE(Store(u"/d/tabledic-readonly.dic").entries.empty());
    EXPECT_EQ(Store(u"/d/tabledic-user.dic").entries.at(u"APPLE"), heard.events[0].second.substr(15));
    EXPECT_EQ(Store(u"/d/tablemore.dic").entries.size(), 1u);
}

TEST_F(WebSearchThreadTest, AWordWithoutAnswerFinishesWithNoHits) {
    NamedGroup group({u"/d/tabledic.dic", u"/d/tablemore.dic"});
    TWebSearchRequest request;
    request.word = u"pear";
    Heard heard;
    TWebSearchThread* thread = WebSearchService()->CreateThread(nullptr, request, nullptr, &group, &Heard::OnEvent, &heard);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->HasHandle());
    thread->Start();  // deletes itself after its last event
    heard.Wait();
    EXPECT_EQ(heard.events, (std::vector<std::pair<int, std::u16string>>{{1, u""}}));
}

// The processors' manager deletes a processor once it is no longer busy.
// A finishing thread has reported itself gone before its finished event,
// and that event still runs on the owner after the caller's callback: the
// owner must stay busy until it has returned.
TEST_F(WebSearchThreadTest, TheOwnerStaysBusyUntilTheFinishedEventReturns) {
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool in_finish = false, go = false;
        static int OnEvent(TWebSearchThread*, int code, intptr_t, void* data) {
            auto* self = static_cast<Gate*>(data);
            if (code != TWebDicSearchThread::kEventFinished) return 0;
            std::unique_lock<std::mutex> guard(self->lock);
            self->in_finish = true;
            self->changed.notify_all();
            self->changed.wait(guard, [self] { return self->go; });
            return 0;
        }
    } gate;
    NamedGroup group({u"/d/tabledic.dic"});
    TWebSearchRequest request;
    request.word = u"pear";
    auto owner = std::make_unique<UpperOwner>();
    ASSERT_EQ(owner->StartWebSearch(&group, &request, nullptr, nullptr, &Gate::OnEvent, &gate, nullptr), 1);
    {
        std::unique_lock<std::mutex> guard(gate.lock);
        ASSERT_TRUE(gate.changed.wait_for(guard, std::chrono::seconds(10), [&] { return gate.in_finish; }));
    }
    // What the manager does; a freed owner would be used below.
    const bool busy = owner->IsBusy();
    EXPECT_TRUE(busy);
    if (!busy) owner.reset();
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.go = true;
    }
    gate.changed.notify_all();
    WaitThreadsGone();
    if (owner) {
        EXPECT_FALSE(owner->IsBusy());
    }
}

// A thread deleted before it was started ends without a word to anyone;
// one cancelled before it starts reports nothing.
TEST_F(WebSearchThreadTest, NeverStartedOrCancelledThreadsStaySilent) {
    NamedGroup group({u"/d/tabledic.dic"});
    TWebSearchRequest request;
    request.word = u"apple";
    Heard heard;
    delete WebSearchService()->CreateThread(nullptr, request, nullptr, &group, &Heard::OnEvent, &heard);

    UpperOwner owner;
    uint32_t id = 0;
    TWebSearchThread* thread = WebSearchService()->CreateThread(&owner, request, nullptr, &group, &Heard::OnEvent, &heard);
    thread->Cancel();
    thread->Start();
    // The cancelled thread runs to its end and deletes itself; the next
    // search on the same owner is unaffected.
    ASSERT_EQ(owner.StartWebSearch(&group, &request, nullptr, &id, &Heard::OnEvent, &heard, nullptr), 1);
    heard.Wait();
    WaitThreadsGone();
    ASSERT_EQ(heard.events.size(), 2u);
    EXPECT_EQ(heard.events[0].first, 2);
}

}  // namespace
