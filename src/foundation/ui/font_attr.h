// Fonts between the widgets' QFont and the logical-font record (LogFont,
// foundation/log_font.h) that settings and the renderer keep.
//
// Heights: a negative record height is the character height in pixels and
// becomes the font's pixel size; a positive one is a cell height, made the
// pixel size whose ascent + descent fits it as the entry renderer makes it
// (render/font_attr.h); 0 keeps the font's size. Back from a font the
// height is minus its pixel size (points at 96 dots an inch when the font
// was sized in points).
//
// No state; the GUI thread (fonts and metrics).
#pragma once

#include <cstdint>

#include <QFont>

#include "foundation/log_font.h"

class QPaintDevice;

inline constexpr unsigned kFontStyleBold = 1, kFontStyleItalic = 2, kFontStyleUnderline = 4, kFontStyleStrikeOut = 8;

// Face, height (0 with ignore_height), pitch (pitch and family 1 fixed, 2
// variable, others leave it) and the styles of FontStylesFromLogFont.
void SetFontAttr(QFont& font, const LogFont& lf, bool ignore_height);
// Bold only for weight 700 exactly; italic, underline, strike-out from
// their bytes.
unsigned FontStylesFromLogFont(const LogFont& lf);
// Clears the record, then face (at most 31 units), height, pitch and
// family (1 fixed, 2 variable, else 0), weight 700 when bold, the three
// style bytes.
void LogFontFromFont(const QFont& font, LogFont* lf);
// SetFontAttr; without a device answers the point size; with one the
// line height of the record's font on it (height + descent, + ascent when
// with_ascent); 0 when the font cannot be made.
int SetFontAttrMeasure(QFont& font, const LogFont& lf, bool ignore_height, QPaintDevice* device, bool with_ascent);
// SetFontAttr / SetFontAttrMeasure on the record of a renderer font
// description (TFontAttr::ToLogFont).
struct TFontAttr;
void SetFontFromData(QFont& font, const TFontAttr& attr, bool ignore_height);
int SetFontFromDataEx(QFont& font, const TFontAttr& attr, bool ignore_height, QPaintDevice* device, bool with_ascent);
// Styles of a bit set (bold 1, italic 2, underline 4, strike-out 8).
void ApplyFontStyles(QFont& font, unsigned bits);
inline unsigned FontStylesFromBits(unsigned bits) { return bits & 15; }
inline unsigned StyleBitsOf(unsigned flags) { return flags & 15; }
unsigned StyleBitsOfFont(const QFont& font);
