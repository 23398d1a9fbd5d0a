// Folding of full-width text for searches: full-width ASCII (U+FF01 to
// U+FF5D) becomes ASCII (U+0021 to U+007D), U+2019 an apostrophe and
// U+201D a double quote; every other character stays.
// Threads: any.
#pragma once

// Copies the NUL-terminated `src` into `dst`, folding; they may be the same
// buffer. `dst` needs room for the source and its NUL.
void FullWidthToAscii(const char16_t* src, char16_t* dst);
// A new[] buffer with room for `n` characters and the NUL (-1, or anything
// below the source's length: the source's length), holding the folded
// source. The caller frees it with delete[]. A null source reads as empty.
char16_t* ToHalfWidthCopy(const char16_t* src, int n = -1);
