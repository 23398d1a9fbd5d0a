// Stepping through UTF-16 text by characters: a surrogate pair (a high unit
// followed by a low unit) is one character; a lone surrogate is one unit.
// Every step is bounded by `end` and never reads at or past it.
#pragma once

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Units of the character at p (1 or 2); p < end.
inline int CharUnits(const char16_t* p, const char16_t* end) {
    return IsHighSurrogate(p[0]) && p + 1 < end && IsLowSurrogate(p[1]) ? 2 : 1;
}

inline const char16_t* CharNextW(const char16_t* p, const char16_t* end) { return p + CharUnits(p, end); }

// The code point at p; p < end.
inline char32_t CodePointAt(const char16_t* p, const char16_t* end) {
    if (CharUnits(p, end) == 2) return 0x10000 + ((char32_t(p[0]) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
    return p[0];
}

// Writes c as UTF-16 into out (room for 2); answers the units written.
inline int EncodeUtf16(char32_t c, char16_t* out) {
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = char16_t(0xD800 + (c >> 10));
    out[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}
