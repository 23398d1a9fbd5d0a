// Small queries about files and the system that the user interface and the
// wizards share: sound-file extensions, file sizes, system error texts, the
// language of message boxes, and random identifiers.
//
// Threads: every function may be called from any thread; the message
// language is set once at start-up.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

// True when the extension (taken from the path when null) is mp3, wav, wma,
// ogg or mid, in any case.
bool IsSoundFileExt(const char16_t* path, const char16_t* extension);

// Size of the file; -1 when it cannot be opened, 0 when its size cannot be
// read.
int64_t GetFileSize64(const char16_t* path);

// The system's text for an error code: below 12000 an errno value's text
// ("Permission denied"), from 12000 the texts of the HTTP client layer's
// codes. Empty when the code has none.
__tnstrW GetSystemErrorText(int code);

// Language of message boxes: a LANGID (primary language in the low 10
// bits), 0 for the system's choice.
inline constexpr uint16_t kLangJapanese = 0x0411;
inline constexpr uint16_t kLangEnglish = 0x0409;
// "Japanese" or "English", ignoring case; kept only when that locale is
// installed (English always is), else and for other names the language
// stays 0.
void SetMessageLanguage(const char* name);
uint16_t GetMessageLanguage();

// Copies `text` (in the ANSI code page, cut at `length` bytes) into
// `buffer`, fills the rest up to `length` with lower-case hexadecimal digits
// of fresh random bytes from the kernel, two a byte (one digit when one place
// is left), and ends it with a NUL at `length`. `buffer` holds length + 1
// bytes.
void FillRandomHex(const char16_t* text, char* buffer, int length);
