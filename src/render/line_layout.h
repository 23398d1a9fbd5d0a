// Line layout: one entry text turned into laid-out pieces within the width
// of a rectangle. Words wrap (or any character, without word breaks), tabs
// expand, the mark-up is followed through NextToken, every piece keeps its
// font through the caller's font cache, and tags add the entry's links to a
// link list. Nothing is drawn: the text output draws or hit-tests the pieces.
//
// Positions are UTF-16 indexes from the start of the text given; a surrogate
// pair is never cut. A piece that ends a line carries 1 (end of text), 4
// (line end) or 0x10 (wrapped) in `dmt`, so every counted line has one.
//
// Ownership: a TDispLinesInfo owns its pieces and its attribute stack; the
// pieces point at fonts of the caller's TFontAttrMap (or the base font),
// which must outlive them.
// Threads: GUI thread only.
#pragma once

#include <vector>

#include "dictionary/caption_painter.h"
#include "render/draw4_params.h"
#include "render/font_attr.h"
#include "render/markup.h"

class THyperLinks;

// Flags of a piece beyond the token kinds.
inline constexpr int kPieceWrapped = 0x10;

struct TDispLineInfo {
    int loc = 0;       // index of the first character
    int length = 0;    // characters covered, consumed TABs, controls, line end or tag included
    int tlength = 0;   // characters drawn
    int left = 0;      // x relative to the rectangle's left
    int top = 0;       // y of the line's top
    int cx = 0;        // width, tab and control advances included; without those, the
                       // measured width of the tlength characters, which drawing uses
    int dmt = 0;       // flags: token kinds, kPieceWrapped
    // The piece's attribute with its exFlags; attr.subst is the box link
    // whose target replaces the text, or null.
    TFontAttrEx attr;
    TNFONT* font = nullptr;
};

struct TDispLinesInfo {
    int maxWidth = 0;
    int height = 0;
    int lineCount = 0;
    int lastRight = 0;
    int lastTop = 0;
    int lastHeight = 0;
    std::vector<TDispLineInfo> lines;
    // Per line: the tallest line height of its fonts + 2.
    std::vector<int> lineHeights;
    AttrStack attrStack;
    // The layout stopped after its first piece below params.layoutBottom:
    // the pieces above are those of the whole layout, the height is less.
    bool cut = false;
};

// Lays `text` out (to its NUL, or `length` units when not -1). `base` is the
// font the caller selected into its context; it gives the first attribute,
// the tab unit, the width of control characters and the link colour.
void LayoutText(TNFONT* base, TDispLinesInfo* lines, const char16_t* text, const DrawRect& rect,
                const Draw4Params& params, TFontAttrMap* cache, THyperLinks* links, int length = -1);

// Where a piece that must be cut ends: `laid` characters of the run are
// laid out and `fit` more fit; answers the run offset to cut at (at a word
// start before the first character that does not fit, else there).
int FindBreak(const BreakPositions& breaks, int laid, int fit);

// Collects the links of the text as a layout with the global parameters
// makes them, reading its mark-up without measuring anything: the links
// appended come first, those the list held before follow in their old
// order.
void Draw4CollectLinks(TNFONT* base, const char16_t* text, const DrawRect& rect, THyperLinks* links);
