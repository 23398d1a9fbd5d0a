// One entry laid out into its line of the list (drawn, measured or
// hit-tested by the same code), the paint of the lines that meet a clip
// rectangle, and the runs of lines drawn or measured.
#include <QPainter>

#include <algorithm>
#include <memory>

#include "dictionary/find_str.h"
#include "dictionary/multi_word.h"
#include "render/draw4.h"
#include "render/hyper_link.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "wordlist/squre.h"

namespace {

constexpr int kKindFileLink = 2;
constexpr int kKindBookReference = 7;
constexpr char16_t kExampleSeparator[] = u" / ";

// Whether an object shows itself inside the headword's line.
bool InLine(JLink* object) { return object->KindFlagB() != 0; }

// The bottom below which the text outputs of one line lay nothing out, put
// back with the cut flag of the outputs around it when the line is done.
class LayoutBound {
public:
    explicit LayoutBound(int bottom)
        : params_(GetDraw4Params()), bottom_(params_.layoutBottom), cut_(params_.layoutCut) {
        params_.layoutBottom = bottom;
        params_.layoutCut = 0;
    }
    ~LayoutBound() {
        params_.layoutBottom = bottom_;
        params_.layoutCut = cut_;
    }
    LayoutBound(const LayoutBound&) = delete;
    LayoutBound& operator=(const LayoutBound&) = delete;
    bool Cut() const { return params_.layoutCut != 0; }

private:
    Draw4Params& params_;
    int bottom_;
    uint8_t cut_;
};

}  // namespace

void Squre::SetViewColors() {
    if (!dc) return;
    dc->textColor = ResolveTextColor(textColor);
    dc->bgColor = ResolveBackColor(bkColor);
}

// The item's colour counts when the item has a font of its own and lies inside the view's table;
// otherwise the view's text colour is used. The background is the view's in both cases.
void Squre::SetItemColors(int item) {
    if (!dc) return;
    const bool own = SquFonts().OwnFont(item) && itemView && item >= 0 && item < kSquItemCount;
    dc->textColor = ResolveTextColor(own ? itemView->items[item].color : textColor);
    dc->bgColor = ResolveBackColor(bkColor);
}

// Books a finished line. The height goes into the cache when the layout was whole, since one cut
// off at the view's bottom would later pass for the full height.
int Squre::LineLaidOut(int line, int lineTop, int height, bool drawn, bool whole) {
    const int index = top + line;
    if (whole && index >= 0 && index < pool.Count() && index < kPoolWindow) lineHeights[index] = height;
    if (drawn) {
        ++linesDrawn;
        if (line >= 0 && line > lastVisible && (line == 0 || lineTop + height + Gap() <= viewHeight))
            lastVisible = line;
    }
    return height;
}

// Runs in three modes: drawing with kLineDraw, hit testing with a record and no kLineDraw, and
// measuring with neither. The same steps serve all three, so that a click finds a field where it
// was painted. A hit test returns 0 and leaves heights and lastVisible alone; the other modes
// return the entry's height.
int Squre::DrawLine(int line, const char16_t* word, bool isCurrent, Japa* japa, unsigned flags, Draw4PosInfo* hit) {
    Draw4Params& params = GetDraw4Params();
    params.showEx = ItemShown(kSquItemTrans) ? 1 : 0;
    if (oneLine) return DrawLineOneLine(line, word, isCurrent, japa, flags, hit);
    const int index = top + line;
    const bool draw = (flags & kLineDraw) != 0;
    const bool pureHit = !draw && hit;
    const int lineTop = (draw || pureHit) ? LineTop(line) : 0;
    DrawScope scope(this);
    // What lies below the view is neither drawn nor laid out: an entry
    // longer than the screen costs a screenful.
    LayoutBound bound(draw ? ShownBottom() : (pureHit ? INT_MAX : measureLimit));
    if (draw && !(flags & (kLineItemOnly | kLineSelOnly)) && index >= 0 && index < pool.Count()) {
        // The line's old picture goes first: its fields do not cover all of it.
        const int height = EntryHeightWithin(index, ShownBottom() - lineTop);
        SetViewColors();
        FillRect(dc, DrawRect{0, lineTop, ViewRight() + 4, lineTop + height + Gap()}, dc->bgColor);
    }
    if (draw) SetViewColors();
    params.firstIndent = 0;
    THyperLinks* links = LinksOf(index);
    // The low four bits hold the level, 0 to 15; DrawMarks tests bits 0x20 and 0x40 of the same
    // byte.
    const uint8_t attr = japa ? japa->attribute : 0;
    const int level = attr & 0x0F;
    const int objects = japa ? japa->objects.Count() : 0;
    // r is the pen of the layout: top is the current visual row and right the place where the last
    // field ended. lineH is the height of that row and lastBlock that of the last block; one of
    // them moves into top when a row is closed.
    DrawRect r{0, lineTop, 0, ViewBottom()};
    int lineH = 0, lastBlock = 0, inlineStart = -1;
    bool inlineDrawn = false;

    for (int i = 0;; ++i) {
        const int item = itemView ? itemView->GetOrder(i) : (i == 0 ? kSquItemWord : -1);
        if (item < 0) break;
        if (item == kSquItemMarks) {
            r.left = std::max(r.right, ColLeft(kSquItemMarks));
            r.right = r.left + ColWidth(kSquItemMarks);
            const int left = r.left, right = r.right;
            DrawMarks(&r, attr, flags, hit);
            if (pureHit && hit->hitItem == -1 && hit->x >= left && hit->x < right && hit->y >= r.top &&
                hit->y < r.top + boxHeight) {
                hit->hitItem = kSquItemMarks;
                hit->pos = 0;
            }
            lineH = std::max(lineH, boxHeight);
        } else if (item == kSquItemWord) {
            if (draw) SetItemColors(kSquItemWord);
            if (isCurrent) flags |= kLineReverse;
            r.left = ColLeft(kSquItemWord);
            DrawWord(&r, word, flags, hit, links);
            lineH = params.lastHeight;
            // Without the long bar the reversal ends with the headword; with it the flag stays set
            // for the fields that follow.
            if (draw && !longBar) flags &= ~kLineReverse;
        } else if (item == kSquOrderObjects) {
            r.right += 2;
            inlineStart = r.right;
            for (int k = 0; k < objects; ++k) {
                JLink* object = japa->objects.Get(k);
                if (!InLine(object)) continue;
                r.left = std::max(r.right, ColLeft(kSquItemPron)) + 1;
                const int h = DrawInlineObject(&r, k, object, flags, pureHit ? hit : nullptr);
                lastBlock = h;
                lineH = std::max(lineH, h + 1);
                inlineDrawn = true;
            }
        } else if (item == kSquItemPron) {
            if (!japa || japa->pronunciation.IsEmpty()) continue;
            if (draw) SetItemColors(kSquItemPron);
            r.left = ColLeft(kSquItemPron);
            // pronCR moves the pronunciation to a new row when what came before runs into its
            // column. Inline objects that start at or left of the column keep it on the row.
            if (pronCR && r.right > r.left && (!inlineDrawn || r.left < inlineStart)) {
                r.top += lineH;
                r.right = r.left;
            }
            // The first row starts after the headword, later rows at the column: with the column
            // at 120 and the headword ending at 150 the indent is 30, and with an end at 100 it is
            // 0.
            params.firstIndent = std::max(r.right - r.left, 0);
            DrawPron(&r, japa->pronunciation.c_str(), flags, hit, links);
            lineH = std::max(lineH, params.lastHeight);
        } else if (item == kSquItemLevel) {
            // Level 0 is passed over in a normal drawing, but a redraw of the level area has to
            // clear the old bars.
            if (level == 0 && !(flags & kLineLevelArea) && !pureHit) continue;
            if (draw) SetItemColors(kSquItemLevel);
            const int before = r.right;
            r.left = std::max(r.right, ColLeft(kSquItemLevel));
            const int next = itemView ? itemView->GetOrder(i + 1) : -1;
            r.right = ColLeft(next < 0 ? kSquItemTrans : next);
            lastBlock = DrawLevel(&r, level, &lineH, flags, pureHit ? hit : nullptr);
            r.right = std::max(r.right, before);
        }
    }

    // An object that starts a visual line of its own at the translation
    // column; false when that line lies below the view while drawing or
    // hit testing (the objects after it are not laid out).
    const auto objectLine = [&] {
        r.left = ColLeft(kSquItemTrans);
        // Stays on the row when it is still free at the translation column. Otherwise the last
        // block's height moves into top, and lastBlock restarts at 0 so that it is not counted
        // twice.
        if (r.left < r.right) {
            r.top += lastBlock;
            lastBlock = 0;
        }
        return !((draw || pureHit) && r.top > ViewBottom());
    };
    const bool bookFirst = objects > 0 && epwingFirst;
    if (bookFirst) {
        bool first = true;
        std::unique_ptr<ShowDicNamesScope> names;
        for (int k = 0; k < objects; ++k) {
            JLink* object = japa->objects.Get(k);
            if (object->kind() != kKindBookReference) continue;
            if (first) {
                if (draw) SetItemColors(kSquItemObject);
                names = std::make_unique<ShowDicNamesScope>(!jMerge && dispDicName);
                first = false;
            }
            if (!objectLine()) break;
            lastBlock = std::max(lastBlock, DrawObject(&r, k, object, flags, hit, links));
        }
        lineH = std::max(lineH, lastBlock);
    }

    const bool hasTrans = japa && !japa->translation.IsEmpty();
    const bool hasExample = japa && ItemShown(kSquItemTrans) && !japa->example.IsEmpty();
    const int transHeight = SquFontLineHeight(kSquItemTrans);
    const int exampleHeight = SquFontLineHeight(kSquItemExample);
    int transEnd = std::max(r.right, ColLeft(kSquItemTrans));
    if (hasTrans) {
        if (draw) SetItemColors(kSquItemTrans);
        r.left = ColLeft(kSquItemTrans);
        // lineH goes to 0 once top has taken it up; left standing, it could be counted again in
        // the final height.
        if (r.left < r.right) {
            r.top += lineH;
            lineH = 0;
        }
        lastBlock = DrawTrans(&r, japa->translation.c_str(), flags, hit, links);
        transEnd = params.lastRight;
        lineH = std::max(lineH, transHeight);
    }
    if (hasExample && !concatExp) {
        if (draw) SetItemColors(kSquItemExample);
        r.left = ColLeft(kSquItemTrans);
        if (r.left < r.right) {
            r.top += std::max(lineH, lastBlock);
            lineH = 0;
        }
        lastBlock = DrawExample(&r, japa->example.c_str(), 0, flags, hit, links);
        lineH = std::max(lineH, exampleHeight);
    } else if (hasExample) {
        if (draw) SetItemColors(kSquItemExample);
        r.left = ColLeft(kSquItemTrans);
        // Goes back up to the translation's last row, where the example continues. With a block of
        // 62 and both line heights 20, top moves down by 40, not by the full block.
        if (lastBlock != 0) r.top += lastBlock - std::min(transHeight, exampleHeight) - 2;
        TNFONT* font = SquFont(kSquItemExample);
        SelectFont(dc, font);
        params.firstIndent = std::max(transEnd - r.left, 0);
        DrawRect sep{r.left, r.top, ViewRight(), ViewBottom()};
        Draw4TextContinued(font, kExampleSeparator, &sep, sep.right - sep.left,
                           draw ? (flags & (kDrawTextDraw | kDrawTextReverse)) : kDrawTextMeasure);
        // The separator leaves in firstIndent the place where the example goes on. A changed
        // sep.top means that it wrapped, so the example starts one row lower.
        const int start = params.firstIndent;
        if (sep.top != r.top) r.top += exampleHeight;
        if (draw) SetItemColors(kSquItemExample);
        lastBlock = DrawExample(&r, japa->example.c_str(), start, flags, hit, links);
        lineH = std::max(lineH, exampleHeight);
    }

    lastBlock = std::max(lastBlock, lineH);
    if (boxHeight < minLineHeight && boxHeight < lastBlock) lastBlock += minLineHeight - boxHeight;

    if (objects > 0) {
        const unsigned objectFlags =
            flags | (fileLinkMode == 1 ? kLineIconic1 : 0) | (fileLinkMode == 0 ? kLineIconic0 : 0);
        if (draw) SetItemColors(kSquItemObject);
        ShowDicNamesScope names(!jMerge && dispDicName);
        for (int k = 0; k < objects; ++k) {
            JLink* object = japa->objects.Get(k);
            // Inline objects already stand in the headword's row and, with bookFirst, book
            // references before the translation; without this test they would appear twice.
            if (InLine(object) || (bookFirst && object->kind() == kKindBookReference)) continue;
            bool newLine = k == 0 || (object->kind() == kKindFileLink && fileLinkMode != 1) ||
                           object->kind() == kKindBookReference;
            // An object that may share the row is first run with flags 0 to learn its right end.
            // If it would reach the view's edge, it starts a row of its own.
            if (!newLine) {
                SelectFont(dc, SquFont(kSquItemObject));
                DrawRect m{r.right, r.top, ViewRight(), r.top};
                object->Draw(dc, &m, 0);
                if (m.right < ViewRight())
                    r.left = r.right;
                else
                    newLine = true;
            }
            if (newLine && !objectLine()) break;
            lastBlock = std::max(lastBlock, DrawObject(&r, k, object, objectFlags, hit, links));
        }
    }

    if (links) {
        if (!hit) {
            for (int k = 0; k < links->Count(); ++k) {
                THyperLink* link = links->Item(k);
                // Link areas are kept relative to the line's top, so that they do not depend on
                // where the line stood: 300 under a lineTop of 280 becomes 20. A pass with a hit
                // record leaves them as they are.
                link->rect[1] -= lineTop;
                link->rect[3] -= lineTop;
            }
        }
        links->collect = 0;
    }
    if (pureHit) return 0;
    // Closed rows plus the last block: a top moved down by 40 and a block of 22 give 62, unless
    // minLineHeight is larger.
    const int height = std::max(lastBlock + (r.top - lineTop), minLineHeight);
    return LineLaidOut(line, lineTop, height, draw, !bound.Cut());
}

// Lays the entry out in a single row, where texts are cut at the view's edge instead of wrapping.
// The current-line argument is not used, so the row comes out without a bar.
int Squre::DrawLineOneLine(int line, const char16_t* word, bool, Japa* japa, unsigned flags, Draw4PosInfo* hit) {
    Draw4Params& params = GetDraw4Params();
    const int index = top + line;
    const bool draw = (flags & kLineDraw) != 0;
    const bool pureHit = !draw && hit;
    const int lineTop = (draw || pureHit) ? LineTop(line) : 0;
    DrawScope scope(this);
    if (draw) SetViewColors();
    params.firstIndent = 0;
    const int stored = index >= 0 && index < pool.Count() && index < kPoolWindow ? lineHeights[index] : 0;
    const int right = ViewRight();
    DrawRect r{0, lineTop, right, stored ? lineTop + stored : ViewBottom()};
    int height = minLineHeight;
    const uint8_t attr = japa ? japa->attribute : 0;
    // Returns the x after the text, also when nothing is drawn, so measuring and drawing agree. A
    // missing font or text returns x unchanged.
    const auto plain = [&](int item, int x, const char16_t* text) {
        TNFONT* font = SquFont(item);
        if (!font || !text) return x;
        SelectFont(dc, font);
        const int n = static_cast<int>(__tnstrW::StrLen(text));
        const int width = font->Metrics().Width(text, n);
        height = std::max(height, font->lineHeight);
        if (draw && dc->CanDraw() && x < right) {
            SetItemColors(item);
            // Clears from the text to the view's edge, so the fields have to go from left to
            // right: a translation drawn later wipes the tail of a headword that runs into its
            // column.
            FillRect(dc, DrawRect{x, lineTop, right, lineTop + font->lineHeight}, dc->bgColor);
            dc->painter->save();
            dc->painter->setClipRect(QRect(x, lineTop, right - x, font->lineHeight), Qt::IntersectClip);
            TextOutWidth(dc, x, lineTop, text, n, width);
            dc->painter->restore();
        }
        return x + width;
    };

    if (ItemShown(kSquItemMarks)) {
        r.left = ColLeft(kSquItemMarks);
        r.right = r.left + ColWidth(kSquItemMarks);
        const int left = r.left, width = ColWidth(kSquItemMarks);
        DrawMarks(&r, attr, flags, hit);
        if (pureHit && hit->hitItem == -1 && hit->x >= left && hit->x < left + width && hit->y >= lineTop &&
            hit->y < lineTop + boxHeight) {
            hit->hitItem = kSquItemMarks;
            hit->pos = 0;
        }
        height = std::max(height, boxHeight);
    }
    plain(kSquItemWord, ColLeft(kSquItemWord), GetDisplayWord(word ? word : u""));
    if (japa && !japa->pronunciation.IsEmpty() && ItemShown(kSquItemPron)) {
        if (draw) SetItemColors(kSquItemPron);
        DrawRect p{ColLeft(kSquItemPron), lineTop, right, r.bottom};
        DrawPron(&p, japa->pronunciation.c_str(), flags, nullptr, nullptr);
        height = std::max(height, params.lastHeight);
    }
    const int level = attr & 0x0F;
    if (ItemShown(kSquItemLevel) && (level != 0 || (flags & kLineLevelArea) || pureHit)) {
        if (draw) SetItemColors(kSquItemLevel);
        DrawRect l{ColLeft(kSquItemLevel), lineTop, ColLeft(kSquItemTrans), r.bottom};
        DrawLevel(&l, level, &height, flags, pureHit ? hit : nullptr);
    }
    int end = ColLeft(kSquItemTrans);
    if (japa && !japa->translation.IsEmpty()) end = plain(kSquItemTrans, end, japa->translation.c_str());
    if (japa && ItemShown(kSquItemTrans) && !japa->example.IsEmpty()) {
        int x = std::max(end, ColLeft(kSquItemTrans));
        if (x < right) {
            x = plain(kSquItemExample, x, kExampleSeparator);
            if (x < right) plain(kSquItemExample, x, japa->example.c_str());
        }
        height = std::max(height, SquFontLineHeight(kSquItemExample));
    }
    if (THyperLinks* links = LinksOf(index)) links->collect = 0;
    if (pureHit) return 0;
    return LineLaidOut(line, lineTop, height, draw);
}

void Squre::Paint(DrawContext* context, const DrawRect& clip) {
    if (!shown || pool.Count() == 0) return;
    DrawScope scope(this, context);
    CaptureBeginPaint();
    const int current = cursor;
    // With no cursor the lines are painted without a bar, and the SetCursor at the end finds no
    // old bar to take off before it draws the new one.
    cursor = -1;
    SetViewColors();
    // A small clip gets just the lines around it. In a view of 400, a clip of 100 takes this way
    // and one of 395 the full one, since 405 is not below 400.
    if (clip.bottom - clip.top + 10 < viewHeight) {
        int y = -topOffset, first = 0, i = 0;
        for (; top + i < pool.Count(); ++i) {
            if (y > clip.bottom) break;
            if (y <= clip.top) first = i;
            y += EntryHeightWithin(top + i, ShownBottom() - y) + Gap();
        }
        DrawLines(first, i);
    } else {
        DrawLines(0, kPoolWindow);
    }
    if (current >= 0) {
        int line = current;
        if (line > lastVisible) {
            top = std::min(top + line - lastVisible, pool.Count() - 1);
            line = lastVisible;
            InvalidateView();
        }
        if (top + line >= pool.Count()) line = pool.Count() - 1 - top;
        SetCursor(line, false);
    }
    CaptureEndPaint();
}

// Adds up heights from the top line. An entry is measured against the room left, so a very long
// one need not be laid out in full to end the walk.
bool Squre::StartsBelowView(int line) {
    const int bottom = ShownBottom();
    int y = -topOffset;
    for (int i = 0; i < line && top + i < pool.Count(); ++i) {
        y += EntryHeightWithin(top + i, bottom - y) + Gap();
        if (y > bottom) return true;
    }
    return false;
}

void Squre::DrawLines(int first, int last) {
    DrawScope scope(this);
    // lastVisible grows while lines are drawn, so the loop follows it and goes one line further,
    // for the entry that the view's bottom cuts.
    for (int i = std::max(first, 0); top + i < pool.Count() && i <= last && i <= lastVisible + 1; ++i) {
        // The line after one that reaches past the view shows nothing.
        if (i > 0 && StartsBelowView(i)) break;
        DrawLine(i, pool.Word(top + i), i == cursor, EntryOf(top + i), kLineDraw, nullptr);
        CaptureRedrawSelection(i);
    }
}

int Squre::MeasureLines(int first, int last) {
    InvalidateView();
    DrawScope scope(this);
    // Line numbers may be negative, for entries above top: with top 5, line -5 is entry 0. Flags
    // of 0 and no record select measuring.
    for (int i = std::max(first, -top); i <= last && top + i < pool.Count(); ++i)
        DrawLine(i, pool.Word(top + i), false, EntryOf(top + i), 0, nullptr);
    lastVisible = std::max(lastVisible, cursor);
    return cursor;
}

// A cached height of 0 means not measured. Entries beyond kPoolWindow have no slot and are passed
// over.
void Squre::MeasureMissing(int first, int last) {
    for (int i = std::max(first, -top); i <= last && top + i < pool.Count(); ++i)
        if (top + i < kPoolWindow && lineHeights[top + i] == 0) EntryHeight(top + i);
}

void Squre::ClearHeight(int line) {
    const int index = top + line;
    if (index >= 0 && index < kPoolWindow) lineHeights[index] = 0;
}

// The record names the item, so in the full layout the other text fields are laid out, to bring
// the pen to the right place, but not drawn. For the level, kLineLevelArea makes level 0 clear its
// old bars.
void Squre::RedrawItemOnly(int line, int item) {
    if (!IsPoolLine(line)) return;
    DrawScope scope(this);
    if (!dc || !dc->CanDraw()) return;
    Draw4PosInfo record;
    InitHitInfo(&record, item);
    const unsigned flags = kLineDraw | kLineItemOnly | (item == kSquItemLevel ? kLineLevelArea : 0);
    DrawLine(line, pool.Word(top + line), line == cursor, EntryOf(top + line), flags, &record);
}

// The height is cleared first, since a nonzero one counts as measured. EntryHeight takes a pool
// index, ClearHeight a line.
void Squre::RemeasureLine(int line) {
    ClearHeight(line);
    EntryHeight(top + line);
}
