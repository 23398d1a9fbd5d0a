/*
 * Looks for a colon, checks backwards for the prefix that ends there, then measures the address
 * forwards from the prefix's first letter. To continue a scan, pass the end of the last span as
 * `from`.
 */
#include "foundation/url_scan.h"

bool IsUrlChar(char16_t c) {
    return c == u'!' || (c >= u'#' && c <= u'+') || (c >= u'-' && c <= u';') || c == u'=' ||
           (c >= u'?' && c <= 0x7F);
}

size_t UrlRunLength(const char16_t* text, size_t length, size_t start) {
    size_t i = start;
    while (i < length && IsUrlChar(text[i])) ++i;
    return i > start ? i - start : 0;
}

namespace {

bool MatchesAt(const char16_t* text, size_t length, size_t at, const char16_t* prefix, size_t prefix_length) {
    // Testing `at` first keeps the unsigned subtraction from wrapping.
    if (at > length || length - at < prefix_length) return false;
    for (size_t i = 0; i < prefix_length; ++i) {
        if (text[at + i] != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool FindNextUrl(const char16_t* text, size_t length, size_t from, UrlSpan* out) {
    if (text == nullptr) return false;
    for (size_t i = from; i < length; ++i) {
        if (text[i] != u':') continue;
        // "https:" ends with "s:", "http:" with "p:"; the longer prefix is
        // tried first so that "xhttps:" starts at the 'h'.
        size_t start = 0;
        bool found = false;
        // i >= 5 keeps i - 5 from wrapping, and the last test refuses a prefix that begins before
        // `from`: with `from` 1, "https:" at 0 is not found.
        if (i >= 5 && MatchesAt(text, length, i - 5, u"https:", 6) && i - 5 >= from) {
            start = i - 5;
            found = true;
        } else if (i >= 4 && MatchesAt(text, length, i - 4, u"http:", 5) && i - 4 >= from) {
            start = i - 4;
            found = true;
        }
        if (!found) continue;
        out->start = start;
        out->length = UrlRunLength(text, length, start);
        return true;
    }
    return false;
}
