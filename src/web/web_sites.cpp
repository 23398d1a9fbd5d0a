/*
 * Keeps the built-in and the user's web-search sites, and turns a site's template and a word into
 * an address. WebSearchSites serves from a copy in memory and goes to the settings only when that
 * copy has been dropped, which WriteSites does after each write. The lock is not recursive and
 * NotifyWebSitesChanged takes it, so code that holds it must not call the functions that write
 * sites.
 */
#include "web/web_sites.h"

#include <memory>
#include <mutex>
#include <optional>

#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "settings/batched_writes.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "web/web_request.h"

namespace {

constexpr uint32_t kMsgDefaultSites = 0x100000AE;

// A static inside a function is built on first use, so these three also work when called during
// the start-up of other static objects.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::vector<TWebSite>& Defaults() {
    static std::vector<TWebSite> sites;
    return sites;
}
// No value means not read yet, while an empty list is a valid result: a user without sites does
// not cause a new read at each call.
std::optional<std::vector<TWebSite>>& InUse() {
    static std::optional<std::vector<TWebSite>> sites;
    return sites;
}

std::u16string Number(int i) { return Utf8ToU16(std::to_string(i)); }
std::u16string UrlName(int i) { return u"url" + Number(i); }

// Fields pair up as name and URL: "A, u1, B, u2" between TABs gives two sites. A last name without
// a URL is dropped, as is a pair with an empty name.
std::vector<TWebSite> ParseDefaults(std::u16string_view text) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t tab; (tab = text.find(u'\t', start)) != std::u16string_view::npos; start = tab + 1)
        parts.push_back(text.substr(start, tab - start));
    parts.push_back(text.substr(start));
    std::vector<TWebSite> sites;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty()) sites.push_back({std::u16string(parts[i]), U16ToUtf8(parts[i + 1])});
    return sites;
}

// Writes sites[from...] under their numbers, in one write of the store;
// with `replace` every value of the section goes first.
void WriteSites(const std::vector<TWebSite>& sites, size_t from, bool replace) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kWebSearchSection));
    if (!key) return;
    {
        // The inner scope ends the batch before Flush runs.
        const TBatchedWrites batch(key.get());
        // Without this a shorter list would leave old numbers behind: after 3 sites replace 5,
        // names "3" and "4" would still be read as part of the list.
        if (replace) key->DeleteValue(nullptr);
        for (size_t i = from; i < sites.size(); ++i) {
            const int n = static_cast<int>(i);
            key->WriteString(Number(n).c_str(), sites[i].name.c_str());
            key->WriteString(UrlName(n).c_str(), Utf8ToU16(sites[i].url).c_str());
        }
    }
    key->Flush();
    NotifyWebSitesChanged();
}

}  // namespace

std::vector<TWebSite> GetWebSiteList() {
    std::lock_guard<std::mutex> guard(Lock());
    // A missing text leaves the list empty, so the next call tries again.
    if (Defaults().empty()) {
        const char16_t* text = GetResText(kMsgDefaultSites);
        if (text) Defaults() = ParseDefaults(text);
    }
    return Defaults();
}

void ResetWebSiteList() {
    std::lock_guard<std::mutex> guard(Lock());
    Defaults().clear();
    InUse().reset();
}

std::vector<TWebSite> ReadWebSites() {
    std::vector<TWebSite> sites;
    std::unique_ptr<TRegKey> key(AppProfile().OpenKey(kWebSearchSection, true));
    if (!key) return sites;
    for (int i = 0; i < kMaxWebSites; ++i) {
        __tnstrW name = key->ReadString(Number(i).c_str(), u"");
        // A gap ends the list: with names "0", "1" and "3" only two sites are read. A missing URL
        // does not end it; the site then has an empty template.
        if (name.Length() == 0) break;
        sites.push_back({std::u16string(name.c_str()), key->ReadString(UrlName(i).c_str(), u"").ToUtf8()});
    }
    return sites;
}

void WriteWebSites(const std::vector<TWebSite>& sites) { WriteSites(sites, 0, true); }

void WriteDefaultWebSites() {
    if (ReadWebSites().empty()) WriteWebSites(GetWebSiteList());
}

// Sites are matched by name alone, so one whose URL the user changed counts as present. With 3
// stored and 2 missing, numbers 3 and 4 are written and the answer is 2.
int AddMissingWebSites() {
    std::vector<TWebSite> sites = ReadWebSites();
    const size_t had = sites.size();
    for (const TWebSite& site : GetWebSiteList()) {
        bool found = false;
        for (const TWebSite& have : sites) found = found || have.name == site.name;
        if (!found && sites.size() < static_cast<size_t>(kMaxWebSites)) sites.push_back(site);
    }
    if (sites.size() == had) return 0;
    // Only the new numbers are written: the user's own values stay as stored.
    WriteSites(sites, had, false);
    return static_cast<int>(sites.size() - had);
}

void NotifyWebSitesChanged() {
    std::lock_guard<std::mutex> guard(Lock());
    InUse().reset();
}

std::vector<TWebSite> WebSearchSites() {
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (InUse()) return *InUse();
    }
    std::vector<TWebSite> sites = ReadWebSites();
    std::lock_guard<std::mutex> guard(Lock());
    InUse() = sites;
    return sites;
}

// Either output may be null when the caller does not need it; on false neither is written.
bool GetWebSearchSite(int index, std::u16string* name, int* shortcut) {
    const std::vector<TWebSite> sites = WebSearchSites();
    if (index < 0 || index >= static_cast<int>(sites.size())) return false;
    if (name) *name = sites[static_cast<size_t>(index)].name;
    if (shortcut) *shortcut = index == 0 ? 0x77 : index == 1 ? 0x4077 : 0;
    return true;
}

std::string BuildWebSearchUrl(std::string_view url_template, std::u16string_view word) {
    const std::string encoded = qarn::web::PercentEncode(U16ToUtf8(word));
    std::string url;
    size_t start = 0;
    // The search runs over the template only, so text put in for the word is not searched again.
    // "q=%s&r=%s" with "a b" gives "q=a%20b&r=a%20b"; other percent sequences pass through, and a
    // template without "%s" comes back unchanged.
    for (size_t at; (at = url_template.find("%s", start)) != std::string_view::npos; start = at + 2) {
        url.append(url_template.substr(start, at - start));
        url += encoded;
    }
    url.append(url_template.substr(start));
    return url;
}
