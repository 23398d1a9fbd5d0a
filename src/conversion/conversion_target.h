// ConversionTarget: the destination of one conversion of the application's
// dialogs, written into a scratch file beside the file it replaces
// (FileReplacement: ".<name>.<hex>.tmp", links followed, the old file's
// mode, owner and group) and put in its place by one rename when the
// conversion is done. A native destination that exists starts as a copy
// of it, since a conversion adds its entries to those there; a new native
// destination is created empty; a text destination is written anew.
//
// Until Commit the destination is untouched: a failed or abandoned
// conversion leaves an existing file byte for byte as it was and no new
// file, and Abandon (or the destructor) removes the scratch file and its
// journal. While the conversion runs the destination is held with an
// exclusive lock, so one that is open elsewhere is refused (17).
//
// Ownership: owns the scratch file until Commit; the format object opened
// on it belongs to the caller and is closed before Commit.
// Threads: one.
#pragma once

#include <string>

#include "conversion/file_replacement.h"

class Dictionary;

class ConversionTarget {
public:
    // Prepares the scratch file for `path` and opens `dic`, a format object
    // of `format`, on it for writing: a native dictionary in update mode
    // (made first when the destination is new and `create` is set; a
    // missing one is error 1 otherwise), any other format created. 0, or
    // the engine's error number (nothing is left behind then).
    int Open(Dictionary& dic, int format, const char16_t* path, bool create);
    // Puts the written file in the destination's place; 0, or the engine's
    // error number (the destination is then as it was).
    int Commit();
    void Abandon() { replacement_.Abandon(); }

    // The file being written (UTF-8), empty before Open.
    const std::string& scratch() const { return replacement_.write_path(); }

private:
    FileReplacement replacement_;
};

// Prepares `replacement` for `path` (UTF-16, held with an exclusive lock)
// and fills its scratch file (FillNativeScratch). 0, or the engine's error
// number (the scratch file is removed then; a device or a FIFO is 19).
int PrepareNativeScratch(FileReplacement& replacement, const char16_t* path, bool keep, uint32_t lang_id);
// Fills a prepared scratch file: a copy of the native dictionary it
// replaces when `keep` is set and there is one, else a new empty native
// dictionary (type flags 9; `lang_id`, or the default processor when 0).
// 0, or the engine's error number (the scratch file is removed then).
int FillNativeScratch(FileReplacement& replacement, bool keep, uint32_t lang_id);
