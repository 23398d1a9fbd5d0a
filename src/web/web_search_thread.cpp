/*
 * Looks a word up on web-dictionary sites in a background thread, and works out which sites and
 * dictionaries that thread goes through. The service groups the dictionaries by site and makes a
 * thread object whose worker waits until Start; Run then calls Answer for one site after another
 * and reports through Emit. The owner pointer is swapped for null by whichever of Cancel, the
 * destructor or the worker's end comes first, so the owner hears ThreadGone at most once. After
 * Start the object belongs to its worker, which deletes it as the last step of Run.
 */
#include "web/web_search_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/dic_access_lock.h"

namespace {

std::atomic<uint32_t> g_next_id{1};
std::atomic<int> g_live{0};

// On Linux the nice value belongs to the single thread, so passing the thread id leaves the rest
// of the process alone. The value goes up by one and stops at 19, the weakest: 0 becomes 1, 19
// stays 19.
void LowerPriority() {
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, std::min(19, now + 1));
}

}  // namespace

TWebDicSearchThread::TWebDicSearchThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                         std::shared_ptr<TWebDicSite> sites, std::vector<TWebDicTarget> targets,
                                         TWebSearchCallback event, void* data)
    : id_(g_next_id.fetch_add(1)),
      request_(request),
      key_(owner ? owner->MakeKey(request.word.c_str()).view() : request.word.view()),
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

// Meets three states: no thread could be made, the worker deletes itself, or the object was never
// started and its worker still waits in Run.
TWebDicSearchThread::~TWebDicSearchThread() {
    // The counter can go before the join, because an abandoned worker returns from Run before it
    // first uses the counter.
    TWebSearchCounterDestructor(counter_);
    if (TWebSearchThreadOwner* owner = owner_.exchange(nullptr)) owner->ThreadGone(this);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();  // the worker deleting itself after its last event
        } else {
            {
                std::lock_guard<std::mutex> guard(start_lock_);
                // Set under the lock the worker waits with, so the change cannot fall between its
                // test of the condition and its going to sleep, where the signal would be lost.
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

// Does not interrupt a plug-in request under way: the flag is read before the next site and in
// Emit. An answer that still arrives is stored and counted, but no event tells of it.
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

// Unlike Cancel this neither sets cancelled_ nor reports ThreadGone: the worker goes on through
// its remaining sites and stores their answers, but silently.
void TWebDicSearchThread::ClearOwner() {
    std::lock_guard<std::mutex> guard(state_lock_);
    event_ = nullptr;
    owner_ = nullptr;
}

void TWebDicSearchThread::Emit(int code, intptr_t arg) {
    // Loaded once into a local, so a Cancel between the test and the call cannot turn the call
    // into one through null.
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
    for (TWebDicTarget& target : targets_) {
        // Skipped sites are still counted as finished, so the counter reaches the number given to
        // Start: cancelled after 2 of 5 sites, Finish is still called 5 times.
        if (cancelled_) {
            counter_->Finish();
            continue;
        }
        std::u16string answer;
        if (Answer(target, &answer)) {
            ++hits_;
            const TWebDicAnswer record{target.site->Name().c_str(), word.c_str(), answer.c_str()};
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
    // No member may be used after this. The destructor sees that it runs on the worker itself and
    // detaches, as a thread cannot join itself.
    delete this;
}

// False means no source had an answer, and Run then counts no hit.
bool TWebDicSearchThread::Answer(TWebDicTarget& target, std::u16string* answer) {
    TWebDicInfo* site = target.site;
    const std::u16string word(request_.word.c_str());
    bool found;
    bool held = false;  // by one of the site's dictionaries
    {
        DicAccessLock lock;
        found = site->FindAnswer(word, answer);
        // Runs even when the site already had the answer, because `held` decides below whether a
        // dictionary still has to take it. A kept text is used only if the site had none.
        for (const auto& store : target.stores) {
            std::u16string kept;
            if (store->Find(key_.c_str(), &kept) != 1) continue;
            held = true;
            if (!found) {
                *answer = std::move(kept);
                found = true;
            }
            break;
        }
    }
    // The lock's scope has ended here, so a slow request does not block other users of the
    // dictionaries.
    if (!found) {
        std::u16string error;
        if (site->Request(word, std::u16string(request_.text2.c_str()), request_.value, answer, &error) != 1)
            return false;
    }
    DicAccessLock lock;
    site->StoreAnswer(word, *answer);
    if (!held) {
        for (const auto& store : target.stores)
            if (store->Keep(key_.c_str(), *answer)) break;
    }
    return true;
}

// Targets come in the order their sites first appear, and a target's stores keep the group's
// order, which decides the store tried first. Two dictionaries of one site and one of another give
// two targets, with two stores and one. The site pointers belong to `sites`, which must outlive
// the result.
std::vector<TWebDicTarget> TWebDicSearchService::SitesOf(const TWebDicSite& sites, TLangProcGroup* group) {
    std::vector<TWebDicTarget> out;
    if (!group || !dictionaries_) return out;
    for (std::shared_ptr<TWebDicStore>& store : dictionaries_(group)) {
        TWebDicInfo* site = sites.FindSite(store->FileName());
        if (!site) continue;
        auto same = std::find_if(out.begin(), out.end(), [site](const TWebDicTarget& t) { return t.site == site; });
        if (same == out.end()) same = out.insert(out.end(), TWebDicTarget{site, {}});
        same->stores.push_back(std::move(store));
    }
    return out;
}

bool TWebDicSearchService::HasSite(TLangProcGroup* group) {
    std::shared_ptr<TWebDicSite> sites = SharedWebDicSites();
    return !SitesOf(*sites, group).empty();
}

// Null when no site applies. An object without a running thread is still returned; HasHandle tells
// the two apart.
TWebSearchThread* TWebDicSearchService::CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                                     MatchArray*, TLangProcGroup* group, TWebSearchCallback event,
                                                     void* data) {
    std::shared_ptr<TWebDicSite> sites = SharedWebDicSites();
    std::vector<TWebDicTarget> targets = SitesOf(*sites, group);
    if (targets.empty()) return nullptr;
    return new TWebDicSearchThread(owner, request, std::move(sites), std::move(targets), event, data);
}
