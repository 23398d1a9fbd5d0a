/*
 * Copies one font item between the options dialog's record and a font attribute record; own_font
 * is stored inverted, as useCommon.
 */
#include "wordlist/view_config.h"

bool TRChangeFontItem::SetFromFontAttr(const char16_t* title, const TFontAttr& attr, int text_color, int link_color,
                                       bool own_font, bool normal) {
    name = title;
    charColor = text_color;
    linkColor = link_color;
    faceName = attr.faceName;
    height = attr.height;
    bold = (attr.style & kStyleBold) != 0;
    charSet = attr.charSet;
    useCommon = !own_font;
    normalSize = normal;
    return useCommon;
}

int TRChangeFontItem::GetFontAttr(TFontAttr* attr, int* link_color, bool* own_font, bool* normal) const {
    if (attr) {
        attr->faceName = faceName;
        // Only a signed byte is kept: -12 stays -12, but a height of 200 would come out as -56.
        attr->height = static_cast<int8_t>(static_cast<uint8_t>(height & 0xFF));
        attr->style = static_cast<uint8_t>(bold ? attr->style | kStyleBold : attr->style & ~kStyleBold);
        attr->charSet = charSet;
    }
    // Each output pointer may be null; that value is then left out.
    if (link_color) *link_color = linkColor;
    if (own_font) *own_font = !useCommon;
    if (normal) *normal = normalSize;
    return charColor;
}
