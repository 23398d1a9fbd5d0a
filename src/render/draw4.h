// The entry renderer's text output: Draw4Text lays a text written in the
// entry mark-up out in a rectangle (line_layout.h) and then draws it into
// the font's context, or only measures it and hit-tests a point. Drawing
// also inverts the emphasis bands and the selection and fills the areas of
// links (enph_text.h); every call leaves the geometry of its last line in
// the drawing parameters (draw4_params.h) for the caller.
//
// Pieces sit on their line's bottom, 2 pixels above it; the text is drawn
// opaque, each piece's cell in its background colour. A call makes its own
// font cache and releases it, and every font it selected, before it returns.
// Through a context that keeps layouts (DrawContext::layouts), a text laid
// out before with the same inputs is not laid out again, and its pieces are
// drawn from glyphs shaped before (layout_cache.h); the pixels are the same.
// Text on rows the painter's clip keeps far away from is not output.
//
// Threads: GUI thread only (the drawing parameters are one unguarded record).
#pragma once

#include "dictionary/caption_painter.h"
#include "render/draw4_params.h"
#include "render/enph_text.h"
#include "render/hit_info.h"

struct TNFONT;
struct TDispLineInfo;
class THyperLinks;

// Flags of Draw4Text beyond kDrawTextDraw (0x01) and kDrawTextMeasure
// (0x400, measure and hit-test only; nothing is drawn).
inline constexpr unsigned kDrawTextFillRight = 0x0002;   // fill right of each line up to `width`
inline constexpr unsigned kDrawTextSelUpdate = 0x0100;   // invert only the changed selection
inline constexpr unsigned kDrawTextExactHit = 0x0200;    // the character under the point, no rounding
inline constexpr unsigned kDrawTextReverse = 0x1000;     // text in the background colour on the text colour
inline constexpr unsigned kDrawTextItemOnly = 0x2000;    // callers' own; ignored here

// Lays `text` out in `rect` (its width is the line width) and draws it, or
// with kDrawTextMeasure measures it and hit-tests `pos`. `width` is how far
// backgrounds are filled. `links` receives the links the mark-up opens.
// Answers the height of the laid-out text; with kDrawTextMeasure the
// rectangle's bottom becomes top + height, and when the text took at most
// one line its right edge becomes the x where it ended. An empty text or a
// rectangle narrower than one pixel draws nothing and answers 0.
int Draw4Text(TNFONT* font, const char16_t* text, DrawRect* rect, int width, unsigned flags,
              Draw4PosInfo* pos = nullptr, EnphTextVec* spans = nullptr, THyperLinks* links = nullptr);
// For text that continues a line an earlier call began: the first line
// starts at the parameters' firstIndent; the call leaves firstIndent at
// the x where the text ended and, when it took more than one line, the
// rectangle's top at its last line, so the next piece continues there.
int Draw4TextContinued(TNFONT* font, const char16_t* text, DrawRect* rect, int width, unsigned flags,
                       Draw4PosInfo* pos = nullptr, EnphTextVec* spans = nullptr);

// Draws one piece with its tail: `tlength` units of text, then the
// characters up to `length`: a TAB advances to the next multiple of
// `tab_width`, CR or LF stops, any other character is drawn as "." one full
// stop wide. When tlength equals length the whole piece is walked as tail.
// Answers the x reached.
int TabbedTextOutEx(TNFONT* font, int x, int y, const char16_t* text, int length, int tlength, int tab_width);

// The character index of `run` under the point of `pos` (relative to
// rect.left), or -1: the nearer character boundary, or with
// kDrawTextExactHit the character itself. `chars` are the run's characters.
int HitTestX(TNFONT* font, const TDispLineInfo& run, const char16_t* chars, const DrawRect& rect, unsigned flags,
             const Draw4PosInfo& pos, const Draw4Params& params);
