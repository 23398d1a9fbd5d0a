// UTF-8 <-> UTF-16 conversion. The decoder trusts continuation bytes (only
// the lead byte decides a sequence's length) so that byte counts agree with
// the stored texts that were written that way; IsValidUtf8 is the strict
// check for callers that must tell UTF-8 from other 8-bit text.
#include "foundation/encodings.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

inline bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Reads one character at p (p[0] != 0) from at most `avail` bytes. Answers
// the bytes taken, or 0 when the sequence is cut short by a NUL or by the
// end of the input.
inline int DecodeOne(const uint8_t* p, size_t avail, uint32_t* out) {
    uint32_t b = p[0];
    if (b < 0x80) {
        *out = b;
        return 1;
    }
    if (b < 0xC0) {  // stray continuation byte
        *out = kReplacement;
        return 1;
    }
    int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (avail < static_cast<size_t>(len)) return 0;
    for (int i = 1; i < len; ++i)
        if (p[i] == 0) return 0;
    uint32_t c;
    if (len == 2) {
        c = ((b - 0xC0) << 6) + (p[1] & 0x3F);
    } else if (len == 3) {
        c = ((b - 0xE0) << 12) + ((p[1] & 0x3Fu) << 6) + (p[2] & 0x3F);
    } else {
        c = ((b - 0xF0) << 18) + ((p[1] & 0x3Fu) << 12) + ((p[2] & 0x3Fu) << 6) + (p[3] & 0x3F);
        if (c > 0x10FFFF) c = kReplacement;
    }
    // An overlong form of U+0000 would cut the text short unseen.
    if (c == 0) c = kReplacement;
    *out = c;
    return len;
}

}  // namespace

int Utf8CharLen(uint32_t code_point) {
    if (code_point < 0x80) return 1;
    if (code_point < 0x800) return 2;
    if (code_point > 0xFFFF) return 4;
    return 3;
}

int Utf16ToUtf8(const char16_t* src, int n, char* dst, int capacity) {
    if (!src) {
        if (dst && capacity != 0) *dst = 0;
        return 0;
    }
    const size_t count = n < 0 ? SIZE_MAX : static_cast<size_t>(n);
    uint8_t* out = reinterpret_cast<uint8_t*>(dst);
    size_t written = 0;
    size_t i = 0;
    while (i < count && src[i] != 0) {
        uint32_t c = src[i++];
        if (IsHigh(c)) {
            if (i >= count || src[i] == 0) break;
            uint32_t next = src[i++];
            if (!IsLow(next)) continue;  // both units dropped
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        }
        const int len = Utf8CharLen(c);
        // The text and its NUL must stay within capacity - 1 bytes.
        if (capacity >= 0 && written + len + 2 > static_cast<size_t>(capacity)) return -1;
        uint8_t* p = out + written;
        switch (len) {
        case 1:
            p[0] = static_cast<uint8_t>(c);
            break;
        case 2:
            p[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            p[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            break;
        case 3:
            p[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
            p[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            p[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            break;
        default:
            p[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
            p[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
            p[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            p[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            break;
        }
        written += len;
    }
    if (capacity >= 0 && written + 1 > static_cast<size_t>(capacity)) return -1;
    out[written] = 0;
    return static_cast<int>(written);
}

int Utf8ToUtf16(const char* src, int n, char16_t* dst, int capacity) {
    if (!src) {
        if (dst && capacity != 0) *dst = 0;
        return 0;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    const size_t count = n < 0 ? SIZE_MAX : static_cast<size_t>(n);
    size_t i = 0;
    size_t written = 0;
    while (i < count && p[i] != 0) {
        uint32_t c;
        const int taken = DecodeOne(p + i, count - i, &c);
        if (taken == 0) break;
        const size_t units = c > 0xFFFF ? 2 : 1;
        // The last two units of the capacity stay free of text.
        if (capacity >= 0 && written + units + 2 > static_cast<size_t>(capacity)) return -1;
        if (units == 2) {
            c -= 0x10000;
            dst[written++] = static_cast<char16_t>(0xD800 + (c >> 10));
            dst[written++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            dst[written++] = static_cast<char16_t>(c);
        }
        i += taken;
    }
    if (capacity >= 0 && written + 1 > static_cast<size_t>(capacity)) return -1;
    dst[written] = 0;
    return static_cast<int>(written);
}

uint32_t Utf8DecodeChar(const char* s, const char** next) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    uint32_t c = 0;
    int taken = p[0] == 0 ? 0 : DecodeOne(p, 4, &c);
    if (taken == 0) {
        // At the NUL itself or at the NUL that cuts the sequence short.
        int k = 0;
        while (p[k] != 0) ++k;
        if (next) *next = s + k;
        return 0;
    }
    if (next) *next = s + taken;
    if (c > 0xFFFF) {
        c -= 0x10000;
        return ((0xD800 + (c >> 10)) << 16) | (0xDC00 + (c & 0x3FF));
    }
    return c;
}

bool IsValidUtf8(const char* s, int n) {
    if (!s) return true;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    const size_t count = n < 0 ? SIZE_MAX : static_cast<size_t>(n);
    size_t i = 0;
    while (i < count) {
        uint32_t b = p[i];
        if (n < 0 && b == 0) break;
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (count - i < static_cast<size_t>(len)) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (int k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}
