#include "foundation/path_utils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/file_io.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta1601 = 11644473600LL;

size_t Len(const char16_t* s) { return s ? SafeStrLen(s) : 0; }

__tnstrW Make(const char16_t* s, size_t n) {
    __tnstrW out;
    out.tnstrAssign(s, n);
    return out;
}

bool StatNative(const char16_t* path, FileStatInfo* info) {
    if (!path || !path[0]) return false;
    return Fio().StatPath(PathToNative(path), info) == 0;
}

}  // namespace

std::string PathToNative(const char16_t* path) {
    return path ? U16ToUtf8(std::u16string_view(path, Len(path))) : std::string();
}

__tnstrW PathFromNative(const char* path) {
    __tnstrW out;
    if (path) out = __tnstrW(Utf8ToU16(path));
    return out;
}

const char16_t* GetFileNamePtr(const char16_t* path) {
    if (!path) return nullptr;
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p)
        if (*p == kPathSeparator) name = p + 1;
    return name;
}

const char16_t* GetFileExtPtr(const char16_t* path) {
    if (!path) return nullptr;
    const char16_t* ext = nullptr;
    for (const char16_t* p = GetFileNamePtr(path); *p; ++p)
        if (*p == u'.') ext = p + 1;
    return ext;
}

bool HasFolderPart(const char16_t* path) { return path && GetFileNamePtr(path) != path; }

__tnstrW GetFolderPart(const char16_t* path) {
    if (!path) return __tnstrW();
    return Make(path, GetFileNamePtr(path) - path);
}

const char16_t* SkipPathRoot(const char16_t* path) { return path; }

bool IsPathSeparator(char16_t c) { return c == kPathSeparator; }

bool IsRootedPath(const char16_t* path) { return path && path[0] == kPathSeparator; }

bool IsFullPath(const char16_t* path) {
    if (!path || !path[0]) return false;
    if (path[0] == kPathSeparator) return true;
    if (!HasFolderPart(path)) return false;
    const char16_t* p = path;
    while ((*p >= u'a' && *p <= u'z') || (*p >= u'A' && *p <= u'Z')) ++p;
    return p != path && *p == u':';
}

__tnstrW FormatFileName12(const char16_t* path) {
    std::u16string name(GetFileNamePtr(path) ? GetFileNamePtr(path) : u"");
    if (name.size() < 12) name.append(12 - name.size(), u' ');
    return __tnstrW(std::u16string_view(name));
}

char16_t PathSeparatorNeeded(const char16_t* path) {
    size_t n = Len(path);
    if (n == 0 || path[n - 1] == kPathSeparator) return 0;
    return kPathSeparator;
}

__tnstrW AddPathSeparator(const char16_t* path) {
    __tnstrW out(path);
    char16_t sep = PathSeparatorNeeded(path);
    if (sep) {
        const char16_t s[2] = {sep, 0};
        out.tnstrAppend(s, 1);
    }
    return out;
}

void AppendPathSeparator(__tnstrbufW& path) {
    char16_t sep = PathSeparatorNeeded(path.c_str());
    if (sep) {
        const char16_t s[2] = {sep, 0};
        path.Append(s, 1);
    }
}

void AppendBackslash(__tnstrW& path) {
    if (PathSeparatorNeeded(path.c_str())) path.tnstrAppend(u"/", 1);
}

__tnstrW CombinePath(const char16_t* folder, const char16_t* name) {
    if (!folder || !folder[0] || HasFolderPart(name)) return __tnstrW(name);
    __tnstrW out = AddPathSeparator(folder);
    out.tnstrAppend(name ? name : u"");
    return out;
}

void ReplaceFileName(__tnstrW& target, const char16_t* name_source, const char16_t* folder_source) {
    if (!HasFolderPart(folder_source)) return;
    __tnstrW out = GetFolderPart(folder_source);
    out.tnstrAppend(GetFileNamePtr(name_source) ? GetFileNamePtr(name_source) : u"");
    target = std::move(out);
}

void SetFileExt(__tnstrW& path, const char16_t* ext) {
    const char16_t* old = GetFileExtPtr(path.c_str());
    if (old) {
        path.tnstrTruncate(old - path.c_str());
    } else {
        path.tnstrAppend(u".", 1);
    }
    path.tnstrAppend(ext ? ext : u"");
}

__tnstrW ChangeFileExt(const char16_t* path, const char16_t* ext) {
    __tnstrW out(path);
    const char16_t* old = GetFileExtPtr(out.c_str());
    bool empty_ext = !ext || !ext[0];
    if (old) {
        // Drop the '.' too when the new extension is empty.
        out.tnstrTruncate(old - out.c_str() - (empty_ext ? 1 : 0));
    } else if (!empty_ext) {
        out.tnstrAppend(u".", 1);
    }
    if (!empty_ext) out.tnstrAppend(ext);
    return out;
}

void ToBackslashes(char16_t* text) {
    for (char16_t* p = text; p && *p; ++p)
        if (*p == u'/') *p = u'\\';
}

void ToSlashes(char16_t* text) {
    for (char16_t* p = text; p && *p; ++p)
        if (*p == u'\\') *p = u'/';
}

__tnstrW StripSameDrive(const char16_t* path, const char16_t* /*base*/) { return __tnstrW(path); }

__tnstrW ApplyDrive(const char16_t* /*base*/, const char16_t* path) { return __tnstrW(path); }

__tnstrW RelativePath(const char16_t* path, const char16_t* folder, bool keep_drive) {
    if (!path) return __tnstrW();
    const char16_t* p = path;
    const char16_t* f = folder ? folder : u"";
    // Walk both texts component by component; a component of the folder must
    // equal the path's whole component, so "/a/b" is not a prefix of "/a/bc".
    while (*f) {
        const char16_t* fe = f;
        while (*fe && *fe != kPathSeparator) ++fe;
        const char16_t* pe = p;
        while (*pe && *pe != kPathSeparator) ++pe;
        if (fe - f != pe - p || !std::equal(f, fe, p)) {
            return keep_drive ? StripSameDrive(path, folder) : __tnstrW();
        }
        f = fe;
        p = pe;
        if (*f == kPathSeparator) ++f;
        if (*p == kPathSeparator) ++p;
        else if (*f) return keep_drive ? StripSameDrive(path, folder) : __tnstrW();
    }
    while (*p == kPathSeparator) ++p;
    return __tnstrW(p);
}

__tnstrW ResolvePath(const char16_t* base, const char16_t* path) {
    if (IsRootedPath(path)) return ApplyDrive(base, path);
    if (IsFullPath(path)) return __tnstrW(path);
    __tnstrW out = AddPathSeparator(base);
    out.tnstrAppend(path ? path : u"");
    return out;
}

bool NormalizeFullPath(const char16_t* path, __tnstrW& out) {
    if (!path || !path[0]) return false;
    std::u16string text;
    if (path[0] != kPathSeparator) {
        std::string cwd(4096, '\0');
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE || cwd.size() > (1u << 20)) return false;
            cwd.resize(cwd.size() * 2);
        }
        cwd.resize(cwd.find('\0'));
        text = Utf8ToU16(cwd);
        text += kPathSeparator;
    }
    text += path;
    // Rebuild from components; a trailing separator is kept, as it marks a
    // folder to the callers.
    bool trailing = text.back() == kPathSeparator;
    std::vector<std::u16string_view> parts;
    std::u16string_view rest(text);
    while (!rest.empty()) {
        size_t cut = rest.find(kPathSeparator);
        std::u16string_view part = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::u16string result;
    for (auto part : parts) {
        result += kPathSeparator;
        result += part;
    }
    if (result.empty() || trailing) result += kPathSeparator;
    out = __tnstrW(std::u16string_view(result));
    return true;
}

bool PathEquals(const char16_t* a, const char16_t* b) {
    __tnstrW fa, fb;
    if (!NormalizeFullPath(a, fa)) fa.Clear();
    if (!NormalizeFullPath(b, fb)) fb.Clear();
    return fa.view() == fb.view();
}

bool PathListContains(const tnstrW_vec& list, const char16_t* path) {
    for (int i = 0; i < list.Count(); ++i)
        if (PathEquals(list.Text(i), path)) return true;
    return false;
}

bool SameTextNoCase(const char16_t* a, const char16_t* b) {
    return CompareNoCaseW(a ? a : u"", b ? b : u"") == 0;
}

bool FileExists(const char16_t* path) {
    FileStatInfo info;
    return StatNative(path, &info);
}

bool IsDirectory(const char16_t* path) {
    FileStatInfo info;
    return StatNative(path, &info) && info.is_dir;
}

int64_t GetFileLastWriteTime(const char16_t* path) {
    FileStatInfo info;
    if (!StatNative(path, &info) || info.is_dir) return 0;
    return (info.mtime_sec + kEpochDelta1601) * 10000000LL + info.mtime_nsec / 100;
}

int64_t GetFileTimeSeconds(const char16_t* path) {
    FileStatInfo info;
    if (!StatNative(path, &info)) return -1;
    return info.mtime_sec + kEpochDelta1601;
}

bool ForceDirectories(const char16_t* path) {
    size_t n = Len(path);
    if (n == 0) return false;
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && path[i] != kPathSeparator) continue;
        std::u16string_view prefix(path, i);
        if (prefix.empty() || prefix.back() == kPathSeparator) continue;
        std::string native = U16ToUtf8(prefix);
        FileStatInfo info;
        if (Fio().StatPath(native, &info) == 0) {
            if (!info.is_dir) return false;
            continue;
        }
        // Directory creation has no counterpart in FileIo; it changes no
        // file content, so it goes to the system directly.
        if (mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

int ListFolderFiles(tnstrW_vec& list, const char16_t* folder, const char16_t* ext) {
    std::string native = PathToNative(folder);
    if (native.empty()) return list.Count();
    DIR* dir = opendir(native.c_str());
    if (!dir) return list.Count();
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FileStatInfo info;
        std::string full = native + (native.back() == '/' ? "" : "/") + name;
        if (Fio().StatPath(full, &info) != 0 || info.is_dir) continue;
        names.push_back(std::move(name));
    }
    closedir(dir);
    // Directory order is arbitrary on POSIX; callers show and process the
    // names in this order, so make it stable.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        __tnstrW wide = PathFromNative(name.c_str());
        if (ext) {
            const char16_t* e = GetFileExtPtr(wide.c_str());
            if (!e || CompareNoCaseW(e, ext) != 0) continue;
        }
        list.Add(wide.c_str());
    }
    return list.Count();
}

int SplitFileNames(const char16_t* text, tnstrW_vec& list, bool bar_separated, int name_offset) {
    list.Clear();
    if (!text) return 0;
    // Work on a NUL-separated copy that ends with two NULs.
    std::u16string work;
    if (bar_separated) {
        work.assign(text);
        for (size_t i = 0; i < work.size(); ++i) {
            if (work[i] == u'|') {
                work[i] = 0;
                ++i;  // the character after a replaced '|' is not examined
            }
        }
    } else {
        const char16_t* p = text;
        while (*p) p += SafeStrLen(p) + 1;
        work.assign(text, p - text);
    }
    work.push_back(0);
    work.push_back(0);
    size_t first_len = SafeStrLen(work.c_str());
    if (name_offset < 0) name_offset = work[first_len + 1] ? static_cast<int>(first_len + 1) : 0;
    if (name_offset < 1 || static_cast<size_t>(name_offset) > first_len + 1 ||
        IsPathSeparator(work[name_offset - 1])) {
        if (first_len) list.Add(Make(work.c_str(), first_len).c_str());
        return list.Count();
    }
    std::u16string folder(work.c_str(), first_len);
    for (size_t pos = name_offset; pos < work.size() && work[pos]; pos += SafeStrLen(work.c_str() + pos) + 1) {
        const char16_t* name = work.c_str() + pos;
        if (HasFolderPart(name)) {
            list.Add(name);
        } else {
            list.Add(CombinePath(folder.c_str(), name).c_str());
        }
    }
    return list.Count();
}
