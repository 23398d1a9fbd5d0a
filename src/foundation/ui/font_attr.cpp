/*
 * Carries face, height, pitch and styles between QFont and LogFont. SetFontAttr does the work of
 * writing a record into a font, and the measuring and TFontAttr variants go through it. Styles
 * travel as a bit set, which FontStylesFromLogFont makes and ApplyFontStyles puts on the font.
 */
#include "foundation/ui/font_attr.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

#include "render/font_attr.h"

void ApplyFontStyles(QFont& font, unsigned bits) {
    // All four styles are written, so a missing bit switches its style off.
    font.setBold(bits & kFontStyleBold);
    font.setItalic(bits & kFontStyleItalic);
    font.setUnderline(bits & kFontStyleUnderline);
    font.setStrikeOut(bits & kFontStyleStrikeOut);
}

unsigned FontStylesFromLogFont(const LogFont& lf) {
    return (lf.weight == 700 ? kFontStyleBold : 0) | (lf.italic ? kFontStyleItalic : 0) | (lf.underline ? kFontStyleUnderline : 0) |
           (lf.strikeOut ? kFontStyleStrikeOut : 0);
}

unsigned StyleBitsOfFont(const QFont& font) {
    return (font.bold() ? kFontStyleBold : 0) | (font.italic() ? kFontStyleItalic : 0) | (font.underline() ? kFontStyleUnderline : 0) |
           (font.strikeOut() ? kFontStyleStrikeOut : 0);
}

void SetFontAttr(QFont& font, const LogFont& lf, bool ignore_height) {
    font.setFamily(QString::fromUtf16(lf.faceName, lf.FaceNameLength()));
    if (!ignore_height && lf.height < 0) {
        font.setPixelSize(-lf.height);
    } else if (!ignore_height && lf.height > 0) {
        TFontAttr cell;
        cell.FromLogFont(lf);
        // The cap keeps the cast to int8_t in range: a height of 200 would otherwise wrap to -56.
        cell.height = static_cast<int8_t>(std::min(lf.height, 127));
        font.setPixelSize(cell.CreateFont(false).pixelSize());
    }
    // Only the low two bits are the pitch; the family in the higher bits is ignored.
    switch (lf.pitchAndFamily & 3) {
        case 1: font.setFixedPitch(true); break;
        case 2: font.setFixedPitch(false); break;
        default: break;
    }
    ApplyFontStyles(font, FontStylesFromLogFont(lf));
}

void LogFontFromFont(const QFont& font, LogFont* lf) {
    *lf = LogFont();
    QString family = font.family();
    std::u16string face(reinterpret_cast<const char16_t*>(family.utf16()), family.size());
    lf->SetFaceName(face.c_str());
    int pixels = font.pixelSize();
    // pixelSize() is -1 for a font sized in points. 12 points give 12 * 96 / 72 = 16, stored as
    // -16.
    if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    lf->height = -pixels;
    lf->pitchAndFamily = font.fixedPitch() ? 1 : 2;
    lf->weight = font.bold() ? 700 : 400;
    lf->italic = font.italic() ? 1 : 0;
    lf->underline = font.underline() ? 1 : 0;
    lf->strikeOut = font.strikeOut() ? 1 : 0;
}

int SetFontAttrMeasure(QFont& font, const LogFont& lf, bool ignore_height, QPaintDevice* device, bool with_ascent) {
    SetFontAttr(font, lf, ignore_height);
    if (!device) {
        // QFontInfo describes the font the system matched, which can differ from the one
        // requested.
        QFontInfo info(font);
        return info.pointSize();
    }
    QFont measured = font;
    QFontMetrics m(measured, device);
    if (m.height() <= 0) return 0;
    // height() already contains ascent and descent. With ascent 12 and descent 4 the answer is 16
    // + 4 = 20, or 32 with_ascent.
    return m.height() + m.descent() + (with_ascent ? m.ascent() : 0);
}

void SetFontFromData(QFont& font, const TFontAttr& attr, bool ignore_height) {
    LogFont lf;
    attr.ToLogFont(&lf);
    SetFontAttr(font, lf, ignore_height);
}

int SetFontFromDataEx(QFont& font, const TFontAttr& attr, bool ignore_height, QPaintDevice* device, bool with_ascent) {
    LogFont lf;
    attr.ToLogFont(&lf);
    return SetFontAttrMeasure(font, lf, ignore_height, device, with_ascent);
}
