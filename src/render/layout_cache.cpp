/*
 * Keeps finished text layouts in a list ordered by last use, with a hash index of iterators into
 * it, and paints their pieces from stored glyphs. A caller builds a key with KeyOf and asks Find.
 * On a hit, Restore turns the entry back into placed pieces with fonts; on a miss, the caller lays
 * the text out and hands the result to Store, which may refuse it. Each entry also holds one
 * ShapedText per piece, which moves from plain drawing to stored glyphs over repeated calls of
 * Draw on the same target.
 */
#include "render/layout_cache.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <functional>
#include <string_view>

#include "render/char_step.h"

namespace {

// Characters whose drawing by TextOut a laid-out glyph run might not
// repeat exactly: controls, invisible format characters, separators,
// object replacements and right-to-left scripts.
bool DrawnPlainOnly(char16_t c) {
    // The test sees single UTF-16 units, so right-to-left scripts beyond the 16-bit range are
    // caught by their high surrogates: 0xD802 and 0xD803 lead U+10800 to U+10FFF, 0xD83A and
    // 0xD83B lead U+1E800 to U+1EFFF.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x0590 && c <= 0x08FF) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0xFFF9 && c <= 0xFFFC) ||
           c == 0xD802 || c == 0xD803 || c == 0xD83A || c == 0xD83B;
}

bool Decorated(const QFont& font) { return font.underline() || font.strikeOut() || font.overline(); }

// An image is compared in dots per metre because its dpi is rounded: 3780 and 3790 dots per metre
// both report 96 dpi. Other devices give dpi. The result is only good for comparing, not for
// computing.
int DotsX(const QPaintDevice* device) {
    const QImage* image = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    return image ? image->dotsPerMeterX() : (device ? device->logicalDpiX() : 0);
}

int DotsY(const QPaintDevice* device) {
    const QImage* image = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    return image ? image->dotsPerMeterY() : (device ? device->logicalDpiY() : 0);
}

// A layout whose result depends on link state beyond the text: boxes take
// their state from the link list, and links being collected are added to it.
bool MayTouchLinks(std::u16string_view text) {
    // Errs on the side of true: with a '<' anywhere, any adjacent b and x in either case is
    // enough, so "1 < 2 abx" counts too. A false alarm only costs the caching of that text.
    if (text.find(u'<') == std::u16string_view::npos) return false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] | 0x20) == u'b' && (text[i + 1] | 0x20) == u'x') return true;
    }
    return false;
}

}  // namespace

// --- ShapedText --------------------------------------------------------------

bool ShapedText::SameTarget(const QPainter& painter) const {
    const QPaintDevice* device = painter.device();
    return state_ != State::kNone && DotsX(device) == dpmX_ && DotsY(device) == dpmY_ &&
           device->devicePixelRatio() == ratio_ && int(painter.layoutDirection()) == direction_ &&
           painter.font() == font_;
}

// Needs an active painter, since the device is dereferenced. Dropping the runs here keeps glyphs
// made for another font or resolution from being painted on the new target.
void ShapedText::Remember(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    state_ = State::kDrawnOnce;
    runs_.clear();
    font_ = painter.font();
    dpmX_ = DotsX(device);
    dpmY_ = DotsY(device);
    ratio_ = device->devicePixelRatio();
    direction_ = int(painter.layoutDirection());
}

void ShapedText::Shape(const QPainter& painter, const char16_t* s, int n) {
    // Set first, so that every early return below leaves the piece to TextOutWidth until the
    // target changes; only the last statement marks it as shaped.
    state_ = State::kPlain;
    if (Decorated(font_) || std::any_of(s, s + n, DrawnPlainOnly)) return;
    // One line, unwrapped, as QPainter::drawText shapes a string.
    QTextLayout layout(QString(reinterpret_cast<const QChar*>(s), n), font_, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    // Over a million pixels, so that the width does not limit the line.
    line.setLineWidth(1 << 20);
    layout.endLayout();
    // A line that took fewer units than given would lose the rest of the text when drawn from its
    // glyphs.
    if (line.textLength() != n) return;
    // Draw subtracts this to bring the two baselines together: with y 10, a font ascent of 14 and
    // a line ascent of 13, the origin is 11 and the baseline 24.
    ascent_ = line.ascent();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    runs_.assign(runs.begin(), runs.end());
    state_ = State::kShaped;
}

// The first call on a target draws plainly, the second shapes and paints, later ones only paint.
// The text is not compared with what was shaped, so one object must be given the same s and n each
// time.
void ShapedText::Draw(DrawContext* dc, int x, int y, const char16_t* s, int n, int width) {
    if (!dc || !dc->CanDraw() || !s || n <= 0) return;
    QPainter& painter = *dc->painter;
    // Setting a pen from a colour makes it solid, so the glyph path would show text that a NoPen
    // painter leaves out.
    if (!dc->font || painter.pen().style() == Qt::NoPen) {
        TextOutWidth(dc, x, y, s, n, width);
        return;
    }
    if (!SameTarget(painter)) {
        Remember(painter);
        TextOutWidth(dc, x, y, s, n, width);
        return;
    }
    if (state_ == State::kDrawnOnce) Shape(painter, s, n);
    if (state_ == State::kPlain) {
        TextOutWidth(dc, x, y, s, n, width);
        return;
    }
    const TextMetrics& m = dc->font->Metrics();
    painter.fillRect(QRect(x, y, width, dc->font->charHeight), ToQColor(dc->bgColor));
    painter.setPen(ToQColor(dc->textColor));
    // The glyph positions are on the line's baseline; TextOut puts the
    // baseline at y + ascent.
    const QPointF origin(x, y + m.Ascent() - ascent_);
    for (const QGlyphRun& run : runs_) painter.drawGlyphRun(origin, run);
}

// --- LayoutKey ---------------------------------------------------------------

bool LayoutKey::operator==(const LayoutKey& other) const {
    return width == other.width && firstIndent == other.firstIndent && tabCol == other.tabCol &&
           wordBreak == other.wordBreak && markup == other.markup && showEx == other.showEx &&
           boxOpenAlways == other.boxOpenAlways && links == other.links && linkColor == other.linkColor &&
           bottom == other.bottom && !base.Differs(other.base) && text == other.text;
}

// Leaves out several compared fields, such as tabCol and markup; keys differing only there share a
// hash and are told apart by operator==.
size_t LayoutKey::Hash() const {
    size_t h = std::hash<std::u16string_view>()(text);
    const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(size_t(width));
    mix(size_t(firstIndent));
    mix(size_t(unsigned(bottom)));
    mix(size_t(base.style) | size_t(uint8_t(base.height)) << 8 | size_t(uint8_t(base.step)) << 16);
    mix(size_t(base.color) << 24 ^ base.bgColor);
    return h;
}

// --- TextLayoutCache ---------------------------------------------------------

LayoutKey TextLayoutCache::KeyOf(const TNFONT* base, const char16_t* text, int length, const DrawRect& rect,
                                 const Draw4Params& params, bool links) {
    LayoutKey key;
    // A negative length gives an empty text here, while LayoutText reads it as "up to the
    // terminator", so the count must be resolved before. The key's bottom stays INT_MAX unless the
    // caller sets it.
    key.text.assign(text, size_t(std::max(length, 0)));
    key.base = base->attr;
    key.linkColor = base->linkColor;
    key.width = rect.right - rect.left;
    key.firstIndent = params.firstIndent;
    key.tabCol = params.tabCol;
    key.wordBreak = params.wordBreak;
    key.markup = params.markup;
    key.showEx = params.showEx;
    key.boxOpenAlways = params.boxOpenAlways;
    key.links = links;
    return key;
}

// Runs in Find as well as Store, so even a lookup can empty the cache and end pointers handed out
// earlier.
void TextLayoutCache::CheckApplicationFont() {
    const QFont app = QGuiApplication::font();
    if (appFontSet_ && app == appFont_) return;
    Clear();
    appFont_ = app;
    appFontSet_ = true;
}

CachedLayout* TextLayoutCache::Find(const LayoutKey& key) {
    CheckApplicationFont();
    auto [from, to] = index_.equal_range(key.Hash());
    for (auto it = from; it != to; ++it) {
        if (!(it->second->key == key)) continue;
        // Splicing relinks the node without moving it, so the iterators in the index stay valid.
        order_.splice(order_.begin(), order_, it->second);
        ++hits;
        return &*it->second;
    }
    return nullptr;
}

CachedLayout* TextLayoutCache::Store(LayoutKey key, const TDispLinesInfo& lines, const TNFONT* base, int top) {
    if (capacity_ == 0 || (key.links && MayTouchLinks(key.text))) return nullptr;
    CachedLayout entry;
    entry.fontOf.reserve(lines.lines.size());
    for (const TDispLineInfo& piece : lines.lines) {
        // Such a piece points at a link of the caller's list, which the entry could outlive.
        if (piece.attr.subst) return nullptr;
        int font = -1;
        if (piece.font != base) {
            if (!piece.font) return nullptr;
            auto same = std::find_if(entry.fonts.begin(), entry.fonts.end(),
                                     [&](const TFontAttr& a) { return !a.Differs(piece.font->attr); });
            // Taken before push_back, which may invalidate `same`. For pieces in base, bold, base,
            // bold, fontOf becomes -1, 0, -1, 0 with one stored attribute.
            font = int(same - entry.fonts.begin());
            if (same == entry.fonts.end()) entry.fonts.push_back(piece.font->attr);
        }
        entry.fontOf.push_back(font);
    }
    CheckApplicationFont();
    entry.key = std::move(key);
    entry.lines.maxWidth = lines.maxWidth;
    entry.lines.height = lines.height;
    entry.lines.lineCount = lines.lineCount;
    entry.lines.lastRight = lines.lastRight;
    entry.lines.lastTop = lines.lastTop - top;
    entry.lines.lastHeight = lines.lastHeight;
    entry.lines.cut = lines.cut;
    entry.lines.lineHeights = lines.lineHeights;
    entry.lines.lines = lines.lines;
    for (TDispLineInfo& piece : entry.lines.lines) {
        // A piece at 118 in a rectangle at 100 is kept as 18 and comes back at 58 for a rectangle
        // at 40.
        piece.top -= top;
        piece.font = nullptr;
    }
    entry.shaped.resize(entry.lines.lines.size());
    while (order_.size() >= capacity_) DropLeastRecent();
    order_.push_front(std::move(entry));
    // Hashed from the stored key, as the parameter has been moved from.
    index_.emplace(order_.front().key.Hash(), order_.begin());
    ++stores;
    return &order_.front();
}

void TextLayoutCache::Restore(const CachedLayout& entry, TNFONT* base, int top, TFontAttrMap* fonts,
                              TDispLinesInfo* lines) {
    const TDispLinesInfo& kept = entry.lines;
    lines->maxWidth = kept.maxWidth;
    lines->height = kept.height;
    lines->lineCount = kept.lineCount;
    lines->lastRight = kept.lastRight;
    lines->lastTop = kept.lastTop + top;
    lines->lastHeight = kept.lastHeight;
    lines->cut = kept.cut;
    lines->lineHeights = kept.lineHeights;
    lines->lines = kept.lines;
    // Fonts already resolved in this call, so each attribute is looked up or created once however
    // many pieces use it. New ones belong to `fonts`, which must outlive the restored lines.
    std::vector<TNFONT*> made(entry.fonts.size(), nullptr);
    for (size_t i = 0; i < lines->lines.size(); ++i) {
        TDispLineInfo& piece = lines->lines[i];
        piece.top += top;
        const int f = entry.fontOf[i];
        if (f < 0) {
            piece.font = base;
            continue;
        }
        TNFONT*& font = made[size_t(f)];
        if (!font) {
            font = fonts->Find(entry.fonts[size_t(f)]);
            if (!font) font = fonts->Insert(std::make_unique<TNFONT>(base->dc, entry.fonts[size_t(f)], 0));
        }
        piece.font = font;
    }
}

// The list must not be empty. The index entry is matched by iterator, since other layouts may
// share the hash, and goes first, while the node it refers to still exists.
void TextLayoutCache::DropLeastRecent() {
    auto [from, to] = index_.equal_range(order_.back().key.Hash());
    for (auto it = from; it != to; ++it) {
        if (it->second == std::prev(order_.end())) {
            index_.erase(it);
            break;
        }
    }
    order_.pop_back();
}

void TextLayoutCache::SetCapacity(size_t capacity) {
    capacity_ = capacity;
    while (order_.size() > capacity_) DropLeastRecent();
}

// The counters, the capacity and the remembered application font are kept.
void TextLayoutCache::Clear() {
    index_.clear();
    order_.clear();
}
