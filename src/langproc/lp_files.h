// Whole-file line reading and atomic text writing for the language
// processors' small data files (character tables, form lists).
//
// LpLineReader reads a file into memory at Open (bounded to kMaxFileBytes)
// and hands out its lines: raw byte lines, or text lines decoded by the
// byte-order mark (UTF-16LE/BE, UTF-8) or else by the default code (65001
// UTF-8, otherwise the ANSI code page). LF, CR LF and a lone CR end a line;
// text lines skip NUL and Ctrl-Z.
// WriteTextFileAtomic writes lines to a temporary file beside the target and
// renames it over the target, so the old file stays whole when writing fails.
//
// Threads: an object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/strings.h"

class LpLineReader {
public:
    static constexpr size_t kMaxFileBytes = 64u << 20;

    bool Open(const __tnstrW& path, unsigned default_code = 65001);
    bool ReadRawLine(std::string& line);
    bool ReadLine(std::u16string& line);

private:
    std::string bytes_;
    std::u16string text_;
    size_t pos_ = 0;
    size_t text_pos_ = 0;
    bool decoded_ = false;
    unsigned code_ = 65001;
};

// code: 0 UTF-16LE, 1201 UTF-16BE, 65001 UTF-8, else an ANSI code page.
// UTF-16 is always written with its byte-order mark; `bom` adds it to UTF-8.
// Lines end with CR LF. Answers 0, or an errno value.
int WriteTextFileAtomic(const __tnstrW& path, const std::vector<std::u16string>& lines, unsigned code, bool bom);
