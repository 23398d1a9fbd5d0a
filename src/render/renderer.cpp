/*
 * Connects the drawing code to the rest of the program through hooks: a factory for link lists, a
 * painter for captions and a maker for highlight dictionaries. Caption calls then arrive at the
 * painter object, which turns a DrawContext and a rectangle into a Draw4Text call and writes the
 * resulting extent back into the rectangle.
 */
#include "render/renderer.h"

#include <QPainter>
#include <QTransform>
#include <climits>
#include <memory>

#include "dictionary/caption_painter.h"
#include "groups/search_pool.h"
#include "render/draw4.h"
#include "render/font_attr.h"
#include "render/hl_dic.h"
#include "render/hyper_link.h"

namespace {

PoolLinks* MakeItemLinks() { return new THyperLinks; }

constexpr COLORREF kCaptionLinkColor = RGBColor(0, 0, 255);

// Captions of attached objects, drawn in the context's selected font (the
// application font when none is selected).
class RendererCaptionPainter final : public CaptionPainter {
public:
    int Draw4Text(DrawContext* dc, const char16_t* markup, DrawRect* rect, int width, unsigned flags) override {
        if (!dc || !rect) return 0;
        std::unique_ptr<TNFONT> own;
        TNFONT* font = dc->font;
        // The fallback font is owned by this call and must outlive the Draw4Text below, which
        // draws through the plain pointer.
        if (!font) {
            own = std::make_unique<TNFONT>(dc, TFontAttr{}, kCaptionLinkColor);
            font = own.get();
        }
        // The caption runs down as far as it needs.
        DrawRect r{rect->left, rect->top, rect->left + width, INT_MAX / 2};
        unsigned f = (flags & kDrawTextMeasure) ? kDrawTextMeasure : kDrawTextDraw;
        int h = ::Draw4Text(font, markup, &r, width, f);
        rect->right = rect->left + GetDraw4Params().maxWidth;
        rect->bottom = rect->top + h;
        return h;
    }

    void InvertRect(DrawContext* dc, const DrawRect& rect) override { ::InvertRect(dc, rect); }

    int BorderWidth() override { return 1; }

    void SetZoom(DrawContext* dc, int x, int y, int zoom_x, int zoom_y) override {
        if (!dc || !dc->painter) return;
        if (zoom_x == 100 && zoom_y == 100) {
            dc->painter->resetTransform();
            return;
        }
        // QTransform applies the last step first, so (x, y) stays fixed: with x = 10 and zoom_x =
        // 200, 15 becomes 5, then 10, then 20.
        QTransform t;
        t.translate(x, y);
        t.scale(zoom_x / 100.0, zoom_y / 100.0);
        t.translate(-x, -y);
        dc->painter->setTransform(t);
    }
};

}  // namespace

void InstallRenderer() {
    // Static, so the address handed over below stays valid after this function returns.
    static RendererCaptionPainter painter;
    SetPoolLinksFactory(&MakeItemLinks);
    SetCaptionPainter(&painter);
    InstallHLDicMaker();
}
