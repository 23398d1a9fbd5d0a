/*
 * Turns a typed point size into tenths and then into a negative pixel height, using integer
 * arithmetic only.
 */
#include "options/font_size.h"

int ParsePointTenths(const char16_t* text) {
    if (!text) return 0;
    long long whole = 0;
    int tenth = 0;
    bool point = false;
    for (const char16_t* p = text; *p; ++p) {
        if (*p >= u'0' && *p <= u'9') {
            if (!point) {
                // Digits are dropped once whole reaches 100000, so it stays at most 999999 and the
                // returned tenths fit an int.
                if (whole < 100000) whole = whole * 10 + (*p - u'0');
            } else {
                tenth = *p - u'0';
                break;
            }
        } else if (*p == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return static_cast<int>(whole * 10 + tenth);
}

int PointTenthsToHeight(int tenths, int dpi) {
    const long long t = static_cast<long long>(tenths) * dpi / 72;
    return static_cast<int>(-(t / 10) - (t % 10 >= 5 ? 1 : 0));
}
