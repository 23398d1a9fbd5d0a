// What a file is, as a dictionary: GetDicFileTypeEx decides by extension,
// by a native header, and by the first lines of a text file; NewTextFormat
// makes the text-format object of a mirrored text type.
//
// A file whose header carries the native marks (version 6, type mark 0x20;
// for a file cut before them, the engine's banner) is type 0 even when the
// rest of its header is damaged, so that opening it reports the damage; so
// is a file with an unfinished change in its journal beside it. A type the
// engine does not support is -1 (with the second result 0).
//
// Type codes are the converter's format codes (format_dictionary.h) plus 2
// (word list with parts of speech), 3 (level list), 7 (EPWING catalog), 26
// (dictionary configuration file), -1 not recognised and -2 not readable
// as a text file. Dictionaries of the older generations (18, 19) need their
// access libraries: a file whose header has this layout but an older
// version is 18 or 19 when a program enabled them (dll_dictionary.h) and
// one of them opens it, else -1, never a text.
//
// Threads: safe from any thread; nothing is changed on disk.
#pragma once

#include "conversion/format_dictionary.h"

inline constexpr int kTypeWordList = 2;
inline constexpr int kTypeLevelList = 3;
inline constexpr int kTypeEpwing = 7;
inline constexpr int kTypeConfig = 26;
inline constexpr int kTypeUnknown = -1;
inline constexpr int kTypeUnreadable = -2;

// `second` (may be null) becomes 0 when the file is a native dictionary of
// a type the engine does not support (the answer is then -1), else -1.
int GetDicFileTypeEx(const char16_t* path, int* second);
int GetDicFileType(const char16_t* path);
bool IsMirroredTextType(const char16_t* path);
// With a path the file's tested type wins unless it is 1 and `type` is
// nonzero. 4 CSVFile, 5 ExtQarnText (option bit 0), 20 TSVFile, 25
// ExtQarnText2; others null.
Dictionary* NewTextFormat(const char16_t* path, int type);
