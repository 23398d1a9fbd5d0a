// CaptionPainter: what the attached objects' drawing needs of the entry
// renderer (laying out and drawing a caption in the mark-up, inverting
// rectangles for frames, the border width, the zoom mapping). The engine
// links no drawing code: until the renderer installs its painter, the
// default one draws nothing and measures every text as 0 high.
//
// Ownership: an installed painter belongs to its installer and must outlive
// its installation.
// Threads: installed at start-up; used on the GUI thread.
#pragma once

// The renderer's drawing context (a backing image and its painter state).
struct DrawContext;

struct DrawRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Flags of Draw4Text.
inline constexpr unsigned kDrawTextDraw = 0x01;
inline constexpr unsigned kDrawTextMeasure = 0x400;

class CaptionPainter {
public:
    virtual ~CaptionPainter() = default;
    // Lays `markup` out in `width` from the rectangle's left and top, sets its
    // bottom (and right, to the text's extent) and answers the height; draws
    // with kDrawTextDraw, only measures with kDrawTextMeasure.
    virtual int Draw4Text(DrawContext* dc, const char16_t* markup, DrawRect* rect, int width, unsigned flags) = 0;
    virtual void InvertRect(DrawContext* dc, const DrawRect& rect) = 0;
    virtual int BorderWidth() = 0;
    // Zoom mapping: scale x by zoom_x and y by zoom_y percent around (x, y);
    // both 100 restores the plain mapping.
    virtual void SetZoom(DrawContext* dc, int x, int y, int zoom_x, int zoom_y) = 0;
};

CaptionPainter& Painter();
// Installs a painter (null restores the default); answers the previous one.
CaptionPainter* SetCaptionPainter(CaptionPainter* painter);
