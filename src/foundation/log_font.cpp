/*
 * Fills, measures and compares the fixed-size face name of a font description. Setting a name
 * zeroes the units after it, and equality relies on that because it compares the whole name array
 * bytewise.
 */
#include "foundation/log_font.h"

#include <cstring>

void LogFont::SetFaceName(const char16_t* face) {
    int n = 0;
    if (face != nullptr) {
        while (n < kLogFontFaceSize - 1 && face[n] != 0) {
            faceName[n] = face[n];
            ++n;
        }
        // A surrogate pair is never cut in two.
        if (n == kLogFontFaceSize - 1 && face[n] != 0 && faceName[n - 1] >= 0xD800 && faceName[n - 1] <= 0xDBFF) --n;
    }
    // If a longer text has a high surrogate at unit 30, n has dropped from 31 to 30 and this loop
    // also wipes the half already copied.
    for (int i = n; i < kLogFontFaceSize; ++i) faceName[i] = 0;
}

int LogFont::FaceNameLength() const {
    int n = 0;
    while (n < kLogFontFaceSize - 1 && faceName[n] != 0) ++n;
    return n;
}

bool operator==(const LogFont& a, const LogFont& b) {
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
           a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality &&
           a.pitchAndFamily == b.pitchAndFamily &&
           std::memcmp(a.faceName, b.faceName, sizeof(a.faceName)) == 0;
}
