// One character of a code page through iconv, for the tables that are built
// from it (the decoder's, and the code-page files the build writes).
#pragma once

#include <iconv.h>

#include <cstddef>

namespace yovu {

// The UTF-16 unit of the n bytes of one character on `cd` (to UTF-16LE), or
// 0 when they are not exactly one character of the page.
inline char16_t ConvertOneChar(iconv_t cd, const char* bytes, size_t n) {
    char16_t out[4];
    char* src = const_cast<char*>(bytes);
    char* dst = reinterpret_cast<char*>(out);
    size_t in_left = n, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &in_left, &dst, &out_left) == size_t(-1) || in_left != 0 || out_left != sizeof out - 2)
        return 0;
    return out[0];
}

}  // namespace yovu
