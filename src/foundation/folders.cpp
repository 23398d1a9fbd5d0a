#include "foundation/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

struct ProgramPaths {
    __tnstrW path;
    __tnstrW folder;
};

std::mutex g_paths_lock;

void SetPaths(ProgramPaths& paths, const char16_t* path) {
    paths.path = __tnstrW(path);
    paths.folder = GetFolderPart(path);
    if (paths.folder.IsEmpty()) paths.folder = __tnstrW(u"/");
}

ProgramPaths& Paths() {
    static ProgramPaths paths = [] {
        ProgramPaths p;
        std::string exe(4096, '\0');
        ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        exe.resize(n > 0 ? static_cast<size_t>(n) : 0);
        __tnstrW wide = PathFromNative(exe.c_str());
        SetPaths(p, wide.c_str());
        return p;
    }();
    return paths;
}

bool IsFolder(const char* path) {
    struct stat st;
    return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

const __tnstrW& ProgramPath() {
    std::lock_guard<std::mutex> lock(g_paths_lock);
    return Paths().path;
}

const __tnstrW& ProgramFolder() {
    std::lock_guard<std::mutex> lock(g_paths_lock);
    return Paths().folder;
}

void SetProgramPath(const char16_t* path) {
    std::lock_guard<std::mutex> lock(g_paths_lock);
    SetPaths(Paths(), path);
}

__tnstrW GetTempFolder() {
    std::string folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtime)) folder = std::string(runtime) + "/qarn";
    if (folder.empty() || !MakePrivateFolder(folder)) {
        const char* tmp = getenv("TMPDIR");
        folder = std::string(IsFolder(tmp) ? tmp : "/tmp") + "/qarn-" + std::to_string(getuid());
        if (!MakePrivateFolder(folder)) return __tnstrW();
    }
    folder += '/';
    return PathFromNative(folder.c_str());
}

__tnstrA MakeTempPathA(const char* name) {
    __tnstrA out(GetTempFolder().ToUtf8().c_str());
    if (out.IsEmpty()) return out;
    out.tnstrAppend(name ? name : "");
    return out;
}

__tnstrA TempPathFileA(const char* name) { return MakeTempPathA(name); }

bool MakeTempFileName(const char16_t* prefix, __tnstrW& out) { return MakeTempFileName(prefix, u".tmp", out); }

bool MakeTempFileName(const char16_t* prefix, const char16_t* extension, __tnstrW& out) {
    __tnstrW folder = GetTempFolder();
    if (folder.IsEmpty()) return false;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(random()));
        __tnstrW name = folder;
        name.tnstrAppend(prefix ? prefix : u"");
        name.tnstrAppend(__tnstrW(hex, true).c_str());
        name.tnstrAppend(extension ? extension : u"");
        int fd = Fio().Open(PathToNative(name.c_str()), kFioWrite | kFioCreate | kFioExclusive, 0600);
        if (fd >= 0) {
            Fio().Close(fd);
            out = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}
