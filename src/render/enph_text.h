// Emphasis spans and the work of one drawing call over them.
//
// EnphText: a character range of the text being drawn. Without an area
// (`rect` null) it is shown as a band inverted at the bottom of each line
// under its characters (a search hit); with one, nothing is drawn and the
// area of the link it points at is filled in, so that a click can be tested
// against what the link covers on one or more lines (hit_info.h).
// EnphTextVec: the caller's owning list of spans.
//
// EnphTextWork: the state of one Draw4Text call. The spans' ends (or the
// selection's two ends) become points sorted by position, ties by slot
// (2 x span index for a start, + 1 for an end); while the draw pass walks
// the laid-out pieces the points receive x coordinates relative to the
// rectangle's left edge, and at every line end the work inverts or records
// what lies on that line. The same object settles the hit-test cases above
// and left of the rectangle.
//
// Ownership: the work borrows the span list, the position record and the
// links that spans point at; it lives for one call.
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "dictionary/caption_painter.h"

struct DrawContext;
struct Draw4PosInfo;
struct THyperLink;
struct TDispLineInfo;
struct TNFONT;
class THyperLinks;

struct EnphText {
    int start = 0;
    int end = 0;
    int value = 0;                 // carried along (a link's ref1)
    THyperLink* rect = nullptr;    // the link whose area is filled, or null
};

class EnphTextVec {
public:
    void Add(int start, int end, int value = 0, THyperLink* rect = nullptr) {
        items_.push_back(EnphText{start, end, value, rect});
    }
    // One span for each link of `links` owned by `owner`.
    void AddLinks(THyperLinks& links, int owner);
    // Orders by start, keeping the order of equal starts.
    void SortByStart();
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const EnphText& Item(int i) const { return items_[std::size_t(i)]; }
    EnphText& Item(int i) { return items_[std::size_t(i)]; }

private:
    std::vector<EnphText> items_;
};

class EnphTextWork {
public:
    explicit EnphTextWork(DrawContext* dc) : dc_(dc) {}
    EnphTextWork(const EnphTextWork&) = delete;
    EnphTextWork& operator=(const EnphTextWork&) = delete;

    // Builds the points from the spans, or from the record's selection (with
    // the selection-update flag, from the part that changed). With the
    // measure flag it settles the hit-test cases above and left of `rect`.
    void Start(EnphTextVec* spans, Draw4PosInfo* pos, unsigned flags, const DrawRect& rect);

    bool Active() const { return active_; }
    bool Done() const { return done_; }
    bool LeftOfRect() const { return left_of_; }
    // Position of the next point to place; past every index when none is left.
    int NextPosition() const;

    // Gives the next point x and counts it on the current line.
    void SetPoint(int x);
    // Places the points that fall inside `run`, whose characters are
    // `chars`; answers how many were placed.
    int PlaceRun(const TDispLineInfo& run, const char16_t* chars, int tab_width);
    // Draws or records what lies on the line that ends at `line_right`
    // (relative x). `closing` is the extra pass after the last line: the
    // lines were closed already, so only link areas are completed.
    void DrawEnph(int line_right, int left_edge, int line_top, int band_offset, int line_height, bool closing = false);
    // Inverts the changed part of the selection on one line, from
    // line_top + band_top to line_top + band_bottom.
    void InvertSelection(int line_right, int left_edge, int line_top, int band_top, int band_bottom);
    void FinishLine();
    // Gives every point not yet placed x (the pass ended before them).
    void PlaceRemaining(int x);
    bool HasPointsOnLine() const { return on_line_ > 0; }

private:
    struct Point {
        int pos;
        int slot;
    };
    void Invert(int left, int top, int right, int bottom);

    DrawContext* dc_;
    EnphTextVec* spans_ = nullptr;
    bool done_ = false;
    bool active_ = false;
    bool left_of_ = false;
    std::vector<Point> points_;
    std::vector<int> x_;
    std::size_t next_ = 0;
    int on_line_ = 0;
    int pending_ = -1;            // start x of an open band; -1 none
    bool pending_continued_ = false;
    bool sel_open_ = false;
    std::vector<int> open_links_;  // span indexes
};
