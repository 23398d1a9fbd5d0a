/*
 * Loads the plug-in libraries found in the web-dictionary folder, lists the sites they serve and
 * passes look-ups on to them. Load puts the matching file names through OpenLibrary, which checks
 * a file and resolves its entry points, and then asks wdEnumerate for the sites. A TWebDicInfo
 * shares its TWebDicLibrary, so the code behind the function pointers stays loaded until the last
 * entry goes. The folder text and the cached list sit behind one non-recursive mutex. A new folder
 * takes effect at the next Load, so a cached list stays in use until DiscardWebDicSites.
 */
#include "web/web_dic_site.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/debug_monitor.h"
#include "foundation/strings.h"
#include "web/web_dic_plugin.h"

// One loaded library with its entry points, shared by the sites it serves. request_ex stays null
// when the library does not export it; OpenLibrary hands out no library that lacks one of the
// other four.
struct TWebDicLibrary {
    void* handle = nullptr;
    wdEnumerateFn enumerate = nullptr;
    wdRequestFn request = nullptr;
    wdRequestExFn request_ex = nullptr;
    wdHandleErrorFn handle_error = nullptr;
    wdConfigureFn configure = nullptr;
    // The checked file, open while the library is loaded: the loader knows
    // the library by its descriptor's name, which must not be reused by
    // another file meanwhile.
    int fd = -1;
    // The library is unloaded before its descriptor is closed, so the descriptor's number stays
    // taken for as long as the loader knows the library by it.
    ~TWebDicLibrary() {
        if (handle) dlclose(handle);
        if (fd >= 0) close(fd);
    }
};

namespace {

constexpr int kFirstAnswerSize = 4096;
constexpr int kMaxAnswerSize = 1 << 20;
constexpr int kNameSize = 256;

std::mutex& StateLock() {
    static std::mutex lock;
    return lock;
}
std::u16string& Folder() {
    static std::u16string folder;
    return folder;
}
std::shared_ptr<TWebDicSite>& Cache() {
    static std::shared_ptr<TWebDicSite> cache;
    return cache;
}

// Owned by the user, not writable by group or others.
WebDicRefusal CheckOwnership(const struct stat& st) {
    if (st.st_uid != geteuid()) return WebDicRefusal::kNotOwned;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return WebDicRefusal::kWritableByOthers;
    return WebDicRefusal::kNone;
}

// The length test demands at least one character between prefix and suffix: "liba.so" (7) passes,
// "lib.so" (6) does not.
bool IsPluginName(const char* name) {
    const size_t n = std::strlen(name);
    return n > 6 && std::strncmp(name, "lib", 3) == 0 && std::strcmp(name + n - 3, ".so") == 0;
}

// A text that a plug-in wrote into `buffer` (never past its size).
std::u16string TextOf(const std::vector<char>& buffer) {
    return Utf8ToU16(std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size())));
}

// Opens the checked file through its descriptor, so that the library
// loaded is the file that was checked.
std::shared_ptr<TWebDicLibrary> OpenLibrary(int dir, const char* name, WebDicRefusal* why) {
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link. Opening relative to
    // `dir` keeps to the folder that Load checked, even if its path is renamed meanwhile.
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = WebDicRefusal::kNotRegular;  // a symbolic link, or gone
        return nullptr;
    }
    struct stat st {};
    *why = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? WebDicRefusal::kNotRegular : CheckOwnership(st);
    std::shared_ptr<TWebDicLibrary> library;
    if (*why == WebDicRefusal::kNone) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        // RTLD_NOW reports unresolved symbols here instead of at the first call. RTLD_LOCAL keeps
        // the equally named entry points of several plug-ins apart.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *why = WebDicRefusal::kNotLoadable;
            DbgPrintf("WebDic: %s not loadable: %s", name, dlerror());
        } else {
            library = std::make_shared<TWebDicLibrary>();
            library->handle = handle;
            library->enumerate = reinterpret_cast<wdEnumerateFn>(dlsym(handle, "wdEnumerate"));
            library->request = reinterpret_cast<wdRequestFn>(dlsym(handle, "wdRequest"));
            library->request_ex = reinterpret_cast<wdRequestExFn>(dlsym(handle, "wdRequestEx"));
            library->handle_error = reinterpret_cast<wdHandleErrorFn>(dlsym(handle, "wdHandleError"));
            library->configure = reinterpret_cast<wdConfigureFn>(dlsym(handle, "wdConfigure"));
            if (!library->enumerate || !library->request || !library->handle_error || !library->configure) {
                *why = WebDicRefusal::kNoEntry;
                // The destructor unloads the library here; its fd is still -1, so the descriptor
                // is closed just once, below.
                library.reset();
            } else {
                // From here the library owns the descriptor and closes it in its destructor.
                library->fd = fd;
            }
        }
    }
    if (!library) close(fd);
    return library;
}

}  // namespace

void SetWebDicFolder(const std::u16string& folder) {
    std::lock_guard<std::mutex> guard(StateLock());
    Folder() = folder;
}

std::u16string WebDicFolder() {
    std::lock_guard<std::mutex> guard(StateLock());
    return Folder();
}

// Folds every cause into kFolderUnsafe: a missing path, something other than a folder, a foreign
// owner or write permission for others.
WebDicRefusal CheckWebDicFolder(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return WebDicRefusal::kFolderUnsafe;
    return CheckOwnership(st) == WebDicRefusal::kNone ? WebDicRefusal::kNone : WebDicRefusal::kFolderUnsafe;
}

TWebDicInfo::TWebDicInfo(std::shared_ptr<TWebDicLibrary> library, int index, std::u16string name, int flags)
    : library_(std::move(library)), index_(index), name_(std::move(name)), flags_(flags) {}

bool TWebDicInfo::Configure(void*, unsigned long owner_window) {
    if (!CanConfigure() || !library_->configure) return false;
    return library_->configure(index_, owner_window) == 1;
}

// Calls the plug-in again with a larger buffer until the whole text fits. An answer of 5000 bytes
// does not fit the first 4096, so the buffer grows to 5001 and the second call ends the loop,
// provided the length is still 5000. The length is taken from each call anew, since a site may
// answer differently the second time.
int TWebDicInfo::Request(const std::u16string& word, const std::u16string& text2, int value, std::u16string* answer,
                         std::u16string* error) {
    const std::string word8 = U16ToUtf8(word);
    const std::string text8 = U16ToUtf8(text2);
    std::vector<char> buffer(kFirstAnswerSize);
    int length = 0;
    for (;;) {
        // A plug-in that writes nothing then leaves an empty text, not the remains of an earlier
        // call.
        buffer[0] = 0;
        const int size = static_cast<int>(buffer.size());
        length = library_->request_ex
                     ? library_->request_ex(index_, word8.c_str(), text8.c_str(), value, buffer.data(), size)
                     : library_->request(index_, word8.c_str(), buffer.data(), size);
        // Negative error codes leave the loop here too, and are told apart below.
        if (length < size) break;
        // The buffer never grows beyond kMaxAnswerSize, because a length that reaches the cap is
        // refused before the resize. This also keeps the addition of 1 from overflowing.
        if (length >= kMaxAnswerSize) {
            if (error) *error = u"The answer is too long";
            return -1;
        }
        buffer.assign(static_cast<size_t>(length) + 1, 0);
    }
    if (length < 0) {
        if (error) {
            std::vector<char> message(1024, 0);
            // The code goes back to the same site that answered it, as codes are the plug-in's
            // own. A message longer than the buffer is cut.
            library_->handle_error(index_, length, message.data(), static_cast<int>(message.size()));
            *error = TextOf(message);
        }
        return -1;
    }
    if (length == 0) return 0;
    if (answer) *answer = TextOf(buffer);
    return 1;
}

bool TWebDicInfo::FindAnswer(const std::u16string& word, std::u16string* answer) const {
    auto it = answers_.find(word);
    if (it == answers_.end()) return false;
    if (answer) *answer = it->second;
    return true;
}

void TWebDicInfo::StoreAnswer(const std::u16string& word, const std::u16string& answer) { answers_[word] = answer; }

TWebDicSite::~TWebDicSite() = default;

// Rebuilds both lists from nothing, so pointers from Site or FindSite on this object are dead
// afterwards. A missing or unset folder gives 0 without an entry in refused_.
int TWebDicSite::Load() {
    sites_.clear();
    refused_.clear();
    const std::string folder = U16ToUtf8(WebDicFolder());
    if (folder.empty()) return 0;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    struct stat st {};
    // The check is made on the open descriptor, so it holds for the very folder that is listed and
    // opened from below.
    if (fstat(dir, &st) != 0 || CheckOwnership(st) != WebDicRefusal::kNone) {
        refused_.emplace_back(folder, WebDicRefusal::kFolderUnsafe);
        DbgPrintf("WebDic: folder %s is not the user's own or writable by others", folder.c_str());
        close(dir);
        return 0;
    }
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, hence the duplicate: `dir` is still needed for
    // openat.
    if (DIR* list = fdopendir(dup(dir))) {
        while (const dirent* entry = readdir(list))
            if (IsPluginName(entry->d_name)) names.emplace_back(entry->d_name);
        closedir(list);
    }
    // readdir has no fixed order. Sorting makes it repeatable which site FindSite meets first and
    // which sites fall beyond the limit.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (Count() >= kMaxWebDicSites) break;
        WebDicRefusal why = WebDicRefusal::kNone;
        std::shared_ptr<TWebDicLibrary> library = OpenLibrary(dir, name.c_str(), &why);
        if (!library) {
            refused_.emplace_back(name, why);
            DbgPrintf("WebDic: %s refused (%d)", name.c_str(), static_cast<int>(why));
            continue;
        }
        std::vector<char> buffer(kNameSize);
        // The bound on i ends the loop even for a plug-in that never answers a negative value.
        for (int i = 0; i < kMaxWebDicSites && Count() < kMaxWebDicSites; ++i) {
            int flags = 0;
            buffer[0] = 0;
            if (library->enumerate(i, buffer.data(), kNameSize, &flags) < 0) break;
            std::u16string site = TextOf(buffer);
            // An empty name would match every dictionary in FindSite. The site keeps its number in
            // the library, not its place in the list: names "A", "", "B" give sites 0 and 2.
            if (site.empty()) continue;
            sites_.push_back(std::make_unique<TWebDicInfo>(library, i, std::move(site), flags));
        }
    }
    close(dir);
    return Count();
}

// Matching is case-sensitive and the first hit in list order wins. For "/home/dic/Wiki en.dic"
// only "Wiki en.dic" is searched, so a site "Wiki" matches and a site "home" does not. The pointer
// belongs to this list; hold the list's shared reference while using it.
TWebDicInfo* TWebDicSite::FindSite(const std::u16string& dictionary) const {
    const size_t slash = dictionary.find_last_of(u'/');
    const std::u16string file = slash == std::u16string::npos ? dictionary : dictionary.substr(slash + 1);
    for (const auto& site : sites_)
        if (file.find(site->Name()) != std::u16string::npos) return site.get();
    return nullptr;
}

bool TWebDicSite::HasSettings(const std::u16string& dictionary, int* can_configure) const {
    TWebDicInfo* site = FindSite(dictionary);
    if (can_configure) *can_configure = site && site->CanConfigure() ? 1 : 0;
    return site != nullptr;
}

std::shared_ptr<TWebDicSite> SharedWebDicSites() {
    {
        std::lock_guard<std::mutex> guard(StateLock());
        if (Cache()) return Cache();
    }
    // Loading runs without the lock, because Load calls WebDicFolder, which takes the same mutex
    // and would deadlock. Two threads may therefore load at once; the first to store its list wins
    // and the other's is dropped.
    auto sites = std::make_shared<TWebDicSite>();
    sites->Load();
    std::lock_guard<std::mutex> guard(StateLock());
    if (!Cache()) Cache() = sites;
    return Cache();
}

void DiscardWebDicSites() {
    std::lock_guard<std::mutex> guard(StateLock());
    // Only the cache's reference goes; the libraries are unloaded when the last holder lets go of
    // the list.
    Cache().reset();
}
