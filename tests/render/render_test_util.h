// Shared by the renderer's tests: a measuring context over the fixed-width
// metrics (every unit 8 pixels, wide characters 16, lines 16 high) with its
// base font, and a layout helper that keeps the font cache alive while its
// result is inspected; a drawing context over the same metrics on a white
// image, one over the Qt metrics, and the box and count of the pixels of
// one colour.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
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

// Draws into a white RGB32 image through the fixed metrics. Text and
// background start white, so glyphs leave no ink and inverted bands show
// as black.
struct PaintSurface {
    explicit PaintSurface(int width = 200, int height = 120, int unit = 8)
        : backend(unit, 12, 4, 0), image(width, height, QImage::Format_RGB32), painter(&Blank(image)),
          dc(image, painter, backend), base(&dc, TFontAttr{}, kTestLinkColor) {
        dc.textColor = 0xFFFFFF;
        dc.bgColor = 0xFFFFFF;
    }
    static QImage& Blank(QImage& image) {
        image.fill(Qt::white);
        return image;
    }

    FixedMetricsBackend backend;
    QImage image;
    QPainter painter;
    DrawContext dc;
    TNFONT base;
};

// Draws into a white RGB32 image through the Qt metrics.
struct QtCanvas {
    QtCanvas(int w, int h) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    QImage image;
    QPainter painter;
    DrawContext dc{image, painter};
};

struct ColorArea {
    QRect box;      // bounding box of the pixels of the colour
    int count = 0;  // how many there are
};

inline ColorArea AreaOf(const QImage& image, QRgb color) {
    ColorArea a;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF)) continue;
            a.box = a.box.united(QRect(x, y, 1, 1));
            ++a.count;
        }
    }
    return a;
}

// Bounding box of every pixel that is not white.
inline QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box = box.united(QRect(x, y, 1, 1));
    return box;
}

// True when the pixels of the colour are exactly the rectangle.
inline bool IsExactly(const ColorArea& a, const QRect& r) { return a.box == r && a.count == r.width() * r.height(); }
