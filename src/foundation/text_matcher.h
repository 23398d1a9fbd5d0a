// TTextMatcher: one text search applied to one line at a time, as the edit
// helpers' find command runs it line by line. The word list's search record
// implements it (plain text, case folding, regular expressions); tests use a
// plain substring matcher.
//
// Threads: a matcher keeps no state between calls that callers rely on; one
// thread at a time.
#pragma once

#include <string_view>

class TTextMatcher {
public:
    virtual ~TTextMatcher() = default;
    // Searches `line` from unit `start` on. On a match answers true with
    // the match's offset from `start` and its length in units (0 meaning
    // the pattern's length, PatternLength()).
    virtual bool Match(std::u16string_view line, int start, int* offset, int* length) = 0;
    // The search text's length in units.
    virtual int PatternLength() const = 0;
};
