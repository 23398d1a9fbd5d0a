// The records the options dialog exchanges with a word-list page.
//
// TViewConfig: the display options of the page ("view items" page of the
// options dialog; Squre::GetViewConfig / SetViewConfig).
// TRChangeFont: the fonts and colours of the view (the font pages): the
// settings scope, the background colour and six items - 0 the common font,
// 1 to 5 the fonts of the view items 2, 3, 5, 6 and 7.
//
// Plain values; the dialog owns its copies. Threads: GUI thread.
#pragma once

#include <cstdint>

#include "foundation/strings.h"
#include "render/font_attr.h"

struct TViewConfig {
    bool itemVisible[6] = {};
    __tnstrW itemNames[7];
    int lineInter = 0;
    bool jMerge = false;
    bool pronCR = false;
    bool longBar = false;
    bool concatExp = false;
    int iconic = 2;
    bool dispDicName = false;
    int levelValue = 0;
    bool itemBar = true;  // the page frame's option: the item bar is shown
    int tabCol = 4;
    bool uniq = false;    // the active group keeps its own display options
};

struct TRChangeFontItem {
    const char16_t* name = nullptr;  // the item's title (not owned)
    __tnstrW faceName;
    int charColor = -1;  // -1: the system's window-text colour
    int linkColor = -1;
    int height = 0;      // as in a font record: negative is a character height
    bool bold = false;
    bool useCommon = true;
    bool normalSize = false;
    uint8_t charSet = 0;

    // Fills the item; answers useCommon.
    bool SetFromFontAttr(const char16_t* title, const TFontAttr& attr, int text_color, int link_color, bool own_font,
                         bool normal_size);
    // Face, height, bold bit (other style bits stay) and character set into
    // attr; the link colour and the two flags out; answers the text colour.
    int GetFontAttr(TFontAttr* attr, int* link_color, bool* own_font, bool* normal_size) const;
};

struct TRChangeFont {
    static constexpr int kItems = 6;
    // The view item of font entry i (0: the common font, -1).
    static int ItemOfEntry(int i) {
        static constexpr int kItem[kItems] = {-1, 2, 3, 5, 6, 7};
        return i >= 0 && i < kItems ? kItem[i] : 0;
    }

    bool uniq = false;  // the fonts belong to the current dictionary group
    int backColor = -1;
    TRChangeFontItem items[kItems];
};
