/*
 * Turns character ranges into inverted bands, an inverted selection or link areas while a text is
 * drawn line by line. Start builds a sorted list of points, PlaceRun gives them x coordinates
 * piece by piece, and at a line's end DrawEnph or InvertSelection uses those placed on that line.
 * next_ is the cursor into the list and on_line_ counts back from it, so FinishLine, which zeroes
 * the count, has to come after them.
 */
#include "render/enph_text.h"

#include <algorithm>
#include <climits>

#include "foundation/debug_monitor.h"
#include "render/draw_context.h"
#include "render/font_attr.h"
#include "render/hit_info.h"
#include "render/hyper_link.h"
#include "render/line_layout.h"

namespace {

constexpr unsigned kSelectionUpdate = 0x100;
constexpr unsigned kMeasure = 0x400;
constexpr int kTailOrEnd = kTokEnd | kTokTab | kTokLineEnd | kTokControl;

struct Range {
    int from, to;
};

Range Ordered(int a, int b) { return a <= b ? Range{a, b} : Range{b, a}; }

// The part of the selection whose inversion changes between the range as
// last drawn and the new one.
Range ChangedPart(const Draw4PosInfo& pos) {
    Range old_r = Ordered(pos.oldFrom, pos.oldTo);
    Range new_r = Ordered(pos.selFrom, pos.selTo);
    // An emptied selection leaves only the old range to invert back. Ranges that merely touch are
    // joined instead: old 3..5 and new 5..8 give 3..8, which clears the old part and shows the new
    // one in a single inversion.
    if (new_r.from == new_r.to) return old_r;
    if (new_r.from == old_r.to || old_r.from == new_r.to)
        return Range{std::min(old_r.from, new_r.from), std::max(old_r.to, new_r.to)};
    if (old_r.to == new_r.to) {
        if (old_r.from == new_r.from) return new_r;
        return Ordered(old_r.from, new_r.from);
    }
    // With equal starts, what changes lies between the two ends: old 2..5 and new 2..8 give 5..8.
    return Ordered(old_r.to, new_r.to);
}

}  // namespace

void EnphTextVec::AddLinks(THyperLinks& links, int owner) {
    for (int i = 0; i < links.Count(); ++i) {
        THyperLink* link = links.Item(i);
        if (link->owner == owner) Add(link->start, link->start + link->length, link->ref1, link);
    }
}

void EnphTextVec::SortByStart() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const EnphText& a, const EnphText& b) { return a.start < b.start; });
}

void EnphTextWork::Start(EnphTextVec* spans, Draw4PosInfo* pos, unsigned flags, const DrawRect& rect) {
    spans_ = spans;
    if (!pos) {
        if (!spans || spans->Count() == 0 || (flags & (kSelectionUpdate | kMeasure))) return;
        for (int i = 0; i < spans->Count(); ++i) {
            points_.push_back(Point{spans->Item(i).start, 2 * i});
            points_.push_back(Point{spans->Item(i).end, 2 * i + 1});
        }
        // The tie by slot puts the end of an earlier span before the start of a later one. Spans
        // 2..5 and 5..7 give slots 0, 1, 2, 3, so the first band is closed before the second start
        // overwrites pending_.
        std::sort(points_.begin(), points_.end(),
                  [](const Point& a, const Point& b) { return a.pos != b.pos ? a.pos < b.pos : a.slot < b.slot; });
        x_.assign(points_.size(), -1);
        active_ = !points_.empty();
        return;
    }
    if (!(flags & kMeasure)) {
        active_ = true;
        Range r = (flags & kSelectionUpdate) ? ChangedPart(*pos) : Ordered(pos->selFrom, pos->selTo);
        x_.assign(2, -1);
        // An empty range adds no points; x_ stays at -1, nothing is inverted, and the first
        // FinishLine ends the work.
        if (r.from < r.to) {
            points_.push_back(Point{r.from, 0});
            points_.push_back(Point{r.to, 1});
        }
        return;
    }
    if (pos->y < rect.top) {
        if (pos->lineStart == -1) {
            pos->lineStart = 0;
            pos->lineStartItem = pos->item;
            pos->where = kWhereAbove;
        }
        done_ = true;
    } else if (pos->x < rect.left) {
        pos->where = kWhereLeft;
        left_of_ = true;
    }
}

int EnphTextWork::NextPosition() const { return next_ < points_.size() ? points_[next_].pos : INT_MAX; }

void EnphTextWork::SetPoint(int x) {
    if (next_ >= points_.size()) return;
    x_[size_t(points_[next_].slot)] = x;
    ++next_;
    ++on_line_;
}

int EnphTextWork::PlaceRun(const TDispLineInfo& run, const char16_t* chars, int tab_width) {
    const TextMetrics& m = run.font->Metrics();
    int placed = 0;
    while (next_ < points_.size() && points_[next_].pos < run.loc + run.tlength) {
        int p = points_[next_].pos;
        // A point that lies before the piece, in text no piece covers, is put at the piece's left
        // edge.
        SetPoint(p < run.loc ? run.left : run.left + m.Width(chars, p - run.loc));
        ++placed;
    }
    // Without one of these flags, a point at the piece's end is left for the next piece to place.
    if (!(run.dmt & kTailOrEnd)) return placed;
    const int tab = std::max(1, tab_width);
    const bool has_tail = run.length > run.tlength;
    int x = run.left + m.Width(chars, run.tlength);
    for (int k = run.tlength;; ++k) {
        while (next_ < points_.size() && points_[next_].pos <= run.loc + k) {
            // The position after a tail belongs to the next piece.
            if (k == run.length && has_tail) return placed;
            SetPoint(x);
            ++placed;
        }
        if (k >= run.length) break;
        char16_t c = chars[k];
        if (c == 0) break;
        if (c == u'\t') {
            // Advances to the next multiple of tab: with tab 16, x = 37 goes to 48, and x = 48
            // goes on to 64. The second modulo keeps the remainder positive for a negative x, so
            // -5 goes to 0.
            x += tab - ((x % tab) + tab) % tab;
        } else if (c < 0x20 && c != u'\r' && c != u'\n') {
            x += run.font->dotWidth;
        }
    }
    return placed;
}

void EnphTextWork::Invert(int left, int top, int right, int bottom) {
    InvertRect(dc_, DrawRect{left, top, right, bottom});
}

void EnphTextWork::DrawEnph(int line_right, int left_edge, int line_top, int band_offset, int line_height,
                            bool closing) {
    if (!spans_ || spans_->Count() == 0) {
        ShowAssertionFailure(u"%hs:%hs:%d", "commonLib\\draw4com", "EnphTextWork::DrawEnph", __LINE__);
        active_ = false;
        return;
    }
    // Visits just the points placed since the last FinishLine.
    for (size_t i = next_ - size_t(on_line_); i < next_; ++i) {
        const Point& pt = points_[i];
        const int x = x_[size_t(pt.slot)];
        if (x > line_right) continue;
        const int index = pt.slot / 2;
        const bool is_start = pt.slot % 2 == 0;
        THyperLink* area = spans_->Item(index).rect;
        if (!area) {
            if (is_start) {
                pending_ = x;
                pending_continued_ = false;
            } else if (pending_ != -1) {
                // A band carried over from a closed line was drawn there.
                if (!(closing && pending_continued_))
                    Invert(left_edge + pending_, line_top + band_offset, left_edge + x, line_top + line_height);
                pending_ = -1;
            }
        } else if (is_start) {
            area->rect[0] = left_edge + x;
            area->rect[1] = line_top;
            area->rect[2] = 0;
            open_links_.push_back(index);
        } else {
            area->rect[3] = line_top + line_height;
            // rect[2] was zeroed at the link's start and is raised at each line end the link
            // passes, so 0 here means that the link ends on the line where it began.
            if (area->rect[2] == 0) {
                area->rect[2] = left_edge + x;
                area->lineHeight = 0;
            } else {
                // While the link is open, rect[2] is relative to left_edge. With left_edge 10, a
                // link from x 50 on a line ending at 200 to x 30 on the next gets firstLeft 50,
                // lastRight 30 and an outer rectangle from 10 to 210. firstLeft has to be taken
                // before rect[0] is overwritten.
                area->firstLeft = area->rect[0] - left_edge;
                area->lastRight = x;
                area->rect[0] = left_edge;
                area->rect[2] += left_edge;
                area->lineHeight = line_height;
            }
            open_links_.erase(std::remove(open_links_.begin(), open_links_.end(), index), open_links_.end());
        }
    }
    if (closing) return;
    if (pending_ != -1) {
        Invert(left_edge + pending_, line_top + band_offset, left_edge + line_right, line_top + line_height);
        // The band goes on at the left edge of the next line. The flag tells the closing pass that
        // this band was already inverted up to the line's end; inverting it again would erase it.
        pending_ = 0;
        pending_continued_ = true;
    }
    for (int index : open_links_) {
        THyperLink* area = spans_->Item(index).rect;
        if (area->rect[2] < line_right) area->rect[2] = line_right;
    }
}

void EnphTextWork::InvertSelection(int line_right, int left_edge, int line_top, int band_top, int band_bottom) {
    const int top = line_top + band_top, bottom = line_top + band_bottom;
    // A line without points is either wholly inside an open selection or wholly outside it.
    if (on_line_ == 0) {
        if (sel_open_) Invert(left_edge, top, left_edge + line_right, bottom);
        return;
    }
    const int xs = x_[0], xe = x_[1];
    if (xs == -1) return;
    const bool ends_here = xe != -1 && xe <= line_right;
    if (xs < line_right) Invert(left_edge + xs, top, left_edge + (ends_here ? xe : line_right), bottom);
    sel_open_ = !ends_here;
    // A selection from x 40 on a line ending at 100 to x 25 on the next inverts 40..100 here; the
    // start becomes 0, so the next line inverts 0..25.
    if (sel_open_) x_[0] = 0;
}

void EnphTextWork::FinishLine() {
    on_line_ = 0;
    if (next_ >= points_.size()) active_ = false;
}

// SetPoint also counts these points on the current line, so a DrawEnph call made before FinishLine
// still handles them.
void EnphTextWork::PlaceRemaining(int x) {
    while (next_ < points_.size()) SetPoint(x);
}
