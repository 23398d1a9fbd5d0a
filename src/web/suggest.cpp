/*
 * Fetches suggestions on detached threads that share one state object. Each start cancels the
 * current fetch, registers its own cancel object and raises the running count; the worker sends
 * the request, parses the answer, calls the reply and lowers the count. WaitSuggestFetches sleeps
 * until that count is zero.
 */
#include "web/suggest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/seams.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "web/web_endpoints.h"
#include "web/web_request.h"
#include "web/web_sites.h"

namespace qarn::web {
namespace {

constexpr size_t kMaxSuggestions = 100;

// Workers are detached: what they touch lives to the very end.
struct SuggestState {
    std::mutex lock;
    std::condition_variable idle;
    SuggestReply reply;
    std::shared_ptr<WebCancel> current;  // the newest fetch's cancel
    int running = 0;
};

SuggestState& State() {
    // Allocated once and never deleted, so no destructor at exit can take the lock away from a
    // worker still running.
    static auto* state = new SuggestState;
    return *state;
}

}  // namespace

QARN_SEAM("SetSuggestReply", [] {
    std::lock_guard<std::mutex> hold(State().lock);
    return !State().reply;
});

bool IsGoogleSuggestEnabled() { return AppProfile().ReadInteger(u"Search", u"GoogleSuggest", 1) != 0; }

bool ParseSuggestions(const std::string& body, std::vector<std::u16string>* out) {
    out->clear();
    picojson::value v;
    if (!ParseWebJson(body, &v) || !v.is<picojson::array>()) return false;
    const picojson::array& top = v.get<picojson::array>();
    // For ["ca",["cat","car"]] the second element yields "cat" and "car". An empty inner array is
    // still a success; entries that are not strings are skipped and do not count towards the
    // limit.
    if (top.size() < 2 || !top[1].is<picojson::array>()) return false;
    for (const picojson::value& item : top[1].get<picojson::array>()) {
        if (!item.is<std::string>()) continue;
        if (out->size() >= kMaxSuggestions) break;
        out->push_back(Utf8ToU16(item.get<std::string>()));
    }
    return true;
}

void SetSuggestReply(SuggestReply reply) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().reply = std::move(reply);
}

void StartSuggestFetch(const std::u16string& word, void* window, uint32_t message) {
    // Shared between the state and the worker, so it outlives whichever lets go of it first.
    auto cancel = std::make_shared<WebCancel>();
    SuggestState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.current) state.current->Cancel();
        state.current = cancel;
        // Counted before the thread exists, so a wait that follows at once cannot see zero and
        // return early.
        ++state.running;
    }
    const std::string url = ::BuildWebSearchUrl(GetWebEndpoint(WebEndpoint::kSuggest), word);
    std::thread([&state, url, word, window, message, cancel] {
        WebAnswer answer;
        std::vector<std::u16string> list;
        bool ok = SendWebRequest(url, {}, nullptr, nullptr, &answer, cancel.get()) == 0 &&
                  ParseSuggestions(answer.body, &list);
        if (!ok) list.clear();
        // Appended after the limit was applied, so a full list has 101 entries.
        list.push_back(word);
        SuggestReply reply;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            // Copied under the lock and called outside it, so a reply may itself start or cancel a
            // fetch without a deadlock.
            reply = state.reply;
        }
        if (reply && !cancel->Cancelled()) reply(window, message, ok, list);
        std::lock_guard<std::mutex> hold(state.lock);
        // A newer fetch may already have put its own cancel object here, and that one must stay
        // reachable for CancelSuggestFetches.
        if (state.current == cancel) state.current.reset();
        --state.running;
        state.idle.notify_all();
    }).detach();
}

void CancelSuggestFetches() {
    std::lock_guard<std::mutex> hold(State().lock);
    if (State().current) State().current->Cancel();
}

void WaitSuggestFetches(bool cancel) {
    if (cancel) CancelSuggestFetches();
    SuggestState& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    // A cancelled fetch still counts until its worker has finished, including a reply already
    // under way.
    state.idle.wait(hold, [&state] { return state.running == 0; });
}

}  // namespace qarn::web
