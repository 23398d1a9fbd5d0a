// One REST call of the web services through the HTTP library, and the
// reading of its JSON answer.
//
// SendWebRequest sends a GET (no body) or a POST (a body) to `url` with
// extra header lines; the service key travels in such a header
// (kApiKeyHeader), never in the address. The answer's body is kept up to
// kMaxWebAnswer bytes: a longer one fails as unreadable. The request is
// traced to the debug monitor as its method and address only, never its
// headers or body. ParseWebJson reads a body as JSON (depth-limited by the
// parser) and answers false for anything that is not a JSON object or
// array.
//
// Threads: any thread; every call loads the library (counted) for its own
// use. Cancel (WebCancel) may be called from another thread.
#pragma once

#include <picojson.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace qarn::web {

inline constexpr size_t kMaxWebAnswer = 1u << 20;
inline constexpr const char* kApiKeyHeader = "X-Goog-Api-Key";

// Results besides 0, an HTTP status and the library's network errors.
inline constexpr int kWebNoLibrary = -8;
inline constexpr int kWebTooLarge = -9;

struct WebAnswer {
    int result = 0;           // 0: a 2xx answer came; else as above
    int status = 0;           // the HTTP status, 0 when none came
    std::string body;         // also for error statuses (the service's reason)
    std::string contentType;
};

// Lets another thread end a request under way.
class WebCancel {
public:
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

    // The request's cancel word while it runs (null after it), for
    // SendWebRequest.
    void Attach(volatile int32_t* word);

private:
    std::mutex lock_;
    volatile int32_t* word_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

// body null: GET. Answers WebAnswer::result.
int SendWebRequest(const std::string& url, const std::vector<std::string>& headers, const std::string* body,
                   const char* contentType, WebAnswer* answer, WebCancel* cancel = nullptr);

// The header line that carries the key.
std::string ApiKeyHeaderLine(const std::string& key);

bool ParseWebJson(const std::string& body, picojson::value* out);
// The member `name` of an object; a null value for anything else (the
// parser's own get throws for a value that is not an object).
const picojson::value& JsonMember(const picojson::value& v, const char* name);

// The error text of a failed call: the service's own message from a JSON
// error answer ({"error": {"message": ...}}), else "HTTP <status>", else
// the network error's number, else the library's absence.
std::u16string WebErrorText(const WebAnswer& answer);

// The UTF-8 bytes percent-encoded; only unreserved characters stay
// (BuildWebSearchUrl puts a word into an address with it).
std::string PercentEncode(const std::string& utf8);

}  // namespace qarn::web
