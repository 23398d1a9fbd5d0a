// The web-search sites: each a name shown in the search menus and a URL
// template whose "%s" becomes the word, UTF-8 and percent-encoded.
//
// Two lists: the built-in default sites (message text 0x100000AE, TAB-
// separated names and URLs, read once and kept for the run), and the
// user's sites in the settings section "WebSearch" (value "0", "1", ...
// the names, "url0", "url1", ... the URLs; the list ends at the first
// missing or empty name). The user's list is read on first use and again
// after NotifyWebSitesChanged.
//
// Threads: any; both lists are guarded by one lock and handed out as
// copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The settings section of the user's sites and the most it holds.
inline constexpr char16_t kWebSearchSection[] = u"WebSearch";
inline constexpr int kMaxWebSites = 100;

struct TWebSite {
    std::u16string name;
    std::string url;  // UTF-8 template
    bool operator==(const TWebSite&) const = default;
};

// The built-in sites; filled from message text 0x100000AE when empty.
std::vector<TWebSite> GetWebSiteList();
// Forgets the built-in list (the message texts changed; tests).
void ResetWebSiteList();

// The user's sites as the section holds them (URLs as stored).
std::vector<TWebSite> ReadWebSites();
// Replaces the whole section with `sites`, numbered from 0.
void WriteWebSites(const std::vector<TWebSite>& sites);
// Writes the built-in sites when the section holds none.
void WriteDefaultWebSites();
// Appends each built-in site whose name the section lacks under the next
// free number; answers how many were added.
int AddMissingWebSites();
// The section changed: the next use reads it again.
void NotifyWebSitesChanged();

// The sites in use (the section's, read on first use and after a notice).
std::vector<TWebSite> WebSearchSites();
// Site `index`'s name and shortcut (F8 0x77 for site 0, Ctrl+F8 0x4077
// for site 1, else 0); false when there is no such site.
bool GetWebSearchSite(int index, std::u16string* name, int* shortcut);

// The address of `url_template` for `word`: each "%s" becomes the word in
// UTF-8 with every byte but A-Z a-z 0-9 - . _ ~ percent-encoded.
std::string BuildWebSearchUrl(std::string_view url_template, std::u16string_view word);
