/*
 * Sets up a renderer context and font once, then draws runs that continue one another on the
 * host's image. The constructor leaves both unset when the context has no painter on an image, and
 * DrawRun then returns the pen's x unchanged. DrawRun passes the pen through the renderer's shared
 * parameters; DrawGaiji bypasses the renderer and only returns a width.
 */
#include "engine/run_painter.h"

#include <QPainter>

#include "engine/gaiji_font.h"
#include "render/draw4.h"
#include "render/draw4_params.h"
#include "render/draw_context.h"
#include "render/font_attr.h"

namespace yovu {

RunPainter::RunPainter(Draw4Context& context, const EPRect& rect, uint32_t flags) : rect_(rect), flags_(flags) {
    auto* painter = static_cast<QPainter*>(context.dc);
    if (painter == nullptr || painter->device() == nullptr || painter->device()->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(painter->device());
    line_height_ = context.lineHeight > 0 ? context.lineHeight : 16;
    text_color_ = context.textColor;
    link_color_ = context.linkColor;
    dc_ = std::make_unique<DrawContext>(*image, *painter);
    dc_->textColor = text_color_;
    TFontAttr attr;
    int pixels = context.fontHeight > 0 ? context.fontHeight : line_height_ - 2;
    // Clamped to 1..127 so that the negated value fits int8_t: 14 gives -14, 200 gives -127.
    attr.height = int8_t(-(pixels > 1 ? (pixels < 127 ? pixels : 127) : 1));
    if (context.faceName != nullptr && context.faceName[0] != 0) attr.faceName = __tnstrW(std::u16string_view(context.faceName));
    attr.color = text_color_;
    // The font keeps to dc_, so dc_ must be built first.
    font_ = std::make_unique<TNFONT>(dc_.get(), attr, link_color_);
}

RunPainter::~RunPainter() = default;

int RunPainter::DrawRun(const std::u16string& text, int& x, int& y, uint32_t color, EnphTextVec* spans) {
    if (!font_ || text.empty()) return x;
    Draw4Params& params = GetDraw4Params();
    const uint8_t markup = params.markup;
    params.markup = 0;
    // The pen travels as an indent: with left 10 and x 50 it is 40, and a returned 75 puts x at
    // 85.
    params.firstIndent = x - rect_.left;
    // With one line or less remaining, the bottom moves to four lines below the pen: y 90, bottom
    // 100 and line height 16 give 154.
    DrawRect r{rect_.left, y, rect_.right, rect_.bottom > y + line_height_ ? rect_.bottom : y + line_height_ * 4};
    const uint32_t saved = dc_->textColor;
    dc_->textColor = color;
    font_->attr.color = color;
    Draw4TextContinued(font_.get(), text.c_str(), &r, rect_.right - rect_.left, flags_, nullptr, spans);
    dc_->textColor = saved;
    font_->attr.color = saved;
    x = rect_.left + params.firstIndent;
    y = r.top;
    params.firstIndent = 0;
    params.markup = markup;
    int right = params.lastRight;
    if (rect_.left + params.maxWidth > right) right = rect_.left + params.maxWidth;
    return right;
}

int RunPainter::DrawGaiji(const GaijiBitmap& font, int cell, bool wide, int x, int y, bool draw) {
    // At line height 16, a font 18 high keeps its size; one 24 high becomes 16 wide, or 8 when
    // narrow.
    const bool natural = font.height - line_height_ <= 2 && line_height_ - font.height <= 2;
    const int w = natural ? font.width : (wide ? line_height_ : line_height_ / 2);
    const int h = natural ? font.height : line_height_;
    if (draw && dc_ && dc_->painter) {
        QImage glyph = font.bitmap.copy(font.CellRect(cell));
        glyph.setColor(0, ToQColor(text_color_).rgb() | 0xFF000000u);
        glyph.setColor(1, qRgba(0, 0, 0, 0));
        QImage argb = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        dc_->painter->drawImage(QRect(x, y, w, h), argb);
    }
    return w;
}

}  // namespace yovu
