// How a header shares its free width among its auto-size sections: the
// client width left after the sections without auto-size is divided among
// the auto-size ones, each getting the integer quotient and the first of
// them the remainder too. A section whose limits change its share is
// taken out of the sharing at its limited width, that width leaves the
// free width, and the sharing repeats until no share changes.
//
// No Qt and no state: a pure function of the sections and the width.
#pragma once

#include <vector>

struct HeaderWidthLimits {
    int width = 50;
    int min_width = 0;
    int max_width = 10000;
    bool auto_size = false;
};

// The sections' widths after sharing `client_width` (those without
// auto-size keep theirs).
std::vector<int> ShareHeaderWidths(const std::vector<HeaderWidthLimits>& sections, int client_width);
