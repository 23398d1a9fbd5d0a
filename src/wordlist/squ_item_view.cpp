/*
 * Keeps the item columns' widths, names and visibility, and derives from them the left-to-right
 * order that Left adds up. Widths are held in pixels but stored in eighths of the unit, so saved
 * settings follow a change of unit. Whatever changes a visible bit must run RebuildOrder
 * afterwards, or the order goes stale.
 */
#include "wordlist/squ_item_view.h"

#include <algorithm>

#include "foundation/message_texts.h"
#include "foundation/string_list.h"
#include "render/squ_font.h"
#include "settings/reg_key.h"
#include "wordlist/squ_item_defaults.h"

namespace {

// Taking long long lets callers multiply widths without overflowing int before the clamp.
int ClampPixels(long long pixels) { return static_cast<int>(std::clamp<long long>(pixels, 0, kMaxItemPixels)); }

}  // namespace

TSquItemView::TSquItemView() = default;

void TSquItemView::SetDefaults(int unit, int average_char_width) {
    SetUnit(unit);
    // With unit 16, column 2 gets 60 * 16 / 8 = 120 pixels. Columns 0 and 1 are then overwritten
    // with widths that also respect the average character width.
    for (int n = 0; n < kSquDefaultColumnCount; ++n)
        items[n].width = ClampPixels(static_cast<long long>(kSquDefaultColumns[n].width) * unit_ / 8);
    items[0].width = ClampPixels(std::max(4 * unit_, 5 * average_char_width));
    items[1].width = ClampPixels(static_cast<long long>(std::max(unit_, average_char_width)) * 4 + 6);
    RebuildOrder();
}

void TSquItemView::SetNames() {
    for (int n = 0; n < kSquDefaultColumnCount; ++n) {
        // This also resets the flags and puts the row's width in as raw eighths, so SetDefaults
        // has to run after SetNames to get pixels.
        SetDefaultItemColumn(items[n], kSquDefaultColumns[n], n);
        SetLinkColor(n, kDefaultLinkColor);
    }
    items[6].name = LoadMessageText(6);
    RebuildOrder();
}

bool TSquItemView::IsVisible(int item) const {
    if (item == kSquItemWord) return true;
    return item >= 0 && item < kSquItemCount && (items[item].flags & kVisible) != 0;
}

void TSquItemView::SetVisible(int item, bool on) {
    if (item < 0 || item >= kSquItemCount) return;
    // The word column cannot be hidden.
    if (item == kSquItemWord) on = true;
    items[item].flags = static_cast<uint16_t>(on ? items[item].flags | kVisible : items[item].flags & ~kVisible);
    RebuildOrder();
}

void TSquItemView::SetWidth(int item, int pixels) {
    if (item >= 0 && item < kSquItemCount) items[item].width = ClampPixels(pixels);
}

void TSquItemView::SetLineInter(int pixels) { lineInter = ClampPixels(pixels); }

COLORREF TSquItemView::GetLinkColor(int item) const {
    // Link colours live in SquFonts(), not in this object.
    return item >= 0 && item < kSquItemCount ? SquFonts().linkColors[item] : kDefaultLinkColor;
}

void TSquItemView::SetLinkColor(int item, COLORREF color) {
    if (item >= 0 && item < kSquItemCount) SquFonts().linkColors[item] = color;
}

void TSquItemView::RebuildOrder() {
    orderCount = 0;
    if (IsVisible(kSquItemMarks)) order[orderCount++] = kSquItemMarks;
    order[orderCount++] = kSquItemWord;
    if (IsVisible(kSquItemPron)) {
        // The objects entry goes in just before the pronunciation and is present only with it.
        order[orderCount++] = kSquOrderObjects;
        order[orderCount++] = kSquItemPron;
    }
    if (IsVisible(kSquItemLevel)) order[orderCount++] = kSquItemLevel;
    for (int i = orderCount; i < 7; ++i) order[i] = -1;
}

int TSquItemView::Left(int item) const {
    int left = 0;
    for (int i = 0; i < orderCount; ++i) {
        if (order[i] == item) return left;
        // The objects entry has no width of its own. With the marks hidden, a word of 70 and a
        // pronunciation of 120, the level starts at 190; an item not in the order gets the total
        // width.
        if (order[i] != kSquOrderObjects) left += items[order[i]].width;
    }
    return left;
}

void TSquItemView::Read(TRegKey* key) {
    if (!key) return;
    int values[6];
    // The current settings go in first, so a value ReadIntList leaves alone keeps its setting,
    // apart from rounding: at unit 16, 71 pixels become 35 eighths and come back as 70.
    for (int n = 0; n < 6; ++n) values[n] = static_cast<int>(static_cast<long long>(items[n].width) * 8 / unit_);
    key->ReadIntList(u"TitleWidth", values, 6);
    for (int n = 0; n < 6; ++n) items[n].width = ClampPixels(static_cast<long long>(values[n]) * unit_ / 8);

    for (int n = 0; n < 6; ++n) values[n] = IsVisible(n) ? 1 : 0;
    key->ReadIntList(u"TitleView", values, 6);
    for (int n = 0; n < 6; ++n) {
        const bool on = values[n] != 0 || n == kSquItemWord;
        // The bit is set directly so that the order is rebuilt once, at the end.
        items[n].flags = static_cast<uint16_t>(on ? items[n].flags | kVisible : items[n].flags & ~kVisible);
    }

    tnstrW_vec names;
    if (!key->ReadStringList(u"ItemName", names, u':')) names.Clear();
    for (int n = 0; n < 7; ++n) {
        const char16_t* stored = n < names.Count() ? names.Text(n) : nullptr;
        // A missing or empty stored name falls back to the default caption.
        items[n].name = stored && stored[0] ? __tnstrW(stored) : LoadMessageText(n);
    }

    SetLineInter(key->ReadInteger(u"LineInter", lineInter));
    RebuildOrder();
}

void TSquItemView::Write(TRegKey* key) const {
    if (!key) return;
    int values[6];
    for (int n = 0; n < 6; ++n) values[n] = static_cast<int>(static_cast<long long>(items[n].width) * 8 / unit_);
    key->WriteIntList(u"TitleWidth", values, 6);
    for (int n = 0; n < 6; ++n) values[n] = IsVisible(n) ? 1 : 0;
    key->WriteIntList(u"TitleView", values, 6);
    tnstrW_vec names;
    // Seven names are written but only six widths and visible flags, matching what Read expects.
    for (int n = 0; n < 7; ++n) names.Add(items[n].name.c_str());
    key->WriteStringList(u"ItemName", names, u':');
    key->WriteInteger(u"LineInter", lineInter);
}
