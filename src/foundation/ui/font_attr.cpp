#include "foundation/ui/font_attr.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>

#include <cmath>

void ApplyFontStyles(QFont& font, unsigned bits) {
    font.setBold(bits & kStyleBold);
    font.setItalic(bits & kStyleItalic);
    font.setUnderline(bits & kStyleUnderline);
    font.setStrikeOut(bits & kStyleStrikeOut);
}

unsigned FontStylesFromLogFont(const LogFont& lf) {
    return (lf.weight == 700 ? kStyleBold : 0) | (lf.italic ? kStyleItalic : 0) | (lf.underline ? kStyleUnderline : 0) |
           (lf.strikeOut ? kStyleStrikeOut : 0);
}

unsigned StyleBitsOfFont(const QFont& font) {
    return (font.bold() ? kStyleBold : 0) | (font.italic() ? kStyleItalic : 0) | (font.underline() ? kStyleUnderline : 0) |
           (font.strikeOut() ? kStyleStrikeOut : 0);
}

void SetFontAttr(QFont& font, const LogFont& lf, bool ignore_height) {
    font.setFamily(QString::fromUtf16(lf.faceName, lf.FaceNameLength()));
    if (!ignore_height && lf.height != 0) font.setPixelSize(std::abs(lf.height));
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
        QFontInfo info(font);
        return info.pointSize();
    }
    QFont measured = font;
    QFontMetrics m(measured, device);
    if (m.height() <= 0) return 0;
    return m.height() + m.descent() + (with_ascent ? m.ascent() : 0);
}
