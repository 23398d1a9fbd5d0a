// Where the files that entries link to are looked for, and which names of
// embedded files are taken.
//
// A stored link name is outside input (it comes from a dictionary file), so
// the look-up reaches only what it is meant to:
//   - '\' reads as '/' (names written on other systems);
//   - a drive-letter path ("C:/docs/a.txt") is not full here: only its
//     file-name part is looked for;
//   - a full path ('/' first) is taken as it stands when it exists, else
//     its file-name part is looked for;
//   - a relative name (which may hold sub-folders) is looked for in the
//     folders below, in order, and never outside them: a name whose ".."
//     climbs out of a folder is looked for there by its file-name part
//     only; a relative folder counts from the dictionary's folder, and
//     nothing is ever looked up against the current folder.
// The folders: the dictionary file's folder, the dictionary's link folder,
// the global link folder and, with kLinkInBaseFolder, the program folder.
//
// Threads: any thread; the global link folder is guarded by its own lock.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/strings.h"

// FindLinkedFileIn flags.
inline constexpr uint32_t kLinkInBaseFolder = 0x1;

// True with the found path in `out`. When not found, `out` holds the last
// candidate (the name's file-name part in the last folder tried), or the
// bare file-name part when no folder could be tried; false for an empty or
// unusable name (out empty).
bool FindLinkedFileIn(const char16_t* name, const char16_t* dictionary_file, const char16_t* link_folder,
                      uint32_t flags, __tnstrW& out);
// The same with `extra_folder` in place of the global link folder (null or
// empty: none).
bool FindLinkedFileAmong(const char16_t* name, const char16_t* dictionary_file, const char16_t* link_folder,
                         const char16_t* extra_folder, uint32_t flags, __tnstrW& out);

// The shortest name a link to the file at full path `path` can be stored
// under: the path relative to the first of the folders above (without the
// program folder) that holds it and from which FindLinkedFileAmong finds
// this very file again. False (relative empty) when the path lies in none
// of them, or another file of the same name would be found first.
bool ShortLinkName(const char16_t* path, const char16_t* dictionary_file, const char16_t* link_folder,
                   const char16_t* extra_folder, __tnstrW& relative);

// The global link folder (the setting Common\FileLinkPath); empty at first.
void SetGlobalLinkFolder(const char16_t* folder);
__tnstrW GlobalLinkFolder();

// Opens `native` (UTF-8 path) with the file seam's `open_flags` and `mode`
// and writes all the bytes; 0 when done, else the error number (EEXIST when
// an exclusive open met a file). A file it made exclusively and could not
// fill is removed again.
int WriteFileBytes(const std::string& native, const uint8_t* bytes, size_t count, unsigned open_flags, unsigned mode);

// The name an embedded file is kept and copied under: the file-name part
// of `stored` ('\' and '/' both separate); empty when that is "", "." or
// "..", so that no copy can land outside its folder.
std::u16string BareEmbeddedName(const char16_t* stored);
