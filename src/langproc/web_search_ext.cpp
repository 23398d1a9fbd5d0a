#include "langproc/web_search_ext.h"

#include <atomic>
#include <chrono>

#include "foundation/debug_monitor.h"
#include "foundation/seams.h"

namespace {

class NoSiteService : public TWebSearchService {
public:
    bool HasSite(TLangProcGroup*) override { return false; }
    TWebSearchThread* CreateThread(TWebSearchThreadOwner*, const TWebSearchRequest&, MatchArray*, TLangProcGroup*,
                                   TWebSearchCallback, void*) override {
        return nullptr;
    }
};

NoSiteService g_no_site;
std::atomic<TWebSearchService*> g_service{nullptr};

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

QARN_SEAM("SetWebSearchService", [] { return g_service.load() == nullptr; });

TWebSearchService* WebSearchService() {
    TWebSearchService* s = g_service.load();
    return s ? s : &g_no_site;
}

TWebSearchService* SetWebSearchService(TWebSearchService* service) {
    TWebSearchService* old = g_service.exchange(service);
    return old ? old : &g_no_site;
}

TSearchLongestWordExt::~TSearchLongestWordExt() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Threads still running go on, but no longer report to this owner.
    for (auto& [id, thread] : threads_) thread->ClearOwner();
    for (TWebSearchThread* thread : finishing_) thread->ClearOwner();
    threads_.clear();
    finishing_.clear();
    callbacks_.clear();
}

int TSearchLongestWordExt::StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request,
                                          MatchArray* matches, uint32_t* thread_id, TWebSearchCallback callback,
                                          void* data, TWebSearchCounter** counter) {
    if (!request) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (finished_any_ && last_hits_ == 0 && NowMs() - last_finish_ms_ < kIdleAfterMissMs) {
            DbgPrintf("SearchLongestWordExt: Skip web search start to avoid overload");
            return 0;
        }
    }
    TWebSearchService* service = WebSearchService();
    if (!service->HasSite(group)) return 0;
    TWebSearchThread* thread = service->CreateThread(this, *request, matches, group, &OnEvent, this);
    if (!thread) return 0;
    if (!thread->HasHandle()) {
        delete thread;
        return 0;
    }
    if (counter) {
        *counter = thread->Counter();
        if (*counter) (*counter)->AddRef();
    }
    uint32_t id = thread->ThreadId();
    if (thread_id) *thread_id = id;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        threads_[id] = thread;
        callbacks_[thread] = TCallbackInfo{callback, data};
    }
    thread->Start();
    return 1;
}

int TSearchLongestWordExt::OnEvent(TWebSearchThread* thread, int code, intptr_t arg, void* data) {
    return static_cast<TSearchLongestWordExt*>(data)->Event(thread, code, arg);
}

int TSearchLongestWordExt::Event(TWebSearchThread* thread, int code, intptr_t arg) {
    TCallbackInfo info;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = callbacks_.find(thread);
        if (it != callbacks_.end()) info = it->second;
    }
    int answer = info.callback ? info.callback(thread, code, arg, info.data) : 0;
    if (code == 1) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callbacks_.erase(thread);
        for (auto it = threads_.begin(); it != threads_.end(); ++it) {
            if (it->second == thread) {
                threads_.erase(it);
                break;
            }
        }
        finished_any_ = true;
        last_hits_ = thread->HitCount();
        last_finish_ms_ = NowMs();
        // Nothing of the owner is touched from here on.
        finishing_.erase(thread);
    }
    return answer;
}

bool TSearchLongestWordExt::Cancel(uint32_t id) {
    // Under the lock, so that the thread cannot finish and go away between
    // the look-up and the cancel; Cancel re-enters through ThreadGone.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = threads_.find(id);
    if (it == threads_.end()) return false;
    TWebSearchThread* thread = it->second;
    // A cancelled thread reports nothing more; a late event must not reach
    // the caller either. Dropped first, so that the ThreadGone of the
    // cancel does not wait for a finished event that never comes.
    callbacks_.erase(thread);
    thread->Cancel();
    threads_.erase(id);
    return true;
}

bool TSearchLongestWordExt::IsBusy() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return !threads_.empty() || !finishing_.empty();
}

void TSearchLongestWordExt::ThreadGone(TWebSearchThread* thread) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        if (it->second == thread) {
            threads_.erase(it);
            break;
        }
    }
    // A thread that finishes reports itself gone before its finished event,
    // which still runs on this owner: it stays busy until that event ends.
    if (callbacks_.count(thread)) finishing_.insert(thread);
}
