/*
 * Turns the link name stored in an entry into the path of a file, and a full path back into the
 * shortest name that can be stored for it. Both directions build the same ordered folder list with
 * SearchFolders, and ShortLinkName checks its result by running the forward look-up on it. Paths
 * are normalized before they are compared, so a name is accepted below a folder by a plain prefix
 * test. The global link folder is the one piece of shared state. Separate from this,
 * WriteFileBytes writes a whole buffer to a file and reports an error number.
 */
#include "dictionary/linked_file_path.h"

#include <array>
#include <cerrno>
#include <mutex>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"

namespace {

std::mutex g_folder_lock;
__tnstrW* GlobalFolderText() {
    // Allocated once and never deleted, so no destructor runs at exit while another thread still
    // reads it. Callers hold g_folder_lock while they use the reference.
    static auto* text = new __tnstrW;  // read by searches until the very end
    return text;
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string FileNamePart(const std::u16string& path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Joined to a folder, these names would give a folder and not a file inside it.
bool Usable(const std::u16string& bare) { return !bare.empty() && bare != u"." && bare != u".."; }

std::u16string Normalized(const std::u16string& full) {
    __tnstrW out;
    if (!NormalizeFullPath(__tnstrW(std::u16string_view(full)).c_str(), out)) return {};
    return out.ToWideString();
}

// The folder as a full path without a trailing '/', relative ones below
// `base` (itself full or empty); empty when it cannot be had.
std::u16string FullFolder(const char16_t* folder, const std::u16string& base) {
    if (!folder || !*folder) return {};
    std::u16string f(folder);
    for (char16_t& c : f)
        if (c == u'\\') c = u'/';
    if (f[0] != u'/') {
        // Without a base a relative folder is dropped, since it could only be resolved against the
        // current folder.
        if (base.empty()) return {};
        f = base + u"/" + f;
    }
    // Trailing slashes are cut afterwards, but a lone "/" stays; that is why callers treat "/"
    // apart when they add the separator back.
    f = Normalized(f);
    while (f.size() > 1 && f.back() == u'/') f.pop_back();
    return f;
}

// The folders a relative name is looked for in, in order: the dictionary
// file's folder, its link folder (relative: below the former) and the extra
// folder; an entry is empty when it cannot be had.
std::array<std::u16string, 3> SearchFolders(const char16_t* dictionary_file, const char16_t* link_folder,
                                            const char16_t* extra_folder) {
    std::u16string dictionary_folder;
    if (dictionary_file && dictionary_file[0] == u'/') {
        std::u16string d(dictionary_file);
        // Keeps the slash, so "/d/x.dic" gives "/d/" and "/x.dic" gives "/" rather than an empty
        // text, which would count as no folder.
        d.resize(d.rfind(u'/') + 1);
        dictionary_folder = FullFolder(d.c_str(), {});
    }
    return {dictionary_folder, FullFolder(link_folder, dictionary_folder), FullFolder(extra_folder, dictionary_folder)};
}

}  // namespace

bool FindLinkedFileIn(const char16_t* stored, const char16_t* dictionary_file, const char16_t* link_folder,
                      uint32_t flags, __tnstrW& out) {
    // Held in a local so that the pointer from c_str() stays valid for the whole look-up.
    const __tnstrW global = GlobalLinkFolder();
    return FindLinkedFileAmong(stored, dictionary_file, link_folder, global.c_str(), flags, out);
}

bool FindLinkedFileAmong(const char16_t* stored, const char16_t* dictionary_file, const char16_t* link_folder,
                         const char16_t* extra_folder, uint32_t flags, __tnstrW& out) {
    out.Clear();
    if (!stored || !*stored) return false;
    std::u16string name(stored);
    for (char16_t& c : name)
        if (c == u'\\') c = u'/';
    if (name.size() >= 2 && IsLetter(name[0]) && name[1] == u':') name = FileNamePart(name.substr(2));
    if (!name.empty() && name[0] == u'/') {
        if (FileExists(name.c_str())) {
            out = __tnstrW(std::u16string_view(name));
            return true;
        }
        name = FileNamePart(name);
    }
    const std::u16string bare = FileNamePart(name);
    // Also stops names such as "sub/..", whose last part is no file name; out is still empty here.
    if (!Usable(bare)) return false;

    const std::array<std::u16string, 3> near = SearchFolders(dictionary_file, link_folder, extra_folder);
    const std::u16string folders[] = {
        near[0],
        near[1],
        near[2],
        (flags & kLinkInBaseFolder) ? FullFolder(ProgramFolder().c_str(), {}) : std::u16string(),
    };
    std::u16string last = bare;
    for (const std::u16string& folder : folders) {
        if (folder.empty()) continue;
        // The closing slash makes the prefix test match whole folder names: "/d/dic2/a" does not
        // lie in "/d/dic/".
        const std::u16string root = folder == u"/" ? folder : folder + u"/";
        std::u16string candidate = Normalized(root + name);
        // With root "/d/dic/", the name "../x.txt" normalizes to "/d/x.txt", fails the prefix test
        // and becomes "/d/dic/x.txt". A path that cannot be normalized comes back empty and takes
        // the same way.
        if (candidate.size() <= root.size() || candidate.compare(0, root.size(), root) != 0) candidate = root + bare;
        last = root + bare;
        if (FileExists(candidate.c_str())) {
            out = __tnstrW(std::u16string_view(candidate));
            return true;
        }
    }
    out = __tnstrW(std::u16string_view(last));
    return false;
}

bool ShortLinkName(const char16_t* path, const char16_t* dictionary_file, const char16_t* link_folder,
                   const char16_t* extra_folder, __tnstrW& relative) {
    relative.Clear();
    if (!path || path[0] != u'/') return false;
    const std::u16string full = Normalized(path);
    if (full.empty()) return false;
    const std::array<std::u16string, 3> folders = SearchFolders(dictionary_file, link_folder, extra_folder);
    std::u16string best;
    for (const std::u16string& folder : folders) {
        if (folder.empty()) continue;
        const std::u16string root = folder == u"/" ? folder : folder + u"/";
        if (full.size() <= root.size() || full.compare(0, root.size(), root) != 0) continue;
        const std::u16string name = full.substr(root.size());
        // On equal length the earlier folder wins. For "/d/p/img/a.png" with the folders "/d/p"
        // and "/d/p/img", "img/a.png" is taken first and "a.png" then replaces it, provided that
        // there is no "/d/p/a.png" to be found before it.
        if (!best.empty() && best.size() <= name.size()) continue;
        // Stored names are looked up again through the folders in order: the
        // name counts only when it leads back to this file.
        __tnstrW found;
        // The look-up succeeds only for an existing file, so a path to a missing file gets no
        // short name. Flags of 0 leave the program folder out.
        if (FindLinkedFileAmong(__tnstrW(std::u16string_view(name)).c_str(), dictionary_file, link_folder,
                                extra_folder, 0, found) &&
            found.ToWideString() == full)
            best = name;
    }
    if (best.empty()) return false;
    relative = __tnstrW(std::u16string_view(best));
    return true;
}

void SetGlobalLinkFolder(const char16_t* folder) {
    std::lock_guard<std::mutex> hold(g_folder_lock);
    *GlobalFolderText() = folder ? folder : u"";
}

__tnstrW GlobalLinkFolder() {
    std::lock_guard<std::mutex> hold(g_folder_lock);
    return *GlobalFolderText();
}

std::u16string BareEmbeddedName(const char16_t* stored) {
    if (!stored) return {};
    std::u16string name(stored);
    size_t cut = name.find_last_of(u"/\\");
    if (cut != std::u16string::npos) name = name.substr(cut + 1);
    return Usable(name) ? name : std::u16string();
}

int WriteFileBytes(const std::string& native, const uint8_t* bytes, size_t count, unsigned open_flags, unsigned mode) {
    int fd = Fio().Open(native, open_flags, mode);
    // 0 means success to the caller, so a failure that left errno at 0 is reported as EIO.
    if (fd < 0) return errno ? errno : EIO;
    size_t done = 0;
    int error = 0;
    while (done < count) {
        ssize_t n = Fio().Write(fd, bytes + done, count - done);
        // A short write continues with the remaining bytes, but a write of nothing ends as an
        // error, because repeating it might never finish.
        if (n <= 0) {
            error = n < 0 && errno ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing can bring up a late write error; an error found earlier is kept in preference to it.
    if (Fio().Close(fd) != 0 && !error) error = errno ? errno : EIO;
    // After an exclusive open the file is certain to be new. With other flags it may have existed
    // before the call, so it is left in place.
    if (error && (open_flags & kFioExclusive)) Fio().Remove(native);
    return error;
}
