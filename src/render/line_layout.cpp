#include "render/line_layout.h"

#include <algorithm>

#include "render/char_step.h"
#include "render/hyper_link.h"

int FindBreak(const BreakPositions& breaks, int laid, int fit) {
    int target = laid + fit;
    auto after = std::upper_bound(breaks.begin(), breaks.end(), target);
    if (after == breaks.begin()) return target;
    size_t i = size_t(after - breaks.begin()) - 1;
    if (breaks[i] == target || i % 2 == 1) return target;
    return breaks[i];
}

namespace {

constexpr int kLineSpacing = 2;
constexpr int kControlKinds = kTokTab | kTokLineEnd | kTokControl;
constexpr int kEndsLine = kTokEnd | kTokLineEnd | kPieceWrapped;

class Layout {
public:
    // With `tokens_only` the mark-up is read as the layout reads it (tags,
    // links, boxes and hidden text alike) but nothing is measured or laid
    // out: what collecting links needs.
    Layout(TNFONT* base, TDispLinesInfo* out, const char16_t* text, const char16_t* end, const DrawRect& rect,
           const Draw4Params& params, TFontAttrMap* cache, THyperLinks* links, bool tokens_only = false)
        : base_(base), out_(out), text_(text), end_(end), rect_(rect), params_(params), cache_(cache),
          links_(links), dc_(base->dc), width_(rect.right - rect.left), tokens_only_(tokens_only) {}

    void Run();

private:
    void NewLine();
    // The line ends without room for what comes: the last piece on it says
    // so, or, when the line holds none, an empty piece does.
    void MarkWrap(int loc, int length, int left);
    void Record(int loc, int length, int tlength, int left, int dmt);
    // Lays one run out piece by piece; `resume` moves past the control
    // characters the run's last piece consumes. Answers the piece flags of
    // the run's end.
    int LayRun(const char16_t* s, int n, int loc, int kind, bool hidden, bool exact, const BreakPositions* breaks,
               const char16_t*& resume);
    // The cut of a word-wrapped line found from a guessed fit and confirmed
    // by two measurements: the piece ends at the start of the word that the
    // room ends in. False when that cannot be confirmed; Fit decides then.
    bool WrapsAtWordStart(const TextMetrics& metrics, const char16_t* s, int n, int laid, const BreakPositions* breaks,
                          int* piece_len, int* width) const;
    // What LayRun does to `resume` and answers, without laying anything
    // out: the control characters after the run consumed, up to a line end.
    int SkipRun(int kind, bool hidden, const char16_t*& resume) const;
    // The attribute of the runs that follow: the run font's, selected
    // unless only tokens are read.
    void SelectRun(const TFontAttrEx& attr);

    TNFONT* base_;
    TDispLinesInfo* out_;
    const char16_t* text_;
    const char16_t* end_;
    DrawRect rect_;
    const Draw4Params& params_;
    TFontAttrMap* cache_;
    THyperLinks* links_;
    DrawContext* dc_;
    int width_;
    bool tokens_only_;

    int x_ = 0;
    int y_ = 0;
    int line_height_ = 0;
    int line_count_ = 0;
    bool pending_ = false;
    // The last character laid out on the line is a blank, or the line holds
    // none yet: a word that starts the next run then starts a word on the
    // line too.
    bool after_blank_ = true;
    TDispLineInfo run_;
    TFontAttrEx working_;
    TNFONT* font_ = nullptr;
};

void Layout::NewLine() {
    ++line_count_;
    x_ = 0;
    y_ += line_height_ + kLineSpacing;
    out_->lineHeights.push_back(line_height_ + kLineSpacing);
    line_height_ = 0;
    pending_ = false;
    after_blank_ = true;
}

void Layout::MarkWrap(int loc, int length, int left) {
    if (pending_ && !out_->lines.empty()) {
        out_->lines.back().dmt |= kPieceWrapped;
        return;
    }
    Record(loc, length, 0, left, kPieceWrapped);
}

void Layout::Record(int loc, int length, int tlength, int left, int dmt) {
    TDispLineInfo piece;
    piece.loc = loc;
    piece.length = length;
    piece.tlength = tlength;
    piece.left = left;
    piece.top = y_;
    piece.cx = x_ - left;
    piece.dmt = dmt;
    piece.attr = run_.attr;
    piece.font = font_;
    if (dmt & (kTokTab | kTokControl)) {
        after_blank_ = true;
    } else if (tlength > 0 && loc + tlength <= int(end_ - text_)) {
        const char16_t last = text_[loc + tlength - 1];
        after_blank_ = last <= 0x20 || last == 0x3000;
    }
    if (piece.top > params_.layoutBottom) out_->cut = true;
    out_->lines.push_back(std::move(piece));
    pending_ = true;
}

int Layout::SkipRun(int kind, bool hidden, const char16_t*& resume) const {
    if (!(kind & kControlKinds)) return kind;
    int dmt = 0;
    const char16_t* q = resume;
    while (q < end_ && *q < 0x20) {
        const char16_t c = *q;
        if (c == 0) {
            dmt |= kTokEnd;
            break;
        }
        ++q;
        if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && q < end_ && *q == u'\n') ++q;
            if (!hidden) dmt |= kTokLineEnd;
            break;
        }
        if (!hidden) dmt |= c == u'\t' ? kTokTab : kTokControl;
    }
    resume = q;
    return dmt;
}

void Layout::SelectRun(const TFontAttrEx& attr) {
    if (tokens_only_) {
        run_.attr = attr;
        return;
    }
    SelectRunFont(dc_, &run_, cache_, attr);
    font_ = run_.font;
}

bool Layout::WrapsAtWordStart(const TextMetrics& metrics, const char16_t* s, int n, int laid,
                              const BreakPositions* breaks, int* piece_len, int* width) const {
    if (!params_.wordBreak || !breaks || breaks->empty()) return false;
    const int room = width_ - x_;
    const int guess = metrics.GuessFit(s + laid, n - laid, room);
    if (guess >= n - laid) return false;
    const int at = FindBreak(*breaks, laid, guess);
    if (at <= laid || at == laid + guess) return false;
    // `at` starts a word; the cut is there exactly when the text up to it
    // fits and the text up to the word's end does not.
    auto word_end = std::upper_bound(breaks->begin(), breaks->end(), at);
    const int end = word_end == breaks->end() ? n : std::min(*word_end, n);
    const int w = metrics.Width(s + laid, at - laid);
    if (w > room || metrics.Width(s + laid, end - laid) <= room) return false;
    *piece_len = at - laid;
    *width = w;
    return true;
}

int Layout::LayRun(const char16_t* s, int n, int loc, int kind, bool hidden, bool exact,
                   const BreakPositions* breaks, const char16_t*& resume) {
    const TextMetrics& metrics = font_->Metrics();
    int laid = 0;
    for (;;) {
        if (out_->cut) return kind;
        if (!hidden && (n > 0 || (kind & kTokLineEnd))) line_height_ = std::max(line_height_, font_->lineHeight);
        int left = x_;
        int piece_loc = loc + laid;
        int piece_len = n - laid;
        int w = 0;
        bool cut = false;
        if (!hidden && piece_len > 0 && WrapsAtWordStart(metrics, s, n, laid, breaks, &piece_len, &w)) {
            cut = true;
        } else if (!hidden && piece_len > 0) {
            int fit_width = 0;
            int fit = metrics.Fit(s + laid, piece_len, width_ - x_, &fit_width, nullptr);
            if (fit == 0) {
                if (x_ != 0) {
                    MarkWrap(piece_loc, 0, x_);
                    NewLine();
                    continue;
                }
                // Not one character fits a whole line: the rest is dropped.
                out_->maxWidth = std::max(out_->maxWidth, x_);
                return 0;
            }
            w = fit_width;
            if (fit < piece_len) {
                cut = true;
                piece_len = fit;
                if (params_.wordBreak && breaks) {
                    int at = FindBreak(*breaks, laid, fit);
                    if (at > laid && at != laid + fit) {
                        piece_len = at - laid;
                        w = metrics.Width(s + laid, piece_len);
                    } else if (at == 0 && laid == 0 && x_ != 0 && after_blank_) {
                        // The run starts with a word that does not fit, after
                        // a blank: the word goes to the next line whole, as
                        // it would inside one run, instead of being cut
                        // because a tag stands before it.
                        MarkWrap(piece_loc, 0, x_);
                        NewLine();
                        continue;
                    }
                }
            }
        }
        laid += piece_len;
        x_ += w;
        int dmt = cut ? kPieceWrapped : kind;
        if (!cut && (kind & kControlKinds)) {
            dmt = 0;
            const int tab = std::max(1, base_->spaceWidth * params_.tabCol);
            const char16_t* q = resume;
            while (q < end_ && *q < 0x20) {
                char16_t c = *q;
                if (c == 0) {
                    dmt |= kTokEnd;
                    break;
                }
                if (c == u'\n' || c == u'\r') {
                    ++q;
                    if (c == u'\r' && q < end_ && *q == u'\n') ++q;
                    if (!hidden) dmt |= kTokLineEnd;
                    break;
                }
                if (hidden) {
                    ++q;
                    continue;
                }
                int advance = c == u'\t' ? tab - x_ % tab : base_->dotWidth;
                if (x_ + advance > width_ && x_ != 0) {
                    // Wrap before the character; it is laid out again at the
                    // start of the next line, in a piece of its own.
                    int covered = int(q - text_) - piece_loc;
                    if (piece_len > 0) {
                        out_->maxWidth = std::max(out_->maxWidth, x_);
                        Record(piece_loc, covered, piece_len, left, dmt | kPieceWrapped);
                    } else {
                        MarkWrap(piece_loc, covered, left);
                    }
                    NewLine();
                    line_height_ = std::max(line_height_, font_->lineHeight);
                    left = 0;
                    piece_loc = int(q - text_);
                    piece_len = 0;
                    dmt = 0;
                    continue;
                }
                x_ += advance;
                dmt |= c == u'\t' ? kTokTab : kTokControl;
                ++q;
            }
            resume = q;
        }
        out_->maxWidth = std::max(out_->maxWidth, x_);
        if (!hidden && (piece_len > 0 || (dmt & kTokLineEnd))) {
            int covered = exact ? piece_len : (cut ? piece_len : int(resume - text_) - piece_loc);
            Record(piece_loc, covered, piece_len, left, dmt);
        }
        if (cut) {
            NewLine();
            continue;
        }
        if (dmt & kTokLineEnd) NewLine();
        return dmt;
    }
}

void Layout::Run() {
    TNFONT* prior = dc_->font;
    x_ = params_.firstIndent;
    y_ = rect_.top;
    line_height_ = base_->lineHeight;
    static_cast<TFontAttr&>(run_.attr) = base_->attr;
    run_.attr.color = dc_->textColor;
    run_.font = base_;
    working_ = run_.attr;
    font_ = base_;
    if (x_ >= width_) {
        x_ = 0;
        y_ += base_->lineHeight + kLineSpacing;
    }
    if (links_) {
        links_->textBase = text_;
        links_->openLink = nullptr;
        links_->openStack.clear();
    }

    BreakPositions breaks;
    int prev_kind = 0;
    const char16_t* p = text_;
    while (p < end_ && *p && !out_->cut) {
        breaks.clear();
        const char16_t* run_end = p;
        const char16_t* resume = p;
        int kind = 0;
        if (!params_.markup) {
            resume = NextToken(p, end_, &kind, &breaks, params_, nullptr, &run_end, &out_->attrStack, links_);
        } else if (prev_kind & (kTokReference | kTokBareLink)) {
            // The text of a reference or bare link, in the link colour.
            const char16_t* q = p;
            if (prev_kind & kTokReference) {
                while (q < end_ && *q && *q != u'>') ++q;
            } else {
                while (q < end_ && *q >= 0x21 && *q <= 0x7F && *q != u',' && *q != u'"' && *q != u'<' && *q != u'>') ++q;
            }
            prev_kind = 0;
            if (q == p) continue;
            COLORREF own = working_.color;
            working_.color = base_->linkColor;
            SelectRun(working_);
            working_.color = own;
            run_end = resume = q;
        } else {
            if (working_.Differs(run_.attr) || working_.exFlags != run_.attr.exFlags) SelectRun(working_);
            resume = NextToken(p, end_, &kind, &breaks, params_, &working_, &run_end, &out_->attrStack, links_);
        }

        const char16_t* s = p;
        int n = int(run_end - p);
        int loc = int(p - text_);
        bool hidden = (run_.attr.exFlags & kExHidden) != 0;
        bool exact = false;
        if (hidden) {
            n = 0;
            if (working_.exFlags & kExBoxTitle) {
                working_.exFlags |= kExHidden;
                kind &= kTokEnd | kTokLineEnd | kPieceWrapped | kTokReference | kTokBareLink;
            }
        } else if (run_.attr.subst && run_.attr.subst->IsClosedBox()) {
            // A closed box shows its title in place of its body.
            const THyperLink* box = run_.attr.subst;
            s = box->target.c_str();
            n = std::clamp(box->length, 0, int(box->target.Length()));
            if (n > 0 && n < int(box->target.Length()) && IsLowSurrogate(s[n])) --n;
            loc = box->start;
            exact = true;
            if (kind == kTokCharRef) kind = 0;
            breaks.clear();
            if (working_.exFlags & kExBoxTitle) {
                working_.exFlags |= kExHidden;
                kind = 0;
            }
        }

        int dmt;
        if (tokens_only_) {
            dmt = SkipRun(kind, hidden, resume);
        } else if (kind == kTokCharRef && !hidden && !exact) {
            // The text before the '&', then the one character of the reference.
            const char16_t* at_ref = run_end;
            LayRun(s, n, loc, 0, false, false, &breaks, at_ref);
            char16_t one[2];
            int units = EncodeUtf16(ParseCharRef(run_end + 2, end_, nullptr), one);
            dmt = LayRun(one, units, int(run_end - text_), kTokCharRef, false, true, nullptr, at_ref);
        } else {
            dmt = LayRun(s, n, loc, kind, hidden, exact, exact ? nullptr : &breaks, resume);
        }
        prev_kind = hidden ? (kind & ~kTokLineEnd) : (kind | dmt);
        p = resume;
    }

    if (pending_) {
        TDispLineInfo& last = out_->lines.back();
        // A cut layout's last piece is one of many: the text goes on.
        if (!(last.dmt & kEndsLine) && !out_->cut) last.dmt |= kTokEnd;
        ++line_count_;
        out_->lineHeights.push_back(line_height_ + kLineSpacing);
        out_->height = y_ + line_height_ + kLineSpacing - rect_.top;
    } else if (prev_kind & kTokLineEnd) {
        line_height_ = font_->lineHeight;
        ++line_count_;
        y_ += line_height_ + kLineSpacing;
        out_->lineHeights.push_back(line_height_ + kLineSpacing);
        out_->height = y_ - rect_.top;
    } else {
        out_->height = y_ - rect_.top;
    }
    out_->lastRight = x_;
    out_->lineCount = line_count_;
    out_->lastTop = y_;
    out_->lastHeight = line_height_ + kLineSpacing;
    SelectFont(dc_, prior);
}

}  // namespace

void LayoutText(TNFONT* base, TDispLinesInfo* lines, const char16_t* text, const DrawRect& rect,
                const Draw4Params& params, TFontAttrMap* cache, THyperLinks* links, int length) {
    if (!base || !lines || !text || !cache || rect.right - rect.left < 1) return;
    const char16_t* end = text + (length < 0 ? SafeStrLen(text) : size_t(length));
    Layout(base, lines, text, end, rect, params, cache, links).Run();
}

void Draw4CollectLinks(TNFONT* base, const char16_t* text, const DrawRect& rect, THyperLinks* links) {
    if (!base || !text || rect.right - rect.left < 1) return;
    int before = links ? links->Count() : 0;
    TFontAttrMap cache;
    TDispLinesInfo lines;
    Layout(base, &lines, text, text + SafeStrLen(text), rect, GetDraw4Params(), &cache, links, true).Run();
    if (links) links->RotateFront(before);
}
