// TDicConverter: the three copies between a text dictionary and a native
// dictionary on which mirrored text dictionaries rest: fill a native file
// from the text (the file is not open elsewhere), fill an open native
// dictionary from the text, and write an open native dictionary back into
// the text file (keeping the text file's code page and byte-order mark).
//
// Each copy skips entries with an empty headword. A failed open, write, or
// read (one with an error number, as opposed to the end of the input)
// answers false. A native dictionary keeps what was copied into it before
// the failure; the text file is replaced only by a complete copy (written
// beside it, then renamed over it with FileReplacement's rules), so a
// failed write-back leaves it whole.
//
// Ownership: the two format objects exist only during a copy.
// Threads: one copy at a time per object.
#pragma once

#include <cstdint>

class NativeDicFile;

class TDicConverter {
public:
    bool TextToFile(const char16_t* text_path, const char16_t* dic_path, uint32_t lang_id, int type);
    bool TextToDic(const char16_t* text_path, NativeDicFile* dic, int type);
    bool DicToText(NativeDicFile* dic, const char16_t* text_path, int type);
    // The engine's error number of the text file's replacement when the
    // last DicToText failed there (9 a file or folder it may not write, 23
    // a read-only file system...), else 0.
    int write_error() const { return write_error_; }
    // The text type of a file (GetDicFileType), 0 for one that is no text
    // format of the converter.
    static int TextType(const char16_t* path);

private:
    int write_error_ = 0;
};
