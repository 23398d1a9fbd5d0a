// Text rules of the Popup Search Window's reading aids and pop-up search:
// the word count of a reading-speed measurement, the search form of a text
// (full-width ASCII made plain), the "file|L,C" source context, and the
// joining of a word hyphenated across two lines.
//
// Threads: any; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Words of the lines for a reading-speed measurement. Header lines at the
// top ("Title: x": ASCII letters or hyphens, then ':') are not counted; the
// first other line (an empty one too) ends the header. A word is a run of
// characters above the space holding at least one ASCII letter or digit.
int CountTextWords(const std::vector<std::u16string>& lines);

// Words per minute of `words` read in `elapsed_ms` (0 for no time).
int WordsPerMinute(int words, long long elapsed_ms);

// U+FF01-U+FF5D become ASCII, U+2019 "'" and U+201D '"'.
std::u16string ToSearchText(std::u16string_view text);

// "file|L,C" for a paragraph and offset; empty without a file.
std::u16string SourceContext(std::u16string_view file, int paragraph, int offset);

// When `line` (trailing blanks aside) ends in a '-' that is neither its
// first character nor after a space, the line without the hyphen and the
// next line without its leading blanks; else empty.
bool JoinHyphenated(std::u16string_view line, std::u16string_view next, std::u16string& joined);
