// Control fonts from the word-list view's fonts.
//
// SetItemFont: a control's font (and height) from the view font of an item
// kind (ItemFontRecord's bits: 0x10 headword, 0x08 pronunciation, 0x01
// translation, 0x02 example, 0x100 objects, none the common font); the
// default size while the item's normal-size bit is set in the normal-size
// mask. With a control the font goes to it and its height becomes the
// font's character height + descent + 2, at most `height_limit` (negative:
// no limit).
//
// LoadFontObject / SaveFontObject: a widget font kept with the value names
// of the view fonts (SquKeyName), the style as four bits in "FontBold"+n
// (1 bold, 2 italic, 4 underline, 8 strike-out). A missing face leaves the
// font as it is and clears an item's own-font bit; a stored one sets it.
//
// Threads: GUI thread.
#pragma once

#include <QFont>

#include "render/draw_context.h"

class QWidget;
class TRegKey;

void SetItemFont(unsigned item_bits, QFont* font, QWidget* control, int height_limit);

void LoadFontObject(TRegKey* key, int n, QFont* font, COLORREF* color, COLORREF* link_color);
void SaveFontObject(TRegKey* key, int n, const QFont& font, COLORREF color, COLORREF link_color);
