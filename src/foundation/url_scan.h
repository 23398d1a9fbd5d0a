// The one scanner of bare web addresses in plain text. The entry renderer's
// link finder, the rich edit's automatic links and the dialogs whose texts
// carry clickable addresses all call it, so an address ends at the same
// character everywhere.
//
// An address starts at "http:" or "https:" (the prefix need not stand at a
// word start) and runs over the address characters: '!', '#' to '+', '-' to
// ';', '=' and '?' to U+007F. It ends at the first other character: a space,
// the double quote, ',', '<', '>', a control character or anything above
// U+007F.
//
// No state; safe from any thread. Scans never read at or past `length`.
#pragma once

#include <cstddef>

bool IsUrlChar(char16_t c);

// Number of address characters from `start` on (0 when `start` >= length).
size_t UrlRunLength(const char16_t* text, size_t length, size_t start);

struct UrlSpan {
    size_t start = 0;
    size_t length = 0;
};

// The next bare address whose prefix starts at or after `from`; false when
// none is left. A found address covers its prefix and its run.
bool FindNextUrl(const char16_t* text, size_t length, size_t from, UrlSpan* out);
