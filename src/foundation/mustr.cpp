/*
 * Wraps a caller's text and converts it to the other character form on demand. The request
 * matching the source returns the caller's own pointer; the other converts once and keeps the
 * buffer in converted_ until destruction.
 */
#include "foundation/mustr.h"

#include <new>

#include "foundation/codepage.h"
#include "foundation/strings.h"

__mustr::__mustr(const char* text) : source_(text ? text : ""), length_(SafeStrLen(text)), kind_(1) {}

__mustr::__mustr(const char16_t* text) : source_(text ? text : u""), length_(SafeStrLen(text)), kind_(2) {}

__mustr::~__mustr() {
    // The buffer has the opposite type to the source, and delete[] must match the type it was
    // allocated with.
    if (kind_ == 1)
        delete[] static_cast<char16_t*>(converted_);
    else
        delete[] static_cast<char*>(converted_);
}

const char* __mustr::ToNarrow() {
    if (kind_ == 1) return static_cast<const char*>(source_);
    if (!converted_) {
        // A UTF-16 unit takes at most two bytes in the ANSI code page.
        char* p = new (std::nothrow) char[2 * length_ + 1];
        // converted_ stays null on a failed allocation, so a later call tries again.
        if (!p) return "";
        const int n = length_ ? WideToMultiByte(kCpAnsi, static_cast<const char16_t*>(source_),
                                                static_cast<int>(length_), p, static_cast<int>(2 * length_))
                              : 0;
        // The conversion gets an explicit length and writes no terminator, hence the extra
        // element; a failed conversion ends as the empty text.
        p[n > 0 ? n : 0] = 0;
        converted_ = p;
    }
    return static_cast<const char*>(converted_);
}

const char16_t* __mustr::ToWide() {
    if (kind_ == 2) return static_cast<const char16_t*>(source_);
    if (!converted_) {
        char16_t* p = new (std::nothrow) char16_t[2 * length_ + 1];
        if (!p) return u"";
        const int n = length_ ? MultiByteToWide(kCpAnsi, static_cast<const char*>(source_), static_cast<int>(length_),
                                                p, static_cast<int>(2 * length_))
                              : 0;
        p[n > 0 ? n : 0] = 0;
        converted_ = p;
    }
    return static_cast<const char16_t*>(converted_);
}

__mstr::__mstr(const char* text) : source_(text ? text : ""), length_(SafeStrLen(text)) {}
