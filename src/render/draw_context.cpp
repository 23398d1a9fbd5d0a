/*
 * Paints text cells, filled rectangles and inversions through the context's painter. Both text
 * calls end in one routine that fills the cell before drawing the glyphs over it, and each
 * operation returns early when there is no target or nothing to cover.
 */
#include "render/draw_context.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "render/font_attr.h"

namespace {

QRect ToQRect(const DrawRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void Output(DrawContext* dc, int x, int y, const char16_t* s, int n, int known_width) {
    if (!dc || !dc->CanDraw() || !s || n <= 0) return;
    QPainter& p = *dc->painter;
    int width, ascent, cell;
    if (dc->font) {
        const TextMetrics& m = dc->font->Metrics();
        // A negative known_width stands for "not measured", so a known width of 0 is still used as
        // given.
        width = known_width >= 0 ? known_width : m.Width(s, n);
        ascent = m.Ascent();
        cell = dc->font->charHeight;
    } else {
        QFontMetrics fm(p.font());
        width = fm.horizontalAdvance(QString::fromRawData(reinterpret_cast<const QChar*>(s), n));
        ascent = fm.ascent();
        cell = fm.ascent() + fm.descent();
    }
    p.fillRect(QRect(x, y, width, cell), ToQColor(dc->bgColor));
    p.setPen(ToQColor(dc->textColor));
    p.drawText(QPointF(x, y + ascent), QString::fromRawData(reinterpret_cast<const QChar*>(s), n));
}

}  // namespace

void TextOut(DrawContext* dc, int x, int y, const char16_t* s, int n) { Output(dc, x, y, s, n, -1); }

void TextOutWidth(DrawContext* dc, int x, int y, const char16_t* s, int n, int width) {
    Output(dc, x, y, s, n, width);
}

void FillRect(DrawContext* dc, const DrawRect& rect, COLORREF color) {
    if (!dc || !dc->CanDraw() || rect.right <= rect.left || rect.bottom <= rect.top) return;
    dc->painter->fillRect(ToQRect(rect), ToQColor(color));
}

void InvertRect(DrawContext* dc, const DrawRect& rect) {
    if (!dc || !dc->CanDraw() || rect.right <= rect.left || rect.bottom <= rect.top) return;
    QPainter& p = *dc->painter;
    QPainter::CompositionMode mode = p.compositionMode();
    // XOR with white flips the colour bits of the pixels. The earlier mode is put back afterwards,
    // because later fills and text through this painter would otherwise be XORed too.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(ToQRect(rect), Qt::white);
    p.setCompositionMode(mode);
}
