#include "web/web_search_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/dic_access_lock.h"

namespace {

std::atomic<uint32_t> g_next_id{1};
std::atomic<int> g_live{0};

void LowerPriority() {
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, std::min(19, now + 1));
}

}  // namespace

TWebDicSearchThread::TWebDicSearchThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                         std::shared_ptr<TWebDicSite> sites, std::vector<TWebDicInfo*> targets,
                                         TWebSearchCallback event, void* data)
    : id_(g_next_id.fetch_add(1)),
      request_(request),
      sites_(std::move(sites)),
      targets_(std::move(targets)),
      owner_(owner),
      event_(event),
      data_(data),
      counter_(new TWebSearchCounter) {
    ++g_live;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No handle: the maker deletes the object.
    }
}

TWebDicSearchThread::~TWebDicSearchThread() {
    TWebSearchCounterDestructor(counter_);
    if (TWebSearchThreadOwner* owner = owner_.exchange(nullptr)) owner->ThreadGone(this);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();  // the worker deleting itself after its last event
        } else {
            {
                std::lock_guard<std::mutex> guard(start_lock_);
                abandoned_ = true;
            }
            cancelled_ = true;
            start_signal_.notify_one();
            thread_.join();
        }
    }
    --g_live;
}

int TWebDicSearchThread::LiveThreads() { return g_live.load(); }

bool TWebDicSearchThread::Start() {
    if (!thread_.joinable()) return false;
    // Signalled under the lock: once it is released the worker may run to
    // its end and delete the object.
    std::lock_guard<std::mutex> guard(start_lock_);
    started_ = true;
    start_signal_.notify_one();
    return true;
}

void TWebDicSearchThread::Cancel() {
    TWebSearchThreadOwner* owner;
    {
        std::lock_guard<std::mutex> guard(state_lock_);
        cancelled_ = true;
        event_ = nullptr;
        owner = owner_.exchange(nullptr);
    }
    // Only the owner is touched from here: the thread may be gone.
    if (owner) owner->ThreadGone(this);
}

void TWebDicSearchThread::ClearOwner() {
    std::lock_guard<std::mutex> guard(state_lock_);
    event_ = nullptr;
    owner_ = nullptr;
}

void TWebDicSearchThread::Emit(int code, intptr_t arg) {
    TWebSearchCallback event = event_.load();
    if (event && !cancelled_) event(this, code, arg, data_);
}

void TWebDicSearchThread::Run() {
    {
        std::unique_lock<std::mutex> guard(start_lock_);
        start_signal_.wait(guard, [this] { return started_ || abandoned_; });
        if (abandoned_) return;  // deleted before it was started
    }
    LowerPriority();
    counter_->Start(static_cast<int>(targets_.size()));
    const std::u16string word(request_.word.c_str());
    const std::u16string text2(request_.text2.c_str());
    for (TWebDicInfo* site : targets_) {
        if (cancelled_) {
            counter_->Finish();
            continue;
        }
        std::u16string answer;
        bool found;
        {
            DicAccessLock lock;
            found = site->FindAnswer(word, &answer);
        }
        if (!found) {
            std::u16string error;
            found = site->Request(word, text2, request_.value, &answer, &error) == 1;
            if (found) {
                DicAccessLock lock;
                site->StoreAnswer(word, answer);
            }
        }
        if (found) {
            ++hits_;
            const TWebDicAnswer record{site->Name().c_str(), word.c_str(), answer.c_str()};
            Emit(kEventAnswer, reinterpret_cast<intptr_t>(&record));
        }
        counter_->Finish();
    }
    finished_ = true;
    // The owner forgets the thread before its last event, so that nothing
    // of the owner is touched once that event has returned.
    TWebSearchThreadOwner* owner;
    {
        std::lock_guard<std::mutex> guard(state_lock_);
        owner = owner_.exchange(nullptr);
    }
    if (owner) owner->ThreadGone(this);
    Emit(kEventFinished, hits_.load());
    // A Cancel or ClearOwner that saw the thread running finishes its part
    // before the thread goes.
    { std::lock_guard<std::mutex> guard(state_lock_); }
    delete this;
}

std::vector<TWebDicInfo*> TWebDicSearchService::SitesOf(const TWebDicSite& sites, TLangProcGroup* group) {
    std::vector<TWebDicInfo*> out;
    if (!group || !dictionaries_) return out;
    for (const std::u16string& name : dictionaries_(group)) {
        TWebDicInfo* site = sites.FindSite(name);
        if (site && std::find(out.begin(), out.end(), site) == out.end()) out.push_back(site);
    }
    return out;
}

bool TWebDicSearchService::HasSite(TLangProcGroup* group) {
    std::shared_ptr<TWebDicSite> sites = SharedWebDicSites();
    return !SitesOf(*sites, group).empty();
}

TWebSearchThread* TWebDicSearchService::CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                                     MatchArray*, TLangProcGroup* group, TWebSearchCallback event,
                                                     void* data) {
    std::shared_ptr<TWebDicSite> sites = SharedWebDicSites();
    std::vector<TWebDicInfo*> targets = SitesOf(*sites, group);
    if (targets.empty()) return nullptr;
    return new TWebDicSearchThread(owner, request, std::move(sites), std::move(targets), event, data);
}
