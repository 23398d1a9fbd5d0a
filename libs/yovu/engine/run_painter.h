// RunPainter: how the decoder draws. It turns the host's Draw4Context (a
// QPainter open on a QImage, a line height, colours, a font) into the
// entry renderer's context and font, draws each run through the renderer's
// Draw4TextContinued at the pen (plain text: the mark-up is off, so tag
// text shows as it stands), and copies gaiji cells from a font bitmap in
// the text colour.
//
// Ownership: borrows the host's painter and image for one decoding call.
// Threads: the GUI thread (the renderer's parameters are one record).
#pragma once

#include <QColor>
#include <cstdint>
#include <memory>
#include <string>

#include "yovu.h"

class EnphTextVec;
struct DrawContext;
struct TNFONT;

namespace yovu {

struct GaijiBitmap;

class RunPainter {
public:
    RunPainter(Draw4Context& context, const EPRect& rect, uint32_t flags);
    ~RunPainter();
    RunPainter(const RunPainter&) = delete;
    RunPainter& operator=(const RunPainter&) = delete;

    bool Ready() const { return font_ != nullptr; }
    int LineHeight() const { return line_height_; }
    // Draws the run at (x, y) in `color` (0x00BBGGRR); moves the pen to where
    // the run ended. Answers the greatest right edge reached.
    int DrawRun(const std::u16string& text, int& x, int& y, uint32_t color, EnphTextVec* spans);
    // Copies one cell (natural size, or stretched to the line height when
    // the font's height differs by more than 2) at the pen; `draw` false
    // only advances. Answers the advance.
    int DrawGaiji(const GaijiBitmap& font, int cell, bool wide, int x, int y, bool draw);
    uint32_t TextColor() const { return text_color_; }
    uint32_t LinkColor() const { return link_color_; }

private:
    std::unique_ptr<DrawContext> dc_;
    std::unique_ptr<TNFONT> font_;
    EPRect rect_;
    uint32_t flags_;
    int line_height_ = 16;
    uint32_t text_color_ = 0;
    uint32_t link_color_ = 0;
};

}  // namespace yovu
