/*
 * Resolves stored colours through the application palette, blends the cursor headword's colour and
 * reads the screen's resolution for the word-list view.
 */
#include "wordlist/view_colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

COLORREF SystemWindowColor() { return FromQColor(QGuiApplication::palette().color(QPalette::Base)); }
COLORREF SystemTextColor() { return FromQColor(QGuiApplication::palette().color(QPalette::Text)); }

// The default is tested before the mask, which would turn -1 into 0xFFFFFF, plain white.
COLORREF ResolveBackColor(COLORREF color) { return color == kColorDefault ? SystemWindowColor() : color & 0xFFFFFF; }
COLORREF ResolveTextColor(COLORREF color) { return color == kColorDefault ? SystemTextColor() : color & 0xFFFFFF; }

COLORREF MixCursorColor(COLORREF text_color, COLORREF back_color) {
    auto luma = [](int r, int g, int b) { return (299 * r + 587 * g + 114 * b) / 255; };
    const int tr = text_color & 0xFF, tg = (text_color >> 8) & 0xFF, tb = (text_color >> 16) & 0xFF;
    const int br = back_color & 0xFF, bg = (back_color >> 8) & 0xFF, bb = (back_color >> 16) & 0xFF;
    const int ty = luma(tr, tg, tb);
    const int dr = tr * 1000 / 255 - ty;
    const int db = tb * 1000 / 255 - ty;
    // Y runs from 0 to 1000 here. Black text on white gives ty 0 and y (0 + 1000) / 2 = 500, so
    // all three channels become 500 * 255 / 1000 = 127.
    const int y = (ty + luma(br, bg, bb)) / 2;
    const int r = (y + dr) * 255 / 1000;
    const int b = (y + db) * 255 / 1000;
    // Solves the luminance formula for green, so that the mixed colour keeps the averaged y.
    const int g = ((587 * y - 299 * dr - 114 * db) / 587) * 255 / 1000;
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return RGBColor(clamp(r), clamp(g), clamp(b));
}

int ScreenLogicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : 96;
}
