/*
 * Translates paths between their full and portable forms with one folder string that is fixed when
 * the object is made. Instance() runs the lookup once: FindDropboxFolder asks ReadDropboxInfo for
 * the home folder's information file, which ParseDropboxInfo decodes, and turns to the environment
 * only when that yields nothing. Failures along the way end as an empty string, so a caller sees
 * "no folder" and not an error.
 */
#include "popup/ps_bookmark_utils.h"

#include <picojson.h>

#include <cstdlib>

#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/strings.h"

namespace {

std::unique_ptr<TPSBookmarkUtils> g_instance;

// The information file is a few hundred bytes; anything far larger is not one.
constexpr size_t kInfoFileMax = 1 << 20;

// Appends the file to `out` and fails once the total would pass kInfoFileMax. After a failed read
// `out` may hold the part read so far, so only a true result makes it usable.
bool ReadSmallFile(const std::string& path, std::string& out) {
    FileIo& io = Fio();
    const int fd = io.Open(path, kFioRead | kFioRegularOnly);
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = io.Read(fd, buffer, sizeof buffer);
        // The sign is tested first, so the cast to size_t only sees counts of zero or more.
        if (n < 0 || out.size() + static_cast<size_t>(n) > kInfoFileMax) {
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    io.Close(fd);
    return ok;
}

// Each get follows an is test of the same type, because picojson's get fails on a value of another
// type. A missing account, a missing path and a wrong type all give an empty string.
std::string AccountPath(const picojson::value& top, const char* account) {
    if (!top.is<picojson::object>()) return {};
    const picojson::object& o = top.get<picojson::object>();
    const auto a = o.find(account);
    if (a == o.end() || !a->second.is<picojson::object>()) return {};
    const picojson::object& inner = a->second.get<picojson::object>();
    const auto p = inner.find("path");
    if (p == inner.end() || !p->second.is<std::string>()) return {};
    return p->second.get<std::string>();
}

}  // namespace

std::u16string ParseDropboxInfo(const std::string& json, std::string* error) {
    picojson::value top;
    const std::string message = picojson::parse(top, json);
    // picojson reports success as an empty message; `error` is left as it was in that case, even
    // when no account is found.
    if (!message.empty()) {
        if (error) *error = message;
        return {};
    }
    // An empty personal path falls through to the business account, as a
    // missing one does.
    std::string path = AccountPath(top, "personal");
    if (path.empty()) path = AccountPath(top, "business");
    return Utf8ToU16(path);
}

std::u16string ReadDropboxInfo(const std::u16string& folder) {
    const std::string file = U16ToUtf8(folder) + "/.dropbox/info.json";
    std::string json;
    if (!ReadSmallFile(file, json)) {
        DbgPrintf("Open error: %hs", file.c_str());
        return {};
    }
    std::string error;
    std::u16string path = ParseDropboxInfo(json, &error);
    if (!error.empty()) DbgPrintf("Error: %hs", error.c_str());
    return path;
}

std::u16string FindDropboxFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::u16string found = ReadDropboxInfo(Utf8ToU16(home));
        if (!found.empty()) return found;
    }
    if (const char* env = std::getenv("DropboxPath"); env && *env) return Utf8ToU16(env);
    return {};
}

TPSBookmarkUtils& TPSBookmarkUtils::Instance() {
    if (!g_instance) g_instance = std::make_unique<TPSBookmarkUtils>(FindDropboxFolder());
    return *g_instance;
}

// Destroys the object, so a reference from an earlier Instance() must not be used afterwards.
void TPSBookmarkUtils::ResetInstance() { g_instance.reset(); }

std::u16string TPSBookmarkUtils::ToDbxPath(std::u16string_view path) const {
    if (dropbox_.empty() || path.substr(0, dropbox_.size()) != dropbox_) return std::u16string(path);
    size_t rest = dropbox_.size();
    // The slash stays with the rest: both "/home/u/Dropbox" and "/home/u/Dropbox/" cut at 15,
    // giving "dbx:/notes/a.txt".
    if (dropbox_.back() == u'/') --rest;
    return u"dbx:" + std::u16string(path.substr(rest));
}

std::u16string TPSBookmarkUtils::ToFullPath(std::u16string_view path) const {
    if (path.substr(0, 4) != u"dbx:") return std::u16string(path);
    std::u16string full = dropbox_;
    std::u16string_view rest = path.substr(4);
    // A folder given with a final separator does not double it.
    if (!full.empty() && full.back() == u'/' && !rest.empty() && rest[0] == u'/') rest.remove_prefix(1);
    full += rest;
    return full;
}
