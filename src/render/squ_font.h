// The fonts of the word-list view.
//
// Every item of an entry (headword 2, pronunciation 3, translation 5,
// example 6, attached objects 7) is drawn either in the common font or in
// a font of its own. SquFontTable holds the font records of both, the link
// colour of the common font (index 0) and of each item, the own-font mask
// (bit 1 << item) and the normal-size mask (NormalSizeBit), whose bit makes
// a control font of the item take the default size.
//
// The settings of one font live under value names with the item number
// appended as one digit ("FontName2" for the headword's face; the common
// font's names have no digit): FontUseUniq, FontName, FontHeight,
// FontCharSet, FontBold, Color, LinkColor, FontNameASC, FontCharSetASC.
// A stored height outside -128..127 is kept as its low 8 bits (the record
// holds a signed byte).
//
// FontHandles: the view's QFonts of the common font and of items 2, 3, 5,
// 6 and 7 in that order; an item without its own font shares the common
// handle, and only the handles made for own fonts are deleted with it.
//
// The shared drawing fonts: one TNFONT of the common font and one of each
// item with its own font, made on the view's DrawContext by the first
// BeginSquFonts and deleted by the last EndSquFonts, so nested paints share
// them. Each carries its item's link colour.
//
// Threads: GUI thread only; the table, the masks and the use count are
// process-wide and not locked.
#pragma once

#include <QFont>

#include <cstdint>
#include <memory>

#include "foundation/strings.h"
#include "render/draw_context.h"
#include "render/font_attr.h"

class TRegKey;

// Item numbers of the view (columns, fonts, colours).
inline constexpr int kSquItemMarks = 1;
inline constexpr int kSquItemWord = 2;
inline constexpr int kSquItemPron = 3;
inline constexpr int kSquItemLevel = 4;
inline constexpr int kSquItemTrans = 5;
inline constexpr int kSquItemExample = 6;
inline constexpr int kSquItemObject = 7;
// The common font in the font calls.
inline constexpr int kSquCommonFont = -1;
// The items that may have a font of their own, in handle order after the
// common font.
inline constexpr int kSquFontItems[5] = {2, 3, 5, 6, 7};
inline constexpr COLORREF kDefaultLinkColor = 0x8000;

// The normal-size bit of an item (-1 or 0 the common font: 0x80, 2: 0x10,
// 3: 0x08, 5: 0x01, 6: 0x02); 0 for items without one.
int NormalSizeBit(int item);

struct SquFontTable {
    TFontAttr common;
    TFontAttr items[8];           // used: 2, 3, 5, 6, 7
    COLORREF linkColors[8] = {};  // 0: the common font's
    uint32_t fontUseUniq = 0;     // bit 1 << item: the item uses its own record
    int normalSize = 0;           // NormalSizeBit bits

    SquFontTable();
    bool OwnFont(int item) const { return item >= 0 && item < 8 && (fontUseUniq >> item) & 1u; }
    void SetOwnFont(int item, bool on);
    // The record item `item` draws with: its own with the bit set, else the
    // common one (also for -1 and every other number).
    TFontAttr& RecordOf(int item);
};

// The program's one table.
SquFontTable& SquFonts();

// The value name `name` with the item digit appended ("FontName" + 2 gives
// "FontName2"); -1 gives the name alone. The second form takes the name
// from the compiled string resource `id`.
__tnstrW SquKeyName(const char16_t* name, int n);
__tnstrW SquKeyName(uint32_t id, int n);

// Reads one font from `key` (n: an item or -1) into `attr`, the text colour
// and link colour (in: the defaults) and, when given, the ASCII record. An
// empty or missing face name keeps the record and, for an item, clears its
// own-font bit. Does nothing without a key.
void LoadFontAttr(TRegKey* key, int n, TFontAttr* attr, COLORREF* color, COLORREF* link_color, TFontAttr* ascii);
// Writes one font; without an ASCII record its two values are deleted.
void SaveFontAttr(TRegKey* key, int n, const TFontAttr* attr, COLORREF color, COLORREF link_color,
                  const TFontAttr* ascii);

// The record item n uses, for n = 2, 3, 5, 6; any other n shows the
// assertion box and answers null.
TFontAttr* GetFontAttrFromSN(int n);

// A font for item n (2, 3, 5, 6, 7) from its own record when it has one,
// else (and for any other n) from the common record; the default size
// with `normal_size`.
QFont CreateItemFont(int n, bool normal_size);

// The control font of a view item kind (SetItemFont): the record of the
// first bit that applies of 0x10 headword, 0x08 pronunciation, 0x01
// translation, 0x02 example, else the common record (normal-size bit 0x80)
// or, with 0x100, the object item's (0x100). An item without its own font
// gives the common record but keeps its own normal-size bit.
const TFontAttr& ItemFontRecord(unsigned item_bits, int* normal_size_bit);

class FontHandles {
public:
    FontHandles();
    ~FontHandles();
    FontHandles(const FontHandles&) = delete;
    FontHandles& operator=(const FontHandles&) = delete;

    // Makes the handles on the first call (the common font at the default
    // size with `normal_size`, items at it by their normal-size bits, the
    // object item never); answers the common handle.
    const QFont* Create(bool normal_size);
    void Delete();
    // 0 the common handle, 1..5 items 2, 3, 5, 6, 7; null before Create.
    const QFont* Handle(int index) const { return index >= 0 && index < 6 ? handles_[index] : nullptr; }

    // Fonts made by all FontHandles and not yet deleted.
    static int LiveFonts();

private:
    struct Owned;
    const QFont* handles_[6] = {};
    std::unique_ptr<Owned> owned_[6];
};

// The shared drawing fonts (see the header comment).
void BeginSquFonts(DrawContext* dc);
void EndSquFonts();
// While in use every shared font draws into `dc`.
void SetSquFontsDC(DrawContext* dc);
int SquFontUses();
// The shared font of item 0 / -1 (the common one), 2, 3, 5, 6 or 7; null
// for other items and while not in use.
TNFONT* SquFont(int item);
// The line height of that font; 0 for other items and while not in use.
int SquFontLineHeight(int item);

// |pixels| x 720 / dpi: a height in tenths of a point.
int PixelsToPoints10(int pixels, int dpi);
// "12" for 120 to 122 tenths, "12.5" for 123 to 129.
__tnstrW PointsText(int tenths);
