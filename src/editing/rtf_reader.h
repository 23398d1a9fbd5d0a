// ReadRtf: reads RTF into an RtfDocument. What the document can hold is
// read as such: paragraphs (\par), line breaks and tabs, bold, italic,
// underline, strike-out, text and background colours from the colour
// table, \uN characters and \'hh bytes (in the file's \ansicpg code page,
// CP932 when it names none). Everything else is left out and marks the
// result "beyond the subset" - the caller then knows that writing the
// document back would lose formatting. docs/rtf-subset.md has the lists.
//
// Bad input never crashes or hangs the reader: groups nest at most 512
// deep (deeper content is skipped), \bin data is skipped by its length,
// numbers are clamped, and text outside the outermost group is ignored.
//
// Threads: no shared state.
#pragma once

#include <string>
#include <string_view>

#include "editing/rtf_document.h"

struct RtfReadResult {
    // False when the bytes do not begin with "{\rtf".
    bool ok = false;
    RtfDocument document;
    // Set when the file held more than the document keeps; `first_beyond`
    // names the first such control word (or "{" for groups nested too deep).
    bool beyond_subset = false;
    std::string first_beyond;
};

RtfReadResult ReadRtf(std::string_view bytes);
