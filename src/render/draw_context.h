// DrawContext: the renderer's device context. It carries the target (a
// backing QImage with a QPainter open on it, or none when only measuring),
// the current text and background colours, the selected font and the
// text-metrics back end through which every font on it is measured.
//
// The drawing operations below paint into the image at once; nothing waits
// for a paint event. Without a target they do nothing.
//
// Ownership: borrows the image, the painter, the font and the back end; all
// must outlive the context while they are set.
// Threads: GUI thread only.
#pragma once

#include <QColor>
#include <cstdint>

#include "dictionary/caption_painter.h"
#include "render/text_metrics.h"

class QImage;
class QPainter;
class TextLayoutCache;
class THyperLinks;
struct TNFONT;

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;

inline constexpr COLORREF RGBColor(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
inline QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline COLORREF FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

struct DrawContext {
    QImage* image = nullptr;
    QPainter* painter = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bgColor = 0xFFFFFF;
    // The selected font; null stands for the stock system font.
    TNFONT* font = nullptr;
    const MetricsBackend* metrics = &QtMetrics();
    // Layouts the text output keeps and finds again (layout_cache.h); none:
    // every text is laid out anew. Borrowed.
    TextLayoutCache* layouts = nullptr;
    // The control the drawing lands in (a QWidget), on which embedded views
    // of objects are made; null when there is none (off-screen drawing).
    void* parent_control = nullptr;
    // While a view draws an attached object for real: the links of the
    // entry's line and the object's owner value (64 + its index). An object
    // that lays out links of its own (a book reference) fills their areas
    // there, in the context's coordinates. Null otherwise.
    THyperLinks* objectLinks = nullptr;
    int objectOwner = 0;

    // A context that only measures, through `backend`.
    explicit DrawContext(const MetricsBackend& backend = QtMetrics()) : metrics(&backend) {}
    // A context that draws into `target` through `painter` (open on it).
    DrawContext(QImage& target, QPainter& open_painter, const MetricsBackend& backend = QtMetrics())
        : image(&target), painter(&open_painter), metrics(&backend) {}
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    bool CanDraw() const { return image != nullptr && painter != nullptr; }
};

// Selects `font` (null: the stock system font) and answers the font that was
// selected; with a painter, the painter takes the font's QFont.
TNFONT* SelectFont(DrawContext* dc, TNFONT* font);

// Text output: the run's cell (its width, the selected font's ascent +
// descent high) is filled in the background colour, then the n units at s
// are drawn in the text colour with their baseline at y + ascent.
void TextOut(DrawContext* dc, int x, int y, const char16_t* s, int n);
// TextOut for a run whose width in the selected font is known (measured by
// the layout), so it is not measured again.
void TextOutWidth(DrawContext* dc, int x, int y, const char16_t* s, int n, int width);
void FillRect(DrawContext* dc, const DrawRect& rect, COLORREF color);
// XOR with white: a second inversion of the same rectangle restores every
// pixel.
void InvertRect(DrawContext* dc, const DrawRect& rect);
