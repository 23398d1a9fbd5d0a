/*
 * Keeps one process-wide painter pointer that is never null, because installing null puts the
 * do-nothing painter in its place; Painter() can therefore dereference it without a check.
 */
#include "dictionary/caption_painter.h"

#include <atomic>

#include "foundation/seams.h"

namespace {

class NullPainter final : public CaptionPainter {
public:
    int Draw4Text(DrawContext*, const char16_t*, DrawRect* rect, int, unsigned) override {
        if (rect) rect->bottom = rect->top;
        return 0;
    }
    void InvertRect(DrawContext*, const DrawRect&) override {}
    int BorderWidth() override { return 1; }
    void SetZoom(DrawContext*, int, int, int, int) override {}
};

NullPainter g_null_painter;
std::atomic<CaptionPainter*> g_painter{&g_null_painter};

}  // namespace

QARN_SEAM("SetCaptionPainter", [] { return g_painter.load() == &g_null_painter; });

CaptionPainter& Painter() { return *g_painter.load(); }

CaptionPainter* SetCaptionPainter(CaptionPainter* painter) {
    // The default painter is reported as null, so the answer can be passed back here to restore
    // what stood before.
    CaptionPainter* old = g_painter.exchange(painter ? painter : &g_null_painter);
    return old == &g_null_painter ? nullptr : old;
}
