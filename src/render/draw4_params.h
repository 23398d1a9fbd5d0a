// Draw4Params: the one record of drawing parameters of the entry renderer.
// The first nine fields are inputs that callers set around single calls
// and put back; the last five are results that every text output writes
// (layoutCut only ever set, never cleared, by an output: its caller clears
// it before the calls it asks about).
//
// Threads: GUI thread only; the record is global and unguarded.
#pragma once

#include <climits>
#include <cstdint>

struct Draw4Params {
    int tabCol = 4;          // tab stop distance in space widths
    int enphTop = 14;        // top of the emphasis band in 16ths of the line height
    int selBar = 0;          // selection bar height; 0 inverts the whole line
    int firstIndent = 0;     // x at which the first line starts
    uint8_t wordBreak = 1;   // wrap at word boundaries; 0 at any character
    uint8_t markup = 1;      // 0 lays the text out as plain text
    uint8_t showEx = 1;      // 0 hides the content of <ex>
    uint8_t boxOpenAlways = 0;
    // y below which a layout need not go: a text is laid out up to the
    // first piece whose top lies below it (drawing shows nothing there),
    // and its height is then only known to reach below it.
    int layoutBottom = INT_MAX;
    int lastRight = 0;       // absolute x where the last drawn line ended
    int lastTop = 0;         // absolute y of the last line's top
    int maxWidth = 0;        // width of the widest line
    int lastHeight = 0;      // height of the last line
    uint8_t layoutCut = 0;   // 1: a layout stopped at layoutBottom
};

Draw4Params& GetDraw4Params();

// Accessors of single fields, for callers that keep no reference.
int GetDraw4TabCol();
void SetDraw4TabCol(int columns);
int GetDraw4SelBar();
void SetDraw4SelBar(int height);
void SetDraw4FirstIndent(int x);
int Draw4LastRight();
int Draw4LastTop();
int Draw4MaxWidth();
int Draw4LastHeight();
