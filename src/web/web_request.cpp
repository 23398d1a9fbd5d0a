/*
 * Sends one blocking HTTP request through the Skylex library and turns its outcome into a
 * WebAnswer, with helpers for JSON answers, error texts and URL encoding. SendWebRequest fills a
 * request block, lends its cancel word to the WebCancel during the call, and copies what it needs
 * before the response is deleted. WebErrorText later reads the result, status and body of that
 * answer.
 */
#include "web/web_request.h"

#include "foundation/debug_monitor.h"
#include "foundation/strings.h"
#include "inet/skylex_dll.h"

namespace qarn::web {
// The flag is kept as well as the word, so a cancel that comes before a request is attached still
// reaches it in Attach.
void WebCancel::Cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
    if (word_) __atomic_store_n(word_, 1, __ATOMIC_RELEASE);
}

// The lock makes Attach(nullptr) wait for a Cancel in progress, so nothing writes to the word
// after it is detached.
void WebCancel::Attach(volatile int32_t* word) {
    std::lock_guard<std::mutex> hold(lock_);
    word_ = word;
    if (word && cancelled_) __atomic_store_n(word, 1, __ATOMIC_RELEASE);
}

std::string ApiKeyHeaderLine(const std::string& key) { return std::string(kApiKeyHeader) + ": " + key; }

// A null `body` sends a GET, a non-null one a POST, even when it is empty. `cancel` may be null.
int SendWebRequest(const std::string& url, const std::vector<std::string>& headers, const std::string* body,
                   const char* contentType, WebAnswer* answer, WebCancel* cancel) {
    *answer = WebAnswer();
    // Method and address only: the key is in a header, the text in the body.
    DbgPrintf("web: %s %s", body ? "POST" : "GET", url.c_str());
    TSkylexLoad load;
    if (!load) return answer->result = kWebNoLibrary;

    std::string address, query;
    SplitAddress(url.c_str(), address, query);
    std::string headerText;
    for (const std::string& line : headers) {
        // Lines are joined with no break at the end: "A: 1" and "B: 2" become "A: 1\r\nB: 2".
        if (!headerText.empty()) headerText += "\r\n";
        headerText += line;
    }
    const TProxySettings proxy = TProxySettings::FromProfile();
    HttpRequestBlock block{};
    block.size = sizeof block;
    // The block only borrows these pointers, so the strings behind them must stay alive and
    // unchanged until the request returns.
    block.address = address.c_str();
    block.query = query.c_str();
    if (proxy.use && !proxy.host.empty()) {
        block.proxy_host = proxy.host.c_str();
        block.proxy_port = proxy.port;
    }
    block.headers = headerText.empty() ? nullptr : headerText.c_str();
    if (body) {
        block.flags = SKX_POST;
        block.post_data = body->data();
        block.post_size = body->size();
        block.content_type = contentType;
    }
    // One byte over the cap tells an answer of exactly the cap from a longer one.
    block.max_body = static_cast<int64_t>(kMaxWebAnswer) + 1;
    if (cancel) cancel->Attach(&block.cancel);

    TSkylexDll& dll = TSkylexDll::Instance();
    SkxResponse* response = dll.RequestHttpSX(&block);
    // The word lives in this function's stack frame and must be detached before any return.
    if (cancel) cancel->Attach(nullptr);
    if (!response) return answer->result = SKX_E_INTERNAL;
    SkxResponseInfo info{};
    info.size = sizeof info;
    int result = dll.GetHttpRes(response, &info) == SKX_OK ? info.result : SKX_E_INTERNAL;
    answer->status = info.status;
    if (info.body && info.body_size <= kMaxWebAnswer)
        answer->body.assign(static_cast<const char*>(info.body), info.body_size);
    else if (info.body_size > kMaxWebAnswer)
        result = kWebTooLarge;
    answer->contentType = info.content_type ? info.content_type : "";
    // Body and content type have been copied by now; the status is a plain value in `info` and
    // stays usable.
    dll.DeleteHttpRes(response);
    // A response error despite a 2xx status is reported as an answer over the cap.
    if (result == SKX_E_RESPONSE && info.status >= 200 && info.status < 300) result = kWebTooLarge;
    // A completed exchange outside 2xx becomes its own status code: 404 gives result 404, while a
    // missing status (0) gives SKX_E_RESPONSE.
    if (result == SKX_OK && (info.status < 200 || info.status >= 300)) result = info.status ? info.status : SKX_E_RESPONSE;
    DbgPrintf("web: answer %d (HTTP %d, %d bytes)", result, info.status, static_cast<int>(answer->body.size()));
    return answer->result = result;
}

// Accepts only an object or array at the top level; a bare number or string is refused. *out is
// written on success only.
bool ParseWebJson(const std::string& body, picojson::value* out) {
    if (body.size() > kMaxWebAnswer) return false;
    picojson::value v;
    std::string error;
    picojson::parse(v, body.begin(), body.end(), &error);
    if (!error.empty() || !(v.is<picojson::object>() || v.is<picojson::array>())) return false;
    *out = std::move(v);
    return true;
}

// Never fails: a missing name or a non-object gives a shared null value, so calls can be nested
// without checks. Otherwise the reference points into `v` and lives no longer than it.
const picojson::value& JsonMember(const picojson::value& v, const char* name) {
    static const picojson::value kNull;
    if (!v.is<picojson::object>()) return kNull;
    const picojson::object& o = v.get<picojson::object>();
    auto found = o.find(name);
    return found != o.end() ? found->second : kNull;
}

// The server's own message comes before the bare status: status 400 with {"error":{"message":"Bad
// key"}} gives "Bad key", and without that member "HTTP 400".
std::u16string WebErrorText(const WebAnswer& answer) {
    if (answer.result == kWebNoLibrary) return u"The HTTP library cannot be loaded";
    if (answer.result == kWebTooLarge) return u"The answer is too large";
    picojson::value v;
    if (!answer.body.empty() && ParseWebJson(answer.body, &v)) {
        const picojson::value& message = JsonMember(JsonMember(v, "error"), "message");
        if (message.is<std::string>()) return Utf8ToU16(message.get<std::string>());
    }
    if (answer.status && (answer.status < 200 || answer.status >= 300))
        return u"HTTP " + Utf8ToU16(std::to_string(answer.status));
    return u"Network error " + Utf8ToU16(std::to_string(answer.result));
}

std::string PercentEncode(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a multi-byte character becomes several escapes: "é" (C3 A9) gives
    // "%C3%A9", a space "%20". The unsigned type keeps c >> 4 within 0 to 15 for bytes above 7F.
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace qarn::web
