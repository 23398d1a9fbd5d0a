#include "web/suggest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "web/web_endpoints.h"
#include "web/web_request.h"

namespace qarn::web {
namespace {

constexpr size_t kMaxSuggestions = 100;

std::mutex g_lock;
std::condition_variable g_idle;
SuggestReply g_reply;
std::shared_ptr<WebCancel> g_current;  // the newest fetch's cancel
int g_running = 0;

}  // namespace

bool IsGoogleSuggestEnabled() { return AppProfile().ReadInteger(u"Search", u"GoogleSuggest", 1) != 0; }

bool ParseSuggestions(const std::string& body, std::vector<std::u16string>* out) {
    out->clear();
    picojson::value v;
    if (!ParseWebJson(body, &v) || !v.is<picojson::array>()) return false;
    const picojson::array& top = v.get<picojson::array>();
    if (top.size() < 2 || !top[1].is<picojson::array>()) return false;
    for (const picojson::value& item : top[1].get<picojson::array>()) {
        if (!item.is<std::string>()) continue;
        if (out->size() >= kMaxSuggestions) break;
        out->push_back(Utf8ToU16(item.get<std::string>()));
    }
    return true;
}

void SetSuggestReply(SuggestReply reply) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_reply = std::move(reply);
}

void StartSuggestFetch(const std::u16string& word, void* window, uint32_t message) {
    auto cancel = std::make_shared<WebCancel>();
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_current) g_current->Cancel();
        g_current = cancel;
        ++g_running;
    }
    const std::string url = FillUrlPattern(GetWebEndpoint(WebEndpoint::kSuggest), word);
    std::thread([url, word, window, message, cancel] {
        WebAnswer answer;
        std::vector<std::u16string> list;
        bool ok = SendWebRequest(url, {}, nullptr, nullptr, &answer, cancel.get()) == 0 &&
                  ParseSuggestions(answer.body, &list);
        if (!ok) list.clear();
        list.push_back(word);
        SuggestReply reply;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            reply = g_reply;
        }
        if (reply && !cancel->Cancelled()) reply(window, message, ok, list);
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_current == cancel) g_current.reset();
        --g_running;
        g_idle.notify_all();
    }).detach();
}

void WaitSuggestFetches(bool cancel) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (cancel && g_current) g_current->Cancel();
    g_idle.wait(hold, [] { return g_running == 0; });
}

}  // namespace qarn::web
