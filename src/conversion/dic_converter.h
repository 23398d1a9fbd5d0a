// TDicConverter: the three copies between a text dictionary and a native
// dictionary on which mirrored text dictionaries rest: fill a native file
// from the text (the file is not open elsewhere), fill an open native
// dictionary from the text, and write an open native dictionary back into
// the text file (keeping the text file's code page and byte-order mark).
//
// Each copy skips entries with an empty headword; a failed read of the text
// ends the copy as the end of the input would (the answer is true); a
// failed write or open answers false, and the dictionary stays as far as
// the copy had come. The text file is written beside the one it replaces
// and put in its place only when the dictionary was read to its end (a
// damaged one answers false and leaves the text as it was).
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
};
