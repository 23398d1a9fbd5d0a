/*
 * Starts from the sections' own widths and overwrites those of the auto-size ones pass by pass,
 * until a pass clamps none of them.
 */
#include "desktop/ui/header_widths.h"

#include <algorithm>

std::vector<int> ShareHeaderWidths(const std::vector<HeaderWidthLimits>& sections, int client_width) {
    std::vector<int> widths;
    std::vector<size_t> sharing;
    int free_width = client_width;
    for (size_t i = 0; i < sections.size(); ++i) {
        widths.push_back(sections[i].width);
        if (sections[i].auto_size) sharing.push_back(i);
        else free_width -= sections[i].width;
    }
    bool changed = true;
    while (changed && !sharing.empty()) {
        changed = false;
        const int n = static_cast<int>(sharing.size());
        // With 100 free and two sections, the first limited to 20, the first pass gives 20 and 50;
        // the second shares the remaining 80 and overwrites the 50 with 80.
        const int share = free_width / n;
        const int remainder = free_width % n;
        std::vector<size_t> still;
        for (size_t k = 0; k < sharing.size(); ++k) {
            const HeaderWidthLimits& s = sections[sharing[k]];
            const int wanted = share + (k == 0 ? remainder : 0);
            // The inner max lets the minimum win when the limits cross, because std::clamp needs
            // its low bound not above its high one.
            const int limited = std::clamp(wanted, s.min_width, std::max(s.min_width, s.max_width));
            widths[sharing[k]] = limited;
            if (limited != wanted) {
                free_width -= limited;
                changed = true;
            } else {
                still.push_back(sharing[k]);
            }
        }
        sharing.swap(still);
    }
    return widths;
}
