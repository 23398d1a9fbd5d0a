/*
 * Gives an item view its names, then default widths, measuring the application font afresh on each
 * call.
 */
#include "wordlist/ui/item_layout.h"

#include <QApplication>
#include <QFontMetrics>

#include "desktop/ui/window_utils.h"
#include "wordlist/squ_item_view.h"

void SetItemViewDefaults(TSquItemView& items) {
    items.SetNames();
    items.SetDefaults(GetUICharWidth(), AverageCharWidth(QFontMetrics(QApplication::font())));
}
