// TWebDicSite / TWebDicInfo: the web-dictionary sites that the plug-ins of
// the web-dictionary folder serve (web_dic_plugin.h), and each site's local
// answer dictionary.
//
// Loading is guarded: a library is opened only when the folder and the file
// belong to the user and neither is writable by group or others, the file
// is a regular file reached without symbolic links, and its name is
// "lib*.so"; the library is opened through the descriptor that was
// checked, so it cannot be swapped between check and load. At most 100
// sites are taken from one folder.
//
// Ownership: a TWebDicSite owns its TWebDicInfo entries; the libraries stay
// open while any list made from them lives (shared between the sites of
// one library). The process-wide cache (SharedWebDicSites) hands out shared
// references, so a running search keeps its list when the cache is
// discarded.
// Threads: Load and the cache on any thread; a TWebDicInfo's Request from
// one thread at a time; the answer dictionary is used under the
// dictionary-access lock (LockDicAccess).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TWebDicLibrary;

inline constexpr int kMaxWebDicSites = 100;

// The folder the next Load reads; set by the caller before loading (the
// profile's web-dictionary folder). Thread-safe.
void SetWebDicFolder(const std::u16string& folder);
std::u16string WebDicFolder();

// Why a library of the folder was not loaded, for the diagnostics.
enum class WebDicRefusal { kNone, kFolderUnsafe, kNotRegular, kNotOwned, kWritableByOthers, kNotLoadable, kNoEntry };
WebDicRefusal CheckWebDicFolder(const std::string& folder);

class TWebDicInfo {
public:
    TWebDicInfo(std::shared_ptr<TWebDicLibrary> library, int index, std::u16string name, int flags);
    const std::u16string& Name() const { return name_; }
    bool CanConfigure() const { return (flags_ & 1) != 0; }
    // The site's settings dialog over `owner_window` (an X11 window id or 0).
    bool Configure(void* owner_form, unsigned long owner_window);
    // Looks the word up through the plug-in (answers capped at 1 MiB).
    // 1 with the answer, 0 when the site has none, -1 with the plug-in's
    // error message in *error.
    int Request(const std::u16string& word, const std::u16string& text2, int value, std::u16string* answer,
                std::u16string* error);
    // The local answer dictionary. Callers hold the dictionary-access lock.
    bool FindAnswer(const std::u16string& word, std::u16string* answer) const;
    void StoreAnswer(const std::u16string& word, const std::u16string& answer);

private:
    std::shared_ptr<TWebDicLibrary> library_;
    int index_;
    std::u16string name_;
    int flags_;
    std::map<std::u16string, std::u16string> answers_;
};

class TWebDicSite {
public:
    TWebDicSite() = default;
    ~TWebDicSite();
    TWebDicSite(const TWebDicSite&) = delete;
    TWebDicSite& operator=(const TWebDicSite&) = delete;

    // Fills the list from the plug-ins of WebDicFolder(); answers the count.
    int Load();
    int Count() const { return static_cast<int>(sites_.size()); }
    TWebDicInfo* Site(int i) const { return sites_[static_cast<size_t>(i)].get(); }
    // The first site whose name occurs in the file-name part of `dictionary`.
    TWebDicInfo* FindSite(const std::u16string& dictionary) const;
    // Whether FindSite finds one; *can_configure its CanConfigure (else 0).
    bool HasSettings(const std::u16string& dictionary, int* can_configure) const;
    // The libraries refused by the last Load, with why (file name, reason).
    const std::vector<std::pair<std::string, WebDicRefusal>>& Refused() const { return refused_; }

private:
    std::vector<std::unique_ptr<TWebDicInfo>> sites_;
    std::vector<std::pair<std::string, WebDicRefusal>> refused_;
};

// The process-wide list, loaded on first use from WebDicFolder().
std::shared_ptr<TWebDicSite> SharedWebDicSites();
// Forgets the process-wide list (a dictionary was opened, the folder
// changed); the next use loads it again.
void DiscardWebDicSites();
