// TSquItemView: the column layout of the word list, one per page frame and
// shared by its pages. Eight item records (0 not drawn in the list, 1 mark
// icons, 2 headword, 3 pronunciation, 4 level, 5 translation - whose
// visibility also governs the example -, 6 example, name only, 7 objects,
// colour only), the line spacing below every line and the display order of
// the columns.
//
// Display order: 1 when item 1 is visible, 2 (always), 9 (objects inside
// the line) followed by 3 when item 3 is visible, 4 when item 4 is visible,
// ended by -1; rebuilt whenever a visibility changes. The left edge of an
// item is the sum of the widths of the order entries before it (9 has no
// width); an item outside the order starts after all of them.
//
// Widths are pixels here and eighths of the character unit (the interface
// font's average character width + 2) in the settings. Widths and the line
// spacing read from the settings are limited to 0..kMaxItemPixels so that
// sums of them stay far from overflow; other values are kept as stored.
//
// Link colours are the view fonts' (SquFonts().linkColors), process-wide.
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "foundation/message_ids.h"
#include "foundation/strings.h"
#include "render/draw_context.h"

class TRegKey;

inline constexpr int kSquItemCount = 8;
// The pseudo-entry of the display order: objects shown inside the line.
inline constexpr int kSquOrderObjects = 9;
inline constexpr int kMaxItemPixels = 32767;

// One column record.
struct TSquItemColumn {
    __tnstrW name;
    int32_t width = 0;
    uint16_t flags = 0;  // bit value 2: visible
    int32_t value = 0;
    COLORREF color = 0;
};

class TSquItemView {
public:
    static constexpr uint16_t kVisible = 2;

    TSquItemView();

    // The character unit and the screen font's average character width, in
    // pixels; the unit converts the stored widths.
    void SetUnit(int unit) { unit_ = unit > 0 ? unit : 1; }
    int Unit() const { return unit_; }
    // Widths from the default table (items 0 and 1 by their own formulas
    // from the unit and the average width); the order rebuilt.
    void SetDefaults(int unit, int average_char_width);
    // Names, widths in eighths and flags from the default table
    // (squ_item_defaults.h), link colours 0x8000 for items
    // 0 to 5, and the name of item 6.
    void SetNames();

    // Order entry i; -1 past the count.
    int GetOrder(int i) const { return i >= 0 && i < orderCount ? order[i] : -1; }
    void SetVisible(int item, bool on);
    bool IsVisible(int item) const;
    int Width(int item) const { return item >= 0 && item < kSquItemCount ? items[item].width : 0; }
    void SetWidth(int item, int pixels);
    COLORREF GetLinkColor(int item) const;
    void SetLinkColor(int item, COLORREF color);
    int Left(int item) const;
    void SetLineInter(int pixels);

    // TitleWidth, TitleView, ItemName and LineInter, then the order.
    void Read(TRegKey* key);
    void Write(TRegKey* key) const;

    TSquItemColumn items[kSquItemCount];
    int lineInter = 0;
    int order[7] = {-1, -1, -1, -1, -1, -1, -1};
    int orderCount = 0;

private:
    void RebuildOrder();

    int unit_ = 8;
};
