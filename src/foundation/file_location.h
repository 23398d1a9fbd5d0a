// File location helpers: paths named in settings and entries may be full,
// relative to the program folder, or bare names looked for in up to three
// folders. These functions make such names full, shorten them again for
// storage, and search a name through the folders.
//
// "Full" means the lexical full form of NormalizeFullPath (path_utils.h):
// against the current folder, "." and ".." resolved, no file system access.
// The program folder is ProgramFolder() (folders.h). Comparisons are
// case-sensitive, as POSIX paths are.
//
// Threads: no state of their own; safe from any thread (the current folder
// is process-wide, so callers that change it must not race these).
#pragma once

#include "foundation/strings.h"

// With a folder part in `name`: the full path of name. Otherwise base + '/'
// + name (just base for a null name), made full. False for an empty base
// without a usable name, or when the full form cannot be had.
bool FullPathOf(__tnstrW& out, const char16_t* base, const char16_t* name);
// folder (or "") with `name` appended after a '/'; a rooted name replaces it.
bool CombineFullPath(__tnstrW& out, const char16_t* folder, const char16_t* name);
// A file directly in the program folder becomes its bare name; other paths stay.
void MakeRelativePath(__tnstrW& path);
// A full path stays; anything else gets the program folder in front.
void MakeFullPath(const char16_t* name, __tnstrW& out);
// Looks for `name` in one folder (relative folders are taken below `base`).
bool FindInFolder(__tnstrW& out, const char16_t* folder, const char16_t* name, const char16_t* base);
// out = path relative to the folder; true when the path lies below it (or,
// with keep_drive, whenever the answer is not empty and differs from path).
bool RelativeToFolder(__tnstrW& out, const char16_t* folder, const char16_t* path, const char16_t* base,
                      bool keep_drive);
// Finds a file in folder 1, then folder 2 and folder 3 (those two relative to
// folder 1 when not full), then the program folder when asked.
bool FindFileInFolders(__tnstrW& out, const char16_t* name, const char16_t* folder1, const char16_t* folder2,
                       const char16_t* folder3, bool use_program_folder);
// The inverse for storing: the path relative to folder 2, 1 or 3.
bool FindFileInFoldersEx(__tnstrW& out, const char16_t* path, const char16_t* folder1, const char16_t* folder2,
                         const char16_t* folder3, bool keep_drive);
