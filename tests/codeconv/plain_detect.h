// The plain form of the code detection of libnkfu.so, for the tests and the
// fuzz target that hold the fast form to it: every verdict comes from iconv
// and the charset detector is always asked (detect.h gives the order).
#pragma once

#include <cstddef>

#include "detect.h"

namespace nkfu_plain {

struct PlainWindow {
    const unsigned char* p;
    size_t n;
};

inline bool IconvCheck(const char* charset, void* window) {
    const auto* w = static_cast<const PlainWindow*>(window);
    return nkfu::DecodesCleanly(charset, w->p, w->n);
}

inline nkfu::Detected PlainDetect(const unsigned char* p, size_t n) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {"UTF-8", 3, 1};
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {"UTF-16LE", 2, 2};
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {"UTF-16BE", 2, 2};
    size_t zero_even = 0, zero_odd = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        zero_even += p[i] == 0;
        zero_odd += p[i + 1] == 0;
    }
    const size_t units = n / 2;
    if (units > 0 && zero_odd > zero_even * 4 && zero_odd * 8 >= units) return {"UTF-16LE", 0, 2};
    if (units > 0 && zero_even > zero_odd * 4 && zero_even * 8 >= units) return {"UTF-16BE", 0, 2};
    bool seven_bit = true, escapes = false;
    for (size_t i = 0; i < n && seven_bit; ++i) {
        seven_bit = p[i] < 0x80;
        if (p[i] == 0x1B && i + 1 < n && (p[i + 1] == '$' || p[i + 1] == '(')) escapes = true;
    }
    if (seven_bit) return {escapes ? "ISO-2022-JP-2" : "UTF-8", 0, 1};
    if (nkfu::DecodesCleanly("UTF-8", p, n)) return {"UTF-8", 0, 1};
    size_t from = 0, length = 0;
    nkfu::DetectorSample(p, n, &from, &length);
    PlainWindow window{p, n};
    if (const char* guess = nkfu::DetectorGuess(p + from, length, &IconvCheck, &window)) return {guess, 0, 1};
    if (nkfu::DecodesCleanly("CP932", p, n)) return {"CP932", 0, 1};
    if (nkfu::DecodesCleanly("CP1252", p, n)) return {"CP1252", 0, 1};
    return {"ISO-8859-1", 0, 1};
}

}  // namespace nkfu_plain
