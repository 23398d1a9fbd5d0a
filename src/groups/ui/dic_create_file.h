// Making a new, empty native dictionary file without ever leaving half of
// one: the file is built under a scratch name in the target's folder,
// flushed, and renamed over the target only when whole (FileReplacement's
// rules). On any failure nothing new remains and a file that was there is
// untouched.
//
// The rename happens while the old file is held with an exclusive lock, so
// a target that is open anywhere (in this program or another) is refused
// with 17; the old file's "-journal", the record of a change a crashed
// writer left, is deleted while the new file is locked, so that it can
// never be rolled into the new one.
//
// Threads: any thread; nothing here is shared.
#pragma once

#include <cstdint>

// 0, or the engine's error number. Type flags and language processor as
// QarnBase::Create takes them (-1: the default processor).
int CreateDictionaryFileWhole(const char16_t* path, const char16_t* title, uint8_t type_flags, int32_t lang_id);
