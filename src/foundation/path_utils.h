// Free functions on UTF-16 path texts and small file queries: the parts of a
// path, separators, joining and resolving relative paths, comparing paths,
// creating folder chains, listing a folder, file times and existence, and the
// splitting of a file dialog's multiple selection.
//
// Path rules of this system: '/' is the one separator (a '\' is an ordinary
// character of a file name), a full path starts with '/', comparisons are
// case-sensitive and no length limit applies. There are no drive letters, so
// the drive helpers leave paths as they are.
//
// Functions that answer a pointer point into the caller's text; functions
// that answer a __tnstrW make a new string. No function keeps state, so all
// are safe from any thread. File queries go through Fio().
#pragma once

#include <cstdint>
#include <string>

#include "foundation/string_list.h"
#include "foundation/strings.h"

inline constexpr char16_t kPathSeparator = u'/';

// --- Parts of a path -------------------------------------------------------

// After the last separator; the path itself without one; null for null.
const char16_t* GetFileNamePtr(const char16_t* path);
// After the last '.' of the file name; null when the file name has none.
const char16_t* GetFileExtPtr(const char16_t* path);
// True when the path has a folder part (a separator).
bool HasFolderPart(const char16_t* path);
// The path up to its file name, with the trailing separator.
__tnstrW GetFolderPart(const char16_t* path);
// The path after its root. POSIX paths have no root prefix before the first
// '/', so this is the path itself (null for null).
const char16_t* SkipPathRoot(const char16_t* path);
bool IsPathSeparator(char16_t c);
// True when the path begins with a separator.
bool IsRootedPath(const char16_t* path);
// True for a path that begins with '/', and for a scheme prefix ("http:",
// letters followed by ':') on a text with a folder part.
bool IsFullPath(const char16_t* path);
// The file-name part left-aligned in 12 characters ("%-12s").
__tnstrW FormatFileName12(const char16_t* path);

// --- Separators and joining ------------------------------------------------

// 0 for an empty path or one that already ends in '/'; otherwise '/'.
char16_t PathSeparatorNeeded(const char16_t* path);
__tnstrW AddPathSeparator(const char16_t* path);
void AppendPathSeparator(__tnstrbufW& path);
// In place: appends '/' to a non-empty path that does not end in one.
void AppendBackslash(__tnstrW& path);
// folder + '/' + name when the folder is not empty and the name has no folder
// part; otherwise the name.
__tnstrW CombinePath(const char16_t* folder, const char16_t* name);
// When `folder_source` has a folder part: target = that folder part + the file
// name of `name_source`; otherwise the target stays.
void ReplaceFileName(__tnstrW& target, const char16_t* name_source, const char16_t* folder_source);
// In place: cuts after the '.' of the extension (or appends '.') and appends ext.
void SetFileExt(__tnstrW& path, const char16_t* ext);
// New string with the extension replaced; an empty one removes it with its '.'.
__tnstrW ChangeFileExt(const char16_t* path, const char16_t* ext);
void ToBackslashes(char16_t* text);
void ToSlashes(char16_t* text);

// --- Relative and full paths ----------------------------------------------

// No drives here: both answer the path unchanged.
__tnstrW StripSameDrive(const char16_t* path, const char16_t* base);
__tnstrW ApplyDrive(const char16_t* base, const char16_t* path);
// The part of `path` below `folder`, compared component by component. When
// the path is not below the folder: the whole path with keep_drive, else "".
__tnstrW RelativePath(const char16_t* path, const char16_t* folder, bool keep_drive);
// A full path stays; anything else is taken relative to `base`.
__tnstrW ResolvePath(const char16_t* base, const char16_t* path);
// The full form of a path: relative paths against the current folder, with
// "." and ".." resolved and repeated separators folded, without touching the
// file system. False when the current folder cannot be had or the text is
// empty.
bool NormalizeFullPath(const char16_t* path, __tnstrW& out);
// True when the full forms of both paths are the same text.
bool PathEquals(const char16_t* a, const char16_t* b);
bool PathListContains(const tnstrW_vec& list, const char16_t* path);
// Text comparison ignoring case (for names that are not paths).
bool SameTextNoCase(const char16_t* a, const char16_t* b);

// --- Files and folders -----------------------------------------------------

// True when the path names a file or a folder.
bool FileExists(const char16_t* path);
bool IsDirectory(const char16_t* path);
// The last-write time in 100-ns units since 1601-01-01 (a Windows file time,
// as stored files keep it); 0 when the file cannot be read.
int64_t GetFileLastWriteTime(const char16_t* path);
// Whole seconds since 1601-01-01 of the last write; -1 when not found.
int64_t GetFileTimeSeconds(const char16_t* path);
// Creates every missing folder of the path from the top down (mode 0777
// before the umask); false as soon as one cannot be created.
bool ForceDirectories(const char16_t* path);
// Appends the names of the folder's entries that are not folders (and, when
// `ext` is given, whose extension equals it ignoring case), sorted by name;
// answers the list's count.
int ListFolderFiles(tnstrW_vec& list, const char16_t* folder, const char16_t* ext);
// Turns a file dialog's selection into full paths (the list is cleared
// first). With `bar_separated` the names are separated by '|'; otherwise the
// text is NUL-separated and ends with two NULs. name_offset -1: found from
// the text.
int SplitFileNames(const char16_t* text, tnstrW_vec& list, bool bar_separated, int name_offset);

// --- Conversions for the system calls -------------------------------------

// The UTF-8 form that goes to the file system.
std::string PathToNative(const char16_t* path);
__tnstrW PathFromNative(const char* path);
