// The default layout of the item columns on this screen: names and flags
// from the table, widths in the interface's character unit (its average
// character width + 2, GetUICharWidth) and, for items 0 and 1, the
// average character width (AverageCharWidth) of the default font.
//
// Threads: GUI thread.
#pragma once

class TSquItemView;

void SetItemViewDefaults(TSquItemView& items);
