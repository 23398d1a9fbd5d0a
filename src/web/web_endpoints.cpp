/*
 * Resolves a service address by looking first in a table of replacements and then in the built-in
 * list. Both tables are indexed by the WebEndpoint value, and one mutex guards the replacements.
 */
#include "web/web_endpoints.h"

#include <array>
#include <mutex>

namespace qarn::web {
namespace {

// The order must follow the enumerators. An enumerator added without its text would leave a null
// pointer here, which GetWebEndpoint would turn into a std::string.
constexpr std::array<const char*, static_cast<size_t>(WebEndpoint::kCount)> kBuiltIn = {
    "https://translation.googleapis.com/language/translate/v2",
    "https://suggestqueries.google.com/complete/search?client=chrome&q=%s",
    "https://texttospeech.googleapis.com/v1/voices",
    "https://texttospeech.googleapis.com/v1/text:synthesize",
    "https://support.qarn.example/cgi-bin/qarn/upload/upload.cgi",
};

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::array<std::string, static_cast<size_t>(WebEndpoint::kCount)>& Overrides() {
    static std::array<std::string, static_cast<size_t>(WebEndpoint::kCount)> table;
    return table;
}

} // namespace

std::string GetWebEndpoint(WebEndpoint endpoint) {
    const auto index = static_cast<size_t>(endpoint);
    // kCount itself or any value beyond it gives an empty address.
    if (index >= kBuiltIn.size()) return {};
    std::lock_guard<std::mutex> guard(TableLock());
    // The reference is valid only under the lock; the return value is built as a copy before the
    // guard is released.
    const std::string& set = Overrides()[index];
    return set.empty() ? std::string(kBuiltIn[index]) : set;
}

void SetWebEndpoint(WebEndpoint endpoint, std::string_view url) {
    const auto index = static_cast<size_t>(endpoint);
    if (index >= kBuiltIn.size()) return;
    std::lock_guard<std::mutex> guard(TableLock());
    Overrides()[index] = std::string(url);
}

} // namespace qarn::web
