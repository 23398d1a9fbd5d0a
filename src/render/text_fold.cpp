/*
 * Folds text one unit to one unit, so the result is as long as the source and can be written over
 * it.
 */
#include "render/text_fold.h"

#include <algorithm>

#include "foundation/strings.h"

namespace {

char16_t Fold(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5D) return char16_t(c - 0xFF01 + 0x21);
    if (c == 0x2019) return u'\'';
    if (c == 0x201D) return u'"';
    return c;
}

}  // namespace

void FullWidthToAscii(const char16_t* src, char16_t* dst) {
    if (!dst) return;
    if (!src) {
        *dst = 0;
        return;
    }
    for (;; ++src, ++dst) {
        *dst = Fold(*src);
        // NUL folds to itself, so this test still sees the end when src and dst are the same
        // buffer.
        if (!*src) return;
    }
}

char16_t* ToHalfWidthCopy(const char16_t* src, int n) {
    const int length = src ? int(SafeStrLen(src)) : 0;
    const int room = std::max(n, length);
    char16_t* out = new char16_t[size_t(room) + 1];
    FullWidthToAscii(src ? src : u"", out);
    return out;
}
