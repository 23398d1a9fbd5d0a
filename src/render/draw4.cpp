/*
 * Lays text out into pieces, then either draws them or finds the character under a point.
 * Draw4Text and Draw4TextContinued both run Draw4Common, which gets the pieces through Lay, kept
 * or fresh, and hands them to DrawPass, or to HitTestPass when kDrawTextMeasure is set. The shared
 * Draw4Params carry settings in and results out, among them the indent at which a continued text
 * resumes, so the order of calls matters. A piece's top is absolute, while its left counts from
 * the rectangle's left edge.
 */
#include "render/draw4.h"

#include <algorithm>
#include <QPainter>
#include <climits>
#include <cstdint>

#include "foundation/strings.h"
#include "render/char_step.h"
#include "render/font_attr.h"
#include "render/hyper_link.h"
#include "render/layout_cache.h"
#include "render/line_layout.h"
#include "render/markup.h"

namespace {

constexpr int kLineSpacing = 2;
// Any one of these bits marks the last piece of a line; both passes advance their line index on
// it.
constexpr int kEndsLine = kTokEnd | kTokLineEnd | kPieceWrapped;
constexpr int kHasTail = kTokTab | kTokControl;

bool EndsLine(const TDispLineInfo& run) { return (run.dmt & kEndsLine) != 0; }
bool HasTail(const TDispLineInfo& run) { return (run.dmt & kHasTail) != 0; }

// The stop is strictly right of x: with tab 32, x 40 gives 64 and x 64 gives 96. The double
// remainder keeps a negative x right, so -5 gives 0, and the lower bound of 1 prevents a division
// by zero.
int NextTabStop(int x, int tab) {
    tab = std::max(1, tab);
    return x + tab - ((x % tab) + tab) % tab;
}

// The characters a piece shows: its own, a closed box's title, or the one
// character a reference decodes to.
struct RunChars {
    const char16_t* s = nullptr;
    bool empty = false;   // the piece begins at the end of the text
    // CharsOf may point s at this array, so a RunChars must not be copied and must outlive the use
    // of s.
    char16_t decoded[2] = {0, 0};
};

void CharsOf(const TDispLineInfo& run, const char16_t* text, int text_length, RunChars* out) {
    const THyperLink* box = run.attr.subst;
    if (box && box->IsClosedBox()) {
        int title_length = int(box->target.Length());
        // The piece's offset from the box's start is used as an offset into the title; the clamp
        // keeps the pointer inside the title or at its terminator.
        int at = std::clamp(run.loc - box->start, 0, title_length);
        out->s = box->target.c_str() + at;
        return;
    }
    if (run.dmt & kTokCharRef) {
        int loc = std::clamp(run.loc, 0, text_length);
        // Parsing begins two units after the piece's start, and only if those two units lie within
        // the text. If nothing is decoded, s points at zeros.
        char32_t c = loc + 2 <= text_length ? ParseCharRef(text + loc + 2, text + text_length, nullptr) : 0;
        if (c) EncodeUtf16(c, out->decoded);
        out->s = out->decoded;
        return;
    }
    out->s = text + std::clamp(run.loc, 0, text_length);
    out->empty = run.loc >= text_length;
}

// Borrows everything from Draw4Common's arguments and locals, so it is good for one pass only. The
// passes read rect but leave it unchanged; Draw4Common updates it afterwards.
struct CallState {
    TNFONT* font;
    const char16_t* text;
    int text_length;
    DrawRect* rect;
    int width;
    unsigned flags;
    Draw4PosInfo* pos;
    Draw4Params& params;
    const TDispLinesInfo& lines;
    // The kept layout the lines came from or went into, with the glyphs of
    // its pieces; null when the context keeps none.
    CachedLayout* kept;
};

// An index past the end answers the last line's height, and 0 comes back only when there are no
// lines or that height is 0.
int LineHeightAt(const TDispLinesInfo& lines, int line) {
    if (line >= 0 && size_t(line) < lines.lineHeights.size()) return lines.lineHeights[size_t(line)];
    return lines.lineHeights.empty() ? 0 : lines.lineHeights.back();
}

// The rows the painter can still change, or none when it clips nothing (or
// clips in other coordinates). Text of a line well away from them is not
// output: every pixel of it would be clipped.
struct ClipRows {
    bool active = false;
    int top = 0, bottom = 0;

    explicit ClipRows(const DrawContext* dc) {
        if (!dc->painter || !dc->painter->hasClipping() || !dc->painter->transform().isIdentity()) return;
        const QRect r = dc->painter->clipBoundingRect().toAlignedRect();
        active = true;
        top = r.top();
        // One past the last row, which is why Misses compares with >=.
        bottom = r.top() + r.height();
    }
    // Glyphs can reach past their line's cell, into the lines around it;
    // two line heights on each side cover what any font draws.
    bool Misses(int line_top, int line_height) const {
        // With a height of 20 and a line at 100, the line is skipped if the clip starts at 160 or
        // lower down, or ends at row 60 or above.
        const int margin = 2 * line_height;
        return active && (line_top + line_height + margin <= top || line_top - margin >= bottom);
    }
};

// Walks the pieces in order, keeping the line index and the span placement in step. With
// kDrawTextSelUpdate no text is output: only the selection is inverted.
void DrawPass(CallState& c, EnphTextVec* spans) {
    DrawContext* dc = c.font->dc;
    const DrawRect& rect = *c.rect;
    const bool sel_update = (c.flags & kDrawTextSelUpdate) != 0;
    const bool reverse = (c.flags & kDrawTextReverse) != 0;
    const int tab_width = c.params.tabCol * c.font->spaceWidth;
    EnphTextWork work(dc);
    work.Start(spans, c.pos, c.flags, rect);
    const bool fill = (c.flags & kDrawTextFillRight) != 0;
    const COLORREF brush = dc->bgColor;
    const ClipRows clip(dc);

    int line = 0;
    int last_placed_right = 0;
    const TDispLineInfo* previous = nullptr;
    for (const TDispLineInfo& run : c.lines.lines) {
        if (run.top > rect.bottom) break;
        // The font is selected again only where the attributes change, so previous has to follow
        // each piece, including those whose text is then clipped away.
        if (!previous || run.attr.Differs(previous->attr)) run.font->Select(reverse);
        previous = &run;
        RunChars chars;
        CharsOf(run, c.text, c.text_length, &chars);
        const int count = run.tlength;
        // Placement comes before the clipping test on purpose: spans and positions must be
        // resolved even for a piece that is not output.
        if (work.Active() && work.NextPosition() <= run.loc + run.length) {
            if (work.PlaceRun(run, chars.s, tab_width) > 0) last_placed_right = run.left + run.cx;
        }
        const int line_height = LineHeightAt(c.lines, line);
        const int right_end = run.left + run.cx;
        if (!sel_update) {
            const int y = run.top + line_height - run.font->lineHeight - kLineSpacing;
            if (clip.Misses(run.top, std::max(line_height, run.font->lineHeight))) {
                // Nothing of it would reach the picture.
            } else if (HasTail(run)) {
                TabbedTextOutEx(run.font, rect.left + run.left, y, chars.s, run.length, count, tab_width);
            } else if (c.kept) {
                // The kept glyphs are parallel to the pieces, and the index comes from the address
                // of run. The loop variable must therefore stay a reference; a copy would give a
                // meaningless index.
                c.kept->shaped[size_t(&run - c.lines.lines.data())].Draw(dc, rect.left + run.left, y, chars.s, count,
                                                                          run.cx);
            } else {
                TextOutWidth(dc, rect.left + run.left, y, chars.s, count, run.cx);
            }
            // Waits for the line's last piece, when the line's full extent is known.
            if (work.Active() && EndsLine(run))
                work.DrawEnph(right_end, rect.left, run.top, c.params.enphTop * line_height / 16, line_height);
        } else if (work.Active() && EndsLine(run)) {
            const int band_top = c.params.selBar ? line_height - c.params.selBar - kLineSpacing : 0;
            work.InvertSelection(right_end, rect.left, run.top, band_top, line_height - kLineSpacing);
        }
        if (EndsLine(run)) {
            work.FinishLine();
            if (fill && right_end < c.width)
                FillRect(dc, DrawRect{rect.left + right_end, run.top, rect.left + c.width, run.top + line_height}, brush);
            ++line;
        }
        if (chars.empty) break;
    }
    if (work.Active() && !c.lines.lines.empty()) {
        // Points past the drawn text: every line was closed already, so
        // only the areas of links still open are completed.
        work.PlaceRemaining(last_placed_right);
        if (!sel_update && spans && spans->Count() > 0) {
            const TDispLineInfo& last = c.lines.lines.back();
            int h = LineHeightAt(c.lines, c.lines.lineCount - 1);
            work.DrawEnph(last_placed_right, rect.left, last.top, c.params.enphTop * h / 16, h, true);
        }
    }
    // No line was closed in the loop, so its fill never ran. The strip beside the text is filled
    // here, at the first line's height.
    if (fill && line == 0 && !c.lines.lines.empty()) {
        FillRect(dc, DrawRect{rect.right, rect.top, rect.left + c.width, rect.top + LineHeightAt(c.lines, 0)},
                 brush);
    }
}

// Finds the line by y, then the piece by x, and writes the answer into pos. Without a pos there is
// nothing to find, and Draw4Common still reports the measured size.
void HitTestPass(CallState& c) {
    Draw4PosInfo* pos = c.pos;
    if (!pos) return;
    const DrawRect& rect = *c.rect;
    DrawContext* dc = c.font->dc;
    EnphTextWork work(dc);
    work.Start(nullptr, pos, c.flags, rect);
    bool done = work.Done();
    bool line_found = false;
    int line = 0;
    const TDispLineInfo* previous = nullptr;
    for (const TDispLineInfo& run : c.lines.lines) {
        if (done) break;
        if (!previous || run.attr.Differs(previous->attr)) SelectFont(dc, run.font);
        previous = &run;
        RunChars chars;
        CharsOf(run, c.text, c.text_length, &chars);
        const int line_height = LineHeightAt(c.lines, line);
        if (pos->y >= run.top && pos->y < run.top + line_height) {
            const int left = rect.left + run.left;
            const int right = left + run.cx;
            if (work.LeftOfRect()) {
                // A start that is already set is kept; only the first piece found on the line may
                // supply it.
                if (pos->lineStart == -1) {
                    pos->lineStart = run.loc;
                    pos->lineStartItem = pos->item;
                }
                done = true;
            } else if (EndsLine(run) && pos->x >= right) {
                pos->where = kWhereRightOfLine;
                pos->lineEnd = run.loc + run.length;
                pos->lineEndItem = pos->item;
                done = true;
            } else if (pos->x >= left && pos->x < right) {
                int k = HitTestX(c.font, run, chars.s, rect, c.flags, *pos, c.params);
                if (k >= 0) {
                    pos->pos = k;
                    pos->hitItem = pos->item;
                    done = true;
                }
            } else {
                // The line is right but this piece is not. Later pieces are still tried, and the
                // search stops at the line's end.
                line_found = true;
            }
        }
        if (done) break;
        if (EndsLine(run)) {
            if (line_found) break;
            ++line;
        }
        if (chars.empty) break;
    }
    // Tested against the full height, so a point under the last line reports the text's end even
    // though no piece matched.
    if (!done && pos->y >= rect.top + c.lines.height) {
        pos->lineEnd = c.text_length;
        pos->lineEndItem = pos->item;
        pos->where = kWhereBelow;
    }
}

// LayoutText through the context's kept layouts when it has them: a layout
// found is restored, one made is kept. Answers the kept layout.
CachedLayout* Lay(TNFONT* font, const char16_t* text, int text_length, const DrawRect& rect,
                  const Draw4Params& params, TFontAttrMap* cache, THyperLinks* links, TDispLinesInfo* lines) {
    TextLayoutCache* layouts = font->dc->layouts;
    // Kept layouts are bypassed for other metrics, an empty width, or a link list that is
    // collecting, since collecting needs LayoutText to run.
    if (!layouts || font->dc->metrics != &QtMetrics() || rect.right - rect.left < 1 || (links && links->Collecting())) {
        LayoutText(font, lines, text, rect, params, cache, links, text_length);
        return nullptr;
    }
    const auto restore = [&](CachedLayout* found) {
        // What LayoutText leaves in a link list it did not change.
        if (links) {
            links->textBase = text;
            links->openLink = nullptr;
            links->openStack.clear();
        }
        TextLayoutCache::Restore(*found, font, rect.top, cache, lines);
        return found;
    };
    // The whole text's layout serves any bottom; one cut at a bottom only
    // the same bottom below the rectangle's top.
    LayoutKey key = TextLayoutCache::KeyOf(font, text, text_length, rect, params, links != nullptr);
    if (CachedLayout* found = layouts->Find(key)) return restore(found);
    const int64_t below = int64_t(params.layoutBottom) - rect.top;
    // The bottom is kept relative to the top, so 500 under a top of 100 becomes 400 and still
    // matches after scrolling. The clamp stays below INT_MAX because that value stands for no
    // bottom.
    const int bottom = params.layoutBottom == INT_MAX ? INT_MAX : int(std::clamp<int64_t>(below, INT_MIN + 1, INT_MAX - 1));
    if (bottom != INT_MAX) {
        key.bottom = bottom;
        if (CachedLayout* found = layouts->Find(key)) return restore(found);
    }
    const int link_count = links ? links->Count() : 0;
    LayoutText(font, lines, text, rect, params, cache, links, text_length);
    // A layout that was not cut holds the whole text, so it is stored for use with any bottom.
    if (!lines->cut) key.bottom = INT_MAX;
    // A layout that changed the link list is not kept: restoring it would skip LayoutText, and the
    // links would not be entered again.
    if (links && (links->Count() != link_count || !links->openStack.empty() || links->openLink)) return nullptr;
    return layouts->Store(std::move(key), *lines, font, rect.top);
}

// Answers the layout's height. Missing font, context or rectangle gives 0 with nothing changed;
// null or empty text passes through with no pieces but still updates the shared results.
int Draw4Common(TNFONT* font, const char16_t* text, DrawRect* rect, int width, unsigned flags, Draw4PosInfo* pos,
                EnphTextVec* spans, THyperLinks* links, bool continued) {
    Draw4Params& params = GetDraw4Params();
    if (!font || !font->dc || !rect) return 0;
    DrawContext* dc = font->dc;
    const COLORREF text_color = dc->textColor, bg_color = dc->bgColor;
    font->attr.color = text_color;
    font->attr.bgColor = bg_color;
    TNFONT* prior = dc->font;

    const int text_length = text ? int(SafeStrLen(text)) : 0;
    // Must outlive both passes, because the pieces use its fonts.
    TFontAttrMap cache;
    TDispLinesInfo lines;
    CachedLayout* kept = nullptr;
    if (text_length > 0) kept = Lay(font, text, text_length, *rect, params, &cache, links, &lines);
    // Raised here and never lowered, so the mark lasts over several calls until something else
    // clears it.
    if (lines.cut) params.layoutCut = 1;
    if (!lines.lines.empty()) {
        CallState state{font, text, text_length, rect, width, flags, pos, params, lines, kept};
        if (flags & kDrawTextMeasure) {
            HitTestPass(state);
        } else {
            DrawPass(state, spans);
        }
    }

    params.maxWidth = lines.maxWidth;
    params.lastRight = rect->left + lines.lastRight;
    params.lastTop = lines.lastTop;
    params.lastHeight = lines.lastHeight;
    if (flags & kDrawTextMeasure) rect->bottom = rect->top + lines.height;
    // With left 10 and a last line ending at 50, lastRight is 60, but a continued text keeps
    // firstIndent 50, as that counts from the left edge. If it ran over several lines, the
    // rectangle's top moves to the last one, where the next call goes on.
    if (!continued) {
        params.firstIndent = 0;
        if (lines.lineCount <= 1) rect->right = params.lastRight;
    } else {
        params.firstIndent = lines.lastRight;
        if (lines.lineCount > 1) rect->top = lines.lastTop;
    }

    // The run fonts die with the cache: the caller's font comes back first.
    SelectFont(dc, prior);
    dc->textColor = text_color;
    dc->bgColor = bg_color;
    if (dc->painter) {
        dc->painter->setPen(ToQColor(text_color));
        dc->painter->setBackground(ToQColor(bg_color));
    }
    return lines.height;
}

}  // namespace

int Draw4Text(TNFONT* font, const char16_t* text, DrawRect* rect, int width, unsigned flags, Draw4PosInfo* pos,
              EnphTextVec* spans, THyperLinks* links) {
    return Draw4Common(font, text, rect, width, flags, pos, spans, links, false);
}

int Draw4TextContinued(TNFONT* font, const char16_t* text, DrawRect* rect, int width, unsigned flags,
                       Draw4PosInfo* pos, EnphTextVec* spans) {
    return Draw4Common(font, text, rect, width, flags, pos, spans, nullptr, true);
}

// Draws the first tlength units as text, then the tail: a tab moves x to the next stop, other
// control units show as a dot, and a line break or zero ends it. If both lengths are equal the
// whole piece is treated as tail. Answers the x reached.
int TabbedTextOutEx(TNFONT* font, int x, int y, const char16_t* text, int length, int tlength, int tab_width) {
    if (!font || !text) return x;
    DrawContext* dc = font->dc;
    int k = 0;
    if (tlength != length) {
        const int width = font->Metrics().Width(text, tlength);
        TextOutWidth(dc, x, y, text, tlength, width);
        x += width;
        k = tlength;
    }
    for (; k < length; ++k) {
        char16_t c = text[k];
        if (c == u'\r' || c == u'\n' || c == 0) break;
        if (c == u'\t') {
            x = NextTabStop(x, tab_width);
        } else {
            TextOut(dc, x, y, u".", 1);
            x += font->dotWidth;
        }
    }
    return x;
}

// Answers the text position at pos.x, or -1 when the piece has no character there, so that the
// caller goes on to the next piece.
int HitTestX(TNFONT* font, const TDispLineInfo& run, const char16_t* chars, const DrawRect& rect, unsigned flags,
             const Draw4PosInfo& pos, const Draw4Params& params) {
    if (!run.font || !chars) return -1;
    const TextMetrics& m = run.font->Metrics();
    const int x = pos.x - rect.left;
    const bool exact = (flags & kDrawTextExactHit) != 0;
    int fit_width = 0, total = 0;
    int fit = m.Fit(chars, run.tlength, x - run.left, &fit_width, &total);
    if (fit >= run.tlength && run.left + total <= x) {
        if (!HasTail(run)) return -1;
        const int tab = params.tabCol * (font ? font->spaceWidth : run.font->spaceWidth);
        int cx = run.left + total;
        for (int k = run.tlength; k < run.length; ++k) {
            char16_t c = chars[k];
            if (c == 0 || c == u'\r' || c == u'\n') return -1;
            int w = c == u'\t' ? NextTabStop(cx, tab) - cx : run.font->dotWidth;
            // Without the exact flag the nearer edge wins: in a tab from 40 to 64, x 51 answers
            // the tab itself and x 52 the position after it.
            if (x < cx + w) return run.loc + ((exact || x < cx + w / 2) ? k : k + 1);
            cx += w;
        }
        return -1;
    }
    // Also guards the reads below, which need a character before the end.
    if (fit >= run.tlength) return -1;
    const char16_t* end = chars + run.tlength;
    const int units = CharUnits(chars + fit, end);
    if (exact) return run.loc + fit;
    int w = m.CharWidth(CodePointAt(chars + fit, end));
    // The second half of a character answers the position after it, stepping over both units of a
    // surrogate pair.
    return x >= run.left + fit_width + w / 2 ? run.loc + fit + units : run.loc + fit;
}
