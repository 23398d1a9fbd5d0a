// TextLayoutCache: the laid-out pieces of texts drawn before, and the glyphs
// shaped for them, so that drawing or measuring a text again at the same
// width, in the same fonts and with the same drawing parameters only paints.
//
// A context opts in by pointing DrawContext::layouts at a cache; the text
// output (draw4.h) then looks every layout up before laying it out and keeps
// what it laid out. An entry is found only by everything the layout depends
// on: the text itself, the rectangle's width, the first-line indent, the
// base font's whole attribute with its link colour, the layout parameters
// (tabs, word breaks, mark-up, examples, boxes) and whether a link list was
// given, and only on the Qt metrics back end. So a changed entry text,
// width, font or display option can never meet a stale layout; a changed
// application font empties the cache. Layouts that read or change link
// state (boxes, links being collected) are never kept, since their result
// depends on more than the text.
//
// Pieces are kept with tops relative to the rectangle's top and without
// fonts: a hit gives them the caller's base font and fonts of its own cache,
// as LayoutText would have. Each piece may carry the glyphs shaped for it
// when drawn a second time (ShapedText), reused while the painter's font and
// device stay the same.
//
// Bounded: at most `capacity` layouts, the least recently used going first.
// Ownership: the owner of the context owns the cache (the word list's page
// does); the context only borrows it. Pointers to entries stay valid until
// the next Store, SetCapacity or Clear.
// Threads: GUI thread only.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/draw4_params.h"
#include "render/font_attr.h"
#include "render/line_layout.h"

// The glyphs of one piece as the painter draws them, shaped once. The
// first drawing of a piece is TextOut's; a piece drawn again is shaped for
// its painter, so a text drawn only once costs no more than before.
class ShapedText {
public:
    // Draws the n units at s like TextOut with the piece's known width, from
    // the glyphs shaped before when the painter's font and device are those
    // they were shaped for. Text that the shaped form could draw differently
    // (decorated fonts, separators, controls) is always drawn by TextOut.
    void Draw(DrawContext* dc, int x, int y, const char16_t* s, int n, int width);

private:
    enum class State { kNone, kDrawnOnce, kShaped, kPlain };
    bool SameTarget(const QPainter& painter) const;
    void Remember(const QPainter& painter);
    void Shape(const QPainter& painter, const char16_t* s, int n);

    State state_ = State::kNone;
    QFont font_;
    int dpmX_ = 0, dpmY_ = 0;
    qreal ratio_ = 1;
    int direction_ = 0;
    qreal ascent_ = 0;
    std::vector<QGlyphRun> runs_;
};

struct LayoutKey {
    std::u16string text;
    TFontAttr base;
    COLORREF linkColor = 0;
    int width = 0;
    int firstIndent = 0;
    int tabCol = 0;
    uint8_t wordBreak = 0, markup = 0, showEx = 0, boxOpenAlways = 0;
    bool links = false;
    // How far below the rectangle's top the layout was asked to go (the
    // layout bottom less the top); INT_MAX for the whole text. A layout cut
    // there is kept under it, one of the whole text under INT_MAX.
    int bottom = INT_MAX;

    bool operator==(const LayoutKey& other) const;
    size_t Hash() const;
};

struct CachedLayout {
    LayoutKey key;
    // The pieces with tops relative to 0 and null fonts; fontOf names each
    // piece's font: -1 the base font, else an index into `fonts`.
    TDispLinesInfo lines;
    std::vector<int> fontOf;
    std::vector<TFontAttr> fonts;
    std::vector<ShapedText> shaped;   // one per piece
};

class TextLayoutCache {
public:
    explicit TextLayoutCache(size_t capacity = 2048) : capacity_(capacity) {}
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The key of a layout of `text` (`length` units) as LayoutText would
    // make it with these arguments.
    static LayoutKey KeyOf(const TNFONT* base, const char16_t* text, int length, const DrawRect& rect,
                           const Draw4Params& params, bool links);
    CachedLayout* Find(const LayoutKey& key);
    // Keeps a layout made at rectangle top `top` with base font `base`;
    // answers the entry, or null when the layout is not one to keep.
    CachedLayout* Store(LayoutKey key, const TDispLinesInfo& lines, const TNFONT* base, int top);
    // Fills `lines` from `entry` for a rectangle at `top`: the base font is
    // `base`, the other fonts come from (and go into) `fonts`.
    static void Restore(const CachedLayout& entry, TNFONT* base, int top, TFontAttrMap* fonts, TDispLinesInfo* lines);

    void Clear();
    // At most `capacity` layouts from now on (0 keeps none), the least
    // recently used going first.
    void SetCapacity(size_t capacity);
    size_t Count() const { return order_.size(); }
    // Lookups answered from the cache and layouts stored, for tests and
    // diagnostics.
    uint64_t hits = 0;
    uint64_t stores = 0;

private:
    void CheckApplicationFont();
    void DropLeastRecent();

    size_t capacity_;
    QFont appFont_;
    bool appFontSet_ = false;
    std::list<CachedLayout> order_;   // most recently used first
    std::unordered_multimap<size_t, std::list<CachedLayout>::iterator> index_;
};
