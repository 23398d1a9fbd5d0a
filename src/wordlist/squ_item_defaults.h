// The default columns of the word list's item view: the default caption of
// each column (message texts kMsgItemName0 + n) and the table of the six
// default rows (width in eighths of the view's character unit, flag word,
// value). The item view takes its defaults from here and nowhere else.
//
// Threads: GUI thread (message texts).
#pragma once

#include <cstdint>

#include "foundation/strings.h"

struct TSquItemColumn;

struct TSquDefaultColumn {
    int32_t width;  // eighths of the character unit
    uint16_t flags;
    int32_t value;
};

inline constexpr int kSquDefaultColumnCount = 6;
// Column 0 starts hidden (no shown bit 2), columns 1 to 5 shown.
inline constexpr TSquDefaultColumn kSquDefaultColumns[kSquDefaultColumnCount] = {
    {32, 1, 0}, {40, 2, 0}, {60, 3, 0}, {70, 3, 0}, {40, 3, 0}, {320, 6, 0},
};

// A copy of the default caption of column n; empty (holding no buffer)
// when the text is missing or empty.
__tnstrW LoadMessageText(int n);
// Caption, width, flag word (whole, the shown bit included) and value of
// `column` from `row` and caption n; the record's other fields stay.
void SetDefaultItemColumn(TSquItemColumn& column, const TSquDefaultColumn& row, int n);
