// LogFont: the font description that settings, the font dialogs and the
// entry renderer exchange, in the field order of the desktop's classic
// logical-font record. Heights follow its rule: negative is a character
// height in pixels, positive a cell height, 0 the default size.
//
// Plain value type; no state beyond its fields.
#pragma once

#include <cstdint>

inline constexpr int kLogFontFaceSize = 32;   // units, with the terminating NUL

struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;          // 400 normal, 700 bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;  // low bits: 1 fixed pitch, 2 variable pitch
    char16_t faceName[kLogFontFaceSize] = {};

    // Copies at most 31 units of `face` (stopping at its NUL) and ends the
    // name with a NUL; a null face empties it.
    void SetFaceName(const char16_t* face);
    // Units of the face name before its NUL (at most 31).
    int FaceNameLength() const;
};

bool operator==(const LogFont& a, const LogFont& b);
