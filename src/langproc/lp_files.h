// Atomic rewrite of a small text file of the language processors (the
// user's form list): the lines go to a temporary file beside the target,
// which is flushed to disk and renamed over the target, so that a failed
// write leaves the old file whole and no temporary file behind.
//
// Threads: safe from any thread for different targets.
#pragma once

#include <string>
#include <vector>

#include "foundation/strings.h"

// code: 0 UTF-16LE, 1201 UTF-16BE, 65001 UTF-8, else the ANSI code page.
// A UTF-16 file always starts with its byte-order mark; `bom` adds the
// UTF-8 one. Lines end with CR LF. Answers 0, or -1 when nothing was
// replaced.
int WriteTextFileAtomic(const __tnstrW& path, const std::vector<std::u16string>& lines, unsigned code, bool bom);
