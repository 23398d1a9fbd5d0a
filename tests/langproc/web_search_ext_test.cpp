// The standard processor's web-search bookkeeping over a fake web-search
// service: nothing starts without a site, finished and cancelled threads
// leave the owner, and a search that found nothing holds starts back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "langproc/langproc_std.h"
#include "langproc/web_search_ext.h"

namespace {

// A search without a real thread behind it: Start() only sets a flag, and the test plays the
// running search by calling Finish().
class FakeThread : public TWebSearchThread {
public:
    FakeThread(TWebSearchThreadOwner* owner, TWebSearchCallback event, void* data, uint32_t id, bool handle)
        : owner_(owner), event_(event), data_(data), id_(id), handle_(handle) {}
    // Gives up the thread's own reference to the counter. A caller that asked StartWebSearch() for
    // the counter holds a separate reference and releases it itself.
    ~FakeThread() override { counter_->Release(); }

    uint32_t ThreadId() const override { return id_; }
    bool HasHandle() const override { return handle_; }
    bool Start() override { return started = true; }
    void Cancel() override {
        cancelled = true;
        // Cleared before the owner hears of the cancel, so a Finish() from here on returns 0 and
        // reports nothing. owner_ has to stay set until ThreadGone() has been called through it.
        event_ = nullptr;
        if (owner_) owner_->ThreadGone(this);
        owner_ = nullptr;
    }
    // Cuts both links without calling ThreadGone(), unlike Cancel(), so an owner that is going
    // away is not called back.
    void ClearOwner() override {
        owner_ = nullptr;
        event_ = nullptr;
    }
    int HitCount() const override { return hits; }
    TWebSearchCounter* Counter() override { return counter_; }

    // What the running thread does when its last site answered.
    int Finish(int found) {
        // Set before the callback runs, because the receiver can read HitCount() from inside it.
        hits = found;
        return event_ ? event_(this, 1, 0, data_) : 0;
    }

    bool started = false, cancelled = false;
    int hits = 0;
    TWebSearchThreadOwner* owner_;

private:
    TWebSearchCallback event_;
    void* data_;
    uint32_t id_;
    bool handle_;
    TWebSearchCounter* counter_ = new TWebSearchCounter;
};

class FakeService : public TWebSearchService {
public:
    bool HasSite(TLangProcGroup*) override { return has_site; }
    TWebSearchThread* CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest&, MatchArray*,
                                   TLangProcGroup*, TWebSearchCallback event, void* data) override {
        auto* t = new FakeThread(owner, event, data, next_id++, handle);
        // Only a thread with a handle is kept here. One without is deleted by the processor, and a
        // second owner would free it twice.
        if (handle) threads.emplace_back(t);
        return t;
    }
    bool has_site = true;
    bool handle = true;
    uint32_t next_id = 100;
    std::vector<std::unique_ptr<FakeThread>> threads;
};

struct Events {
    int finished = 0;
    // The answer 7 differs from the 0 that Finish() gives without a callback, so a test can tell
    // that the value came from here.
    static int Callback(TWebSearchThread*, int code, intptr_t, void* data) {
        if (code == 1) ++static_cast<Events*>(data)->finished;
        return 7;
    }
};

class WebSearchExt : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetWebSearchService(&service_); }
    void TearDown() override { SetWebSearchService(previous_); }

    int Start(uint32_t* id, TWebSearchCounter** counter = nullptr) {
        return proc_.StartWebSearch(nullptr, &request_, nullptr, id, &Events::Callback, &events_, counter);
    }

    // Declared before proc_, so the threads it owns outlive the processor, which is destroyed
    // first.
    FakeService service_;
    TWebSearchService* previous_ = nullptr;
    TLangProcStd proc_;
    TWebSearchRequest request_{u"word", false, {}, 0};
    Events events_;
};

TEST_F(WebSearchExt, DefaultServiceKnowsNoSite) {
    SetWebSearchService(nullptr);
    uint32_t id = 0;
    EXPECT_EQ(Start(&id), 0);
    EXPECT_FALSE(proc_.IsBusy());
}

TEST_F(WebSearchExt, NothingStartsWithoutSiteOrThread) {
    uint32_t id = 0;
    service_.has_site = false;
    EXPECT_EQ(Start(&id), 0);
    service_.has_site = true;
    service_.handle = false;  // creation failed: deleted, no trace left
    EXPECT_EQ(Start(&id), 0);
    EXPECT_FALSE(proc_.IsBusy());
}

TEST_F(WebSearchExt, FinishedSearchLeavesTheOwnerAndAMissHoldsStartsBack) {
    uint32_t id = 0;
    TWebSearchCounter* counter = nullptr;
    ASSERT_EQ(Start(&id, &counter), 1);
    ASSERT_NE(counter, nullptr);
    counter->Release();  // the caller's reference
    FakeThread* t = service_.threads.back().get();
    EXPECT_EQ(id, t->ThreadId());
    EXPECT_TRUE(t->started);
    EXPECT_TRUE(proc_.IsBusy());
    EXPECT_EQ(t->Finish(3), 7);  // the caller's answer comes back
    EXPECT_EQ(events_.finished, 1);
    EXPECT_FALSE(proc_.IsBusy());
    // Something was found: the next start goes ahead.
    ASSERT_EQ(Start(&id), 1);
    service_.threads.back()->Finish(0);
    // Nothing found: starts are held back for a while.
    EXPECT_EQ(Start(&id), 0);
    // The refused start never reached CreateThread(): the two threads are the one with 3 hits and
    // the one with none.
    EXPECT_EQ(service_.threads.size(), 2u);
}

TEST_F(WebSearchExt, CancelForgetsTheThread) {
    uint32_t id = 0;
    ASSERT_EQ(Start(&id), 1);
    FakeThread* t = service_.threads.back().get();
    // Both commands answer 0, so only IsBusy() and the cancelled flag show that 2 leaves the
    // search running and 3 ends it.
    EXPECT_EQ(proc_.WebSearchCommand(2, id), 0);
    EXPECT_TRUE(proc_.IsBusy());
    EXPECT_EQ(proc_.WebSearchCommand(3, id), 0);
    EXPECT_TRUE(t->cancelled);
    EXPECT_FALSE(proc_.IsBusy());
}

TEST_F(WebSearchExt, OwnerGoneThreadsNoLongerReport) {
    FakeThread* t = nullptr;
    {
        TLangProcStd proc;
        uint32_t id = 0;
        ASSERT_EQ(proc.StartWebSearch(nullptr, &request_, nullptr, &id, &Events::Callback, &events_, nullptr), 1);
        t = service_.threads.back().get();
        EXPECT_TRUE(proc.IsBusy());
    }
    // Reading t is still valid here, because service_ owns the thread and only the processor has
    // been destroyed.
    EXPECT_EQ(t->owner_, nullptr);
}

}  // namespace
