// Time formatting: 64-bit Unix times as text, with a strftime-like format
// that users may shape themselves (label dates, history columns), and as the
// fixed digit stamps of the history and bookmark files, which can be read
// back.
//
// Format language of FormatTimeA: '%' followed by optional modifiers and a
// letter. '#' drops the padding of numeric conversions and selects the long
// forms of %c and %x; '+' followed by any character makes that character the
// pad (default '0'). Letters: a A b h B c C d D x X g H I j m M p S U W w y Y
// Z z %; any other letter gives two pad characters. Names and the date and
// time formats come from the time locale (the user's, see
// SetTimeFormatLocale); text is UTF-8.
//
// Threads: safe from any thread, except SetTimeFormatLocale, which belongs
// to start-up (or a test) before other threads format times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "foundation/strings.h"

// The local time `*time` (null: now) formatted; at most 79 characters.
__tnstrW FormatTime(const char16_t* format, const int64_t* time = nullptr);
// Formats into buffer (always NUL-terminated when size > 0). Answers the
// byte count when the whole format fitted, 0 when the output was cut.
int FormatTimeA(char* buffer, size_t size, const char* format, const struct tm* time);
// UTC "YYYYMMDDhhmmss" ("0" for the time 0).
__tnstrW FormatTimeStamp14(int64_t time);
// UTC "YYYYMMDDhhmm" ("0" for the time 0).
__tnstrW FormatTimeStamp(int64_t time);
// Reads "YYYYMMDD[hhmm[ss]]" as UTC: 0 for fewer than 8 characters, -1 when
// the fields do not form a valid date and time.
int64_t ParseTimeStamp(const char16_t* text);
// Chooses the locale of names and date formats; null or "" is the user's
// locale from the environment. A locale that is missing or not UTF-8 falls
// back to "C.UTF-8".
void SetTimeFormatLocale(const char* name);
