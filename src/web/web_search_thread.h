// The web-search threads of the web-dictionary sites, and the service that
// makes them for the language processors (langproc/web_search_ext.h).
//
// TWebDicSearchThread looks one request's word up on each site that applies
// to the group (a site applies to a dictionary whose file name holds the
// site's name: the site's dictionaries). For each site it first asks the
// site's answers of this run, then the site's dictionaries, else the
// plug-in; an answer the dictionaries do not hold yet is kept in the first
// of them that takes it, under the word's key text, before the event tells
// of it, so that a search of the group run for the event finds it. The
// answers and the dictionaries are used under the dictionary-access lock,
// the plug-in is asked outside it. Events to its event function, on the
// thread: 2 with a TWebDicAnswer* for each answer found, then 1 when it has
// finished (the hit count is then valid). Its counter counts the sites
// asked.
//
// Ownership: a started thread deletes itself after its "finished" event;
// one never started is deleted by whoever made it (the destructor then
// lets the worker end and waits for it). The thread keeps the site list it
// was made with, so discarding the process-wide list does not pull it away.
// Threads: Cancel and ClearOwner from any thread; the event function runs
// on the worker. An owner that calls Cancel must know the thread has not
// finished (its "finished" event not yet handled, as TSearchLongestWordExt
// ensures under its lock). A finished thread reports itself gone before its
// last event, and touches nothing of its owner once that event returned;
// the owner must outlive that event.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "langproc/web_search_ext.h"
#include "web/web_dic_site.h"
#include "web/web_dic_store.h"

// A site that applies to a group, with the group's dictionaries it serves.
struct TWebDicTarget {
    TWebDicInfo* site = nullptr;
    std::vector<std::shared_ptr<TWebDicStore>> stores;
};

// The argument of event 2, valid during the call.
struct TWebDicAnswer {
    const char16_t* site;
    const char16_t* word;
    const char16_t* answer;
};

class TWebDicSearchThread final : public TWebSearchThread {
public:
    static constexpr int kEventFinished = 1;
    static constexpr int kEventAnswer = 2;

    TWebDicSearchThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                        std::shared_ptr<TWebDicSite> sites, std::vector<TWebDicTarget> targets,
                        TWebSearchCallback event, void* data);
    ~TWebDicSearchThread() override;

    uint32_t ThreadId() const override { return id_; }
    bool HasHandle() const override { return thread_.joinable(); }
    bool Start() override;
    void Cancel() override;
    void ClearOwner() override;
    int HitCount() const override { return hits_.load(); }
    TWebSearchCounter* Counter() override { return counter_; }
    // Threads made and not yet deleted, in the whole process.
    static int LiveThreads();

private:
    void Run();
    void Emit(int code, intptr_t arg);
    bool Answer(TWebDicTarget& target, std::u16string* answer);

    const uint32_t id_;
    TWebSearchRequest request_;
    std::u16string key_;  // the word's key text, made by the owner at creation
    std::shared_ptr<TWebDicSite> sites_;
    std::vector<TWebDicTarget> targets_;
    std::atomic<TWebSearchThreadOwner*> owner_;
    std::atomic<TWebSearchCallback> event_;
    void* data_;
    TWebSearchCounter* counter_;
    std::atomic<int> hits_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::mutex state_lock_;  // Cancel and ClearOwner against the worker's end
    std::mutex start_lock_;
    std::condition_variable start_signal_;
    bool started_ = false;  // under start_lock_
    bool abandoned_ = false;  // under start_lock_: deleted before Start
    std::thread thread_;
};

// The service over the web-dictionary sites (SharedWebDicSites).
class TWebDicSearchService final : public TWebSearchService {
public:
    // The dictionaries of a group (called on the caller's thread); set at
    // start-up.
    using GroupDictionaries = std::function<std::vector<std::shared_ptr<TWebDicStore>>(TLangProcGroup* group)>;
    explicit TWebDicSearchService(GroupDictionaries dictionaries) : dictionaries_(std::move(dictionaries)) {}

    bool HasSite(TLangProcGroup* group) override;
    TWebSearchThread* CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                   MatchArray* matches, TLangProcGroup* group, TWebSearchCallback event,
                                   void* data) override;

private:
    std::vector<TWebDicTarget> SitesOf(const TWebDicSite& sites, TLangProcGroup* group);
    GroupDictionaries dictionaries_;
};
