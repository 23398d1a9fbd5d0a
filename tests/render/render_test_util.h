// Shared by the renderer's tests: a measuring context over the fixed-width
// metrics (every unit 8 pixels, wide characters 16, lines 16 high) with its
// base font, and a layout helper that keeps the font cache alive while its
// result is inspected.
#pragma once

#include <memory>
#include <string>

#include "render/draw_context.h"
#include "render/font_attr.h"
#include "render/hyper_link.h"
#include "render/line_layout.h"

inline constexpr COLORREF kTestLinkColor = 0x00AA00;

struct FakeSurface {
    explicit FakeSurface(int unit = 8) : backend(unit, 12, 4, 0), dc(backend), base(&dc, TFontAttr{}, kTestLinkColor) {}

    TDispLinesInfo Lay(const std::u16string& text, int width, const Draw4Params& params = Draw4Params{},
                       THyperLinks* links = nullptr) {
        TDispLinesInfo out;
        DrawRect rect{0, 0, width, 1000};
        LayoutText(&base, &out, text.c_str(), rect, params, &cache, links, int(text.size()));
        return out;
    }

    FixedMetricsBackend backend;
    DrawContext dc;
    TNFONT base;
    TFontAttrMap cache;
};

inline std::u16string PieceText(const std::u16string& text, const TDispLineInfo& piece) {
    return text.substr(size_t(piece.loc), size_t(piece.tlength));
}
