// The language processors' side of the web search that may follow a
// longest-match search.
//
// TWebSearchRequest, TWebSearchCounter, TWebSearchThread: what a processor
// needs of a web-search thread (the web-search subsystem provides the
// threads; a thread looks a word up on web-dictionary sites and reports
// events to its event function). TWebSearchService: the factory of those
// threads; until the web-search subsystem installs one, the default service
// knows no site, so nothing is ever fetched.
// TWebSearchThreadOwner / TSearchLongestWordExt: the owner of the running
// web-search threads of one standard processor - which threads run (they,
// and the threads whose finished event is still running, answer "busy"),
// whom to tell about each thread's events, and the
// outcome of the last search that finished (a search that found nothing
// holds further starts back for 10 s).
//
// Ownership: a processor owns its TSearchLongestWordExt; the owner does not
// own its threads (the web-search subsystem deletes them); a counter is
// reference counted and deleted by its last Release. The installed service
// is not owned and must outlive every processor.
// Threads: the event function runs on the web-search threads; both maps are
// touched only under the owner's (re-entrant) mutex, and the caller's callback is called
// outside it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "foundation/strings.h"
#include "langproc/langproc.h"
#include "langproc/web_search_counter.h"

class TLangProcGroup;
class TWebSearchThread;

struct TWebSearchRequest {
    __tnstrW word;
    bool flag = false;
    __tnstrW text2;  // optional second text
    int value = 0;
};


class TWebSearchThreadOwner {
public:
    virtual ~TWebSearchThreadOwner() = default;
    // The thread will not report again; the owner forgets it.
    virtual void ThreadGone(TWebSearchThread* thread) = 0;
    // Key text of a word through the owning processor.
    virtual __tnstrW MakeKey(const char16_t* word) = 0;
};

class TWebSearchThread {
public:
    virtual ~TWebSearchThread() = default;
    virtual uint32_t ThreadId() const = 0;
    // False when the thread could not be created.
    virtual bool HasHandle() const = 0;
    // Resumes the suspended thread at below-normal priority.
    virtual bool Start() = 0;
    // Drops the event function, cancels pending site requests, reports the
    // thread gone to its owner and clears the owner link.
    virtual void Cancel() = 0;
    // The owner is going away: the thread neither calls its event function
    // (the owner's) nor reports itself gone from now on.
    virtual void ClearOwner() = 0;
    // Answers found; valid after the "finished" event.
    virtual int HitCount() const = 0;
    // The thread's counter (one reference held by the thread).
    virtual TWebSearchCounter* Counter() = 0;
};

class TWebSearchService {
public:
    virtual ~TWebSearchService() = default;
    // True when some web-dictionary site applies to the group.
    virtual bool HasSite(TLangProcGroup* group) = 0;
    // A new suspended thread, or null.
    virtual TWebSearchThread* CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                           MatchArray* matches, TLangProcGroup* group, TWebSearchCallback event,
                                           void* data) = 0;
};

// The installed service; the default one knows no site.
TWebSearchService* WebSearchService();
// Installs `service` (null: the default again); answers the previous one.
TWebSearchService* SetWebSearchService(TWebSearchService* service);

class TSearchLongestWordExt : public TWebSearchThreadOwner {
public:
    // Starts are held back this long after a search that found nothing.
    static constexpr int64_t kIdleAfterMissMs = 10000;

    explicit TSearchLongestWordExt(TLangProc* owner) : owner_(owner) {}
    ~TSearchLongestWordExt() override;
    TSearchLongestWordExt(const TSearchLongestWordExt&) = delete;
    TSearchLongestWordExt& operator=(const TSearchLongestWordExt&) = delete;

    // 1 when a thread was started (its id in *thread_id), else 0.
    int StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                       uint32_t* thread_id, TWebSearchCallback callback, void* data, TWebSearchCounter** counter);
    // Cancels the search of thread `id`; false when it is not running.
    bool Cancel(uint32_t id);
    bool IsBusy();

    void ThreadGone(TWebSearchThread* thread) override;
    __tnstrW MakeKey(const char16_t* word) override { return owner_->MakeKey(word); }

private:
    struct TCallbackInfo {
        TWebSearchCallback callback = nullptr;
        void* data = nullptr;
    };
    static int OnEvent(TWebSearchThread* thread, int code, intptr_t arg, void* data);
    int Event(TWebSearchThread* thread, int code, intptr_t arg);

    TLangProc* owner_;
    std::recursive_mutex mutex_;
    std::map<uint32_t, TWebSearchThread*> threads_;
    std::map<TWebSearchThread*, TCallbackInfo> callbacks_;
    // Threads gone from threads_ whose finished event has not returned yet.
    std::set<TWebSearchThread*> finishing_;
    bool finished_any_ = false;
    int last_hits_ = 0;
    int64_t last_finish_ms_ = 0;  // steady-clock milliseconds
};
