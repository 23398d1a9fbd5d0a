// The converter's side of the main window's dictionary commands, kept in a
// file of its own because the converter's format objects and the engine's
// dictionary object cannot be declared in one translation unit.
//
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <string>

class Dictionary;

// A converter dictionary of the native format, closed and deleted when let go.
struct FormatDicCloser {
    void operator()(Dictionary* dictionary) const;
};
using FormatDicPtr = std::unique_ptr<Dictionary, FormatDicCloser>;

// Open modes passed through to the converter dictionary.
inline constexpr int kReverseSourceMode = 17;
inline constexpr int kReverseDestinationMode = 3;

// What a dropped file is: 26 a dictionary configuration file, 6 a text
// dictionary (any of the converter's text formats: CSV, TSV, XML, the
// one-line and the older text forms), 0 a native dictionary, anything else
// not importable.
inline constexpr int kDroppedTextDictionary = 6;
int DroppedFileKind(const char16_t* path);
// Converts a text dictionary (read in the format its contents show) into a
// new native one; false when it fails.
bool ConvertTextDictionary(const char16_t* source, const char16_t* target);
// Null with the error in `error` when the open fails.
FormatDicPtr OpenNativeFormatDic(const char16_t* path, int mode, int* error);
// The structure and block checks; true when both found the file sound;
// `findings` gets what they printed.
bool RunDictionaryChecks(const char16_t* path, std::string* findings);
