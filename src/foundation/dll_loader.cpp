/*
 * Maps a Windows-style library name to a shared object file, opens it with dlopen and shares the
 * one handle among counted users. Load opens and binds for the first user and merely counts later
 * ones; Unload closes when the count returns to zero. The destructor polls that count before
 * closing. Handle and count are guarded by one recursive lock.
 */
#include "foundation/dll_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "foundation/debug_trace.h"
#include "foundation/thread.h"

namespace {

// Does nothing when called; its address lets dladdr tell which module this code was linked into.
void ModuleAnchor() {}

// Only `s` is folded to lower case, and only for ASCII letters, so `tail` must be given in lower
// case.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    size_t n = std::char_traits<char>::length(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

std::string TDllLoader::ModuleFolder() {
    std::string path;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/') {
        path = info.dli_fname;
    } else {
        // The main executable may be named as it was started (relative).
        char buf[PATH_MAX];
        // readlink writes no NUL, hence the explicit length in the assign below.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) path.assign(buf, static_cast<size_t>(n));
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TDllLoader::LibraryPath(const char16_t* name) {
    std::string utf8 = __tnstrW(name).ToUtf8();
    size_t slash = utf8.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : utf8.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? utf8 : utf8.substr(slash + 1);
    if (base.empty()) return std::string();
    if (!EndsWithNoCase(base, ".so") && base.find(".so.") == std::string::npos) {
        if (EndsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
        for (char& c : base) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        // "QNAPIU.DLL" loses its extension, is lowered to "qnapiu" and becomes "libqnapiu.so".
        base = "lib" + base + ".so";
    }
    // A relative folder is taken below the module's own: "sub/x.dll" gives the module folder plus
    // "sub/libx.so".
    if (folder.empty() || folder[0] != '/') folder = ModuleFolder() + folder;
    return folder + base;
}

TDllLoader::~TDllLoader() {
    for (int step = 0;; ++step) {
        int users;
        {
            // Held only to read the count; keeping it during the sleep would block the very Unload
            // being waited for.
            std::lock_guard<std::recursive_mutex> hold(lock);
            users = user_count;
        }
        if (users <= 0) break;
        // With 50 steps, checks 0 to 49 each sleep and check 50 gives up; a limit of 0 never
        // sleeps.
        if (step >= release_wait_steps) {
            DebugTrace("TDllLoader: %d users still hold %s; library left loaded", users,
                       file_name.ToUtf8().c_str());
            return;
        }
        DebugTrace("Sleep for release: %08lX %08X %d : %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                   CurrentThreadId(), users, file_name.ToUtf8().c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (handle) dlclose(handle);
    handle = nullptr;
}

bool TDllLoader::Load(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Counted before the outcome is known, so both failure paths below take the use back.
    if (user_count++ > 0) return true;
    if (handle) return true;
    file_name = name;
    std::string path = LibraryPath(name);
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (user_count > 0) --user_count;
        return false;
    }
    // Runs with the lock held, and GetProc takes it again on the same thread, so the mutex must be
    // recursive.
    if (!BindFunctions()) {
        dlclose(handle);
        handle = nullptr;
        if (user_count > 0) --user_count;
        return false;
    }
    return true;
}

bool TDllLoader::Unload() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (user_count == 0) return false;
    // False here means other users remain, not that the call failed.
    if (--user_count > 0) return false;
    if (!handle) return false;
    dlclose(handle);
    handle = nullptr;
    return true;
}

bool TDllLoader::BindFunctions() { return true; }

bool TDllLoader::IsLoaded() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return handle != nullptr;
}

int TDllLoader::Users() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return user_count;
}

void* TDllLoader::GetProc(const char* name) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return handle ? dlsym(handle, name) : nullptr;
}
