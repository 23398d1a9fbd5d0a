/*
 * Turns stored paths into full ones and back by joining, normalizing and testing for existence.
 * Both searches by name begin with TakeFullName, which settles the matter or reduces the name, and
 * reach the folder through SearchFolder. FindFileInFolders runs FindInFolder over its folders in
 * order, as FindFileInFoldersEx does with RelativeToFolder, and the first success ends the walk.
 * An attempt that fails can still have overwritten `out`.
 */
#include "foundation/file_location.h"

#include "foundation/folders.h"
#include "foundation/path_utils.h"

namespace {

bool Empty(const char16_t* s) { return !s || !s[0]; }

bool EndsInSeparator(const char16_t* s) {
    size_t n = s ? SafeStrLen(s) : 0;
    return n > 0 && IsPathSeparator(s[n - 1]);
}

bool SameText(const char16_t* a, const char16_t* b) {
    // Null counts as empty text, because a string_view must not be built from a null pointer.
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// The folder to search: `folder` when full, else below `base`.
bool SearchFolder(const char16_t* folder, const char16_t* base, __tnstrW& out) {
    if (IsFullPath(folder)) {
        out = __tnstrW(folder);
        return true;
    }
    if (Empty(base)) return false;
    out = AddPathSeparator(base);
    out.tnstrAppend(folder ? folder : u"");
    return true;
}

// The first steps of both searches for a full name: one that ends in a
// separator names a folder; an existing file is the answer as it is;
// otherwise only its file name is looked for. Answers true when `out`
// already holds the answer.
bool TakeFullName(const char16_t*& name, bool& names_folder, __tnstrW& out) {
    // Set ahead of every return, since callers pass the flag uninitialised.
    names_folder = false;
    if (!IsFullPath(name)) return false;
    if (EndsInSeparator(name)) {
        names_folder = true;
    } else if (FileExists(name)) {
        out = __tnstrW(name);
        return true;
    } else {
        // Changes the caller's pointer: when "/a/b.txt" is missing, the folders are then searched
        // for "b.txt".
        name = GetFileNamePtr(name);
    }
    return false;
}

}  // namespace

bool FullPathOf(__tnstrW& out, const char16_t* base, const char16_t* name) {
    if (HasFolderPart(name)) return NormalizeFullPath(name, out);
    if (Empty(base)) return false;
    __tnstrW joined(base);
    // A null name leaves base alone, while an empty one still goes through the separator step.
    if (name) {
        AppendBackslash(joined);
        joined.tnstrAppend(name);
    }
    return NormalizeFullPath(joined.c_str(), out);
}

bool CombineFullPath(__tnstrW& out, const char16_t* folder, const char16_t* name) {
    __tnstrW joined;
    if (IsRootedPath(name)) {
        joined = __tnstrW(name);
    } else {
        joined = __tnstrW(folder ? folder : u"");
        if (!Empty(name)) {
            AppendBackslash(joined);
            joined.tnstrAppend(name);
        }
    }
    return NormalizeFullPath(joined.c_str(), out);
}

void MakeRelativePath(__tnstrW& path) {
    const __tnstrW& program = ProgramFolder();
    std::u16string_view text = path.view();
    if (program.IsEmpty() || !text.starts_with(program.view())) return;
    __tnstrW rest(text.substr(program.Length()));
    // With program folder "/app/", "/app/x.ini" is cut to "x.ini", but "/app/sub/x.ini" stays
    // because "sub/x.ini" still has a folder part. The folder itself stays too, as nothing would
    // be left.
    if (!rest.IsEmpty() && !HasFolderPart(rest.c_str())) path = std::move(rest);
}

void MakeFullPath(const char16_t* name, __tnstrW& out) {
    if (IsFullPath(name)) {
        out = __tnstrW(name);
        return;
    }
    out = ProgramFolder();
    // No separator is added, so the join relies on ProgramFolder ending in one.
    out.tnstrAppend(name ? name : u"");
}

bool FindInFolder(__tnstrW& out, const char16_t* folder, const char16_t* name, const char16_t* base) {
    if (Empty(name)) return false;
    bool names_folder;
    if (TakeFullName(name, names_folder, out)) return true;
    __tnstrW search;
    if (!SearchFolder(folder, base, search)) return false;
    if (names_folder) {
        // name ends in a separator here, so the folder needs one as well before the two can match.
        __tnstrW with_sep = AddPathSeparator(search.c_str());
        if (!PathEquals(with_sep.c_str(), name)) return false;
        out = __tnstrW(name);
        return true;
    }
    __tnstrW found;
    if (!CombineFullPath(found, search.c_str(), name)) return false;
    // A join equal to name gained nothing from the folder and does not count as found.
    if (SameText(found.c_str(), name) || !FileExists(found.c_str())) return false;
    out = std::move(found);
    return true;
}

bool RelativeToFolder(__tnstrW& out, const char16_t* folder, const char16_t* path, const char16_t* base,
                      bool keep_drive) {
    __tnstrW search;
    if (!SearchFolder(folder, base, search)) return false;
    out = RelativePath(path, search.c_str(), keep_drive);
    return !out.IsEmpty() && !SameText(out.c_str(), path);
}

bool FindFileInFolders(__tnstrW& out, const char16_t* name, const char16_t* folder1, const char16_t* folder2,
                       const char16_t* folder3, bool use_program_folder) {
    if (Empty(name)) return false;
    bool names_folder;
    if (TakeFullName(name, names_folder, out)) return true;
    // Tested again because TakeFullName may have moved name on to its last part.
    if (Empty(name)) return false;
    if (folder1 && FindInFolder(out, folder1, name, nullptr)) return true;
    if (folder2 && FindInFolder(out, folder2, name, folder1)) return true;
    if (folder3 && FindInFolder(out, folder3, name, folder1)) return true;
    if (!use_program_folder) return false;
    if (FindInFolder(out, ProgramFolder().c_str(), name, nullptr)) return true;
    return !names_folder && FileExists(name);
}

bool FindFileInFoldersEx(__tnstrW& out, const char16_t* path, const char16_t* folder1, const char16_t* folder2,
                         const char16_t* folder3, bool keep_drive) {
    if (Empty(path)) return false;
    for (bool keep : {keep_drive, true}) {
        if (folder2 && RelativeToFolder(out, folder2, path, folder1, keep)) return true;
        if (folder1 && RelativeToFolder(out, folder1, path, nullptr, keep)) return true;
        if (folder3 && RelativeToFolder(out, folder3, path, folder1, keep)) return true;
        // With keep_drive false, the folders are tried without the drive first and then once more
        // with it kept; with true, a second pass would only repeat the first.
        if (keep_drive) break;
    }
    return false;
}
