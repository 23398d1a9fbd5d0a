// The size arithmetic of the font pages: a typed size in points, with at
// most one digit after the point, turned into a font height in pixels as a
// font record keeps it (negative: a character height).
//
// Threads: pure functions.
#pragma once

// Tenths of a point: "12" 120, "10.5" 105, "10.57" 105 (later digits
// ignored), a text without digits 0.
int ParsePointTenths(const char16_t* text);
// t = tenths x dpi / 72; the height -(t / 10), one pixel more when t mod 10
// is 5 or more: 10.5 points at 96 dpi give -14, 11 points -15.
int PointTenthsToHeight(int tenths, int dpi);
inline int SizeTextToHeight(const char16_t* text, int dpi) { return PointTenthsToHeight(ParsePointTenths(text), dpi); }
