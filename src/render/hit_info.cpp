/*
 * Turns the results of two hit tests, one where a drag began and one under the mouse, into the
 * selection to draw, and tests points against link areas. A record is first reset, then filled by
 * a hit test elsewhere, and then given to UpdateSelection, which falls back on ResolveOutsideHit
 * when neither point hit a character. The functions keep no state of their own; what they find
 * goes back in the record.
 */
#include "render/hit_info.h"

#include <algorithm>

#include "render/hyper_link.h"

namespace {

void Reset(Draw4PosInfo* info, int hint) {
    info->hitItem = hint;
    info->pos = -1;
    info->lineStart = -1;
    info->lineEnd = -1;
    info->lineStartItem = -1;
    info->lineEndItem = -1;
    info->where = kWhereInside;
}

void SetSelection(Draw4PosInfo* info, int from, int to, int old_from, int old_to) {
    info->selFrom = from;
    info->selTo = to;
    info->oldFrom = old_from;
    info->oldTo = old_to;
}

}  // namespace

void InitHitInfo(Draw4PosInfo* info, int hint) { Reset(info, hint); }

void InitHitInfo(Draw4PosInfo* info, int hint, int x, int y) {
    Reset(info, hint);
    info->x = x;
    info->y = y;
}

// When the mouse is over no character, the moving end snaps to the line end beside it that belongs
// to the anchor's item, or stays at `old_end` if neither does. On false the selection is collapsed
// to `sel_start`, with `old_end` kept as the old end so that the drawn part can be undone.
bool UpdateSelection(Draw4PosInfo* cur, const Draw4PosInfo& anchor, int sel_start, int old_end) {
    if (cur->pos == -1) {
        cur->hitItem = -1;
        if (anchor.hitItem != -1) {
            if (anchor.hitItem == cur->lineStartItem) {
                cur->hitItem = anchor.hitItem;
                cur->pos = cur->lineStart;
            } else if (anchor.hitItem == cur->lineEndItem) {
                cur->hitItem = anchor.hitItem;
                cur->pos = cur->lineEnd;
            } else {
                cur->pos = old_end;
            }
        } else if (!ResolveOutsideHit(cur, anchor)) {
            SetSelection(cur, sel_start, sel_start, sel_start, old_end);
            return false;
        }
    }
    // This replaces the selection ResolveOutsideHit may have set; of its results only `hitItem`
    // and `pos` count here.
    SetSelection(cur, sel_start, cur->pos, sel_start, old_end);
    return true;
}

bool ResolveOutsideHit(Draw4PosInfo* cur, const Draw4PosInfo& anchor) {
    if (anchor.hitItem != -1) return false;
    const int end_item = anchor.lineEndItem;
    const int start_item = anchor.lineStartItem;
    // The anchor lies beside a line end. With that end at 20 and the mouse beside a line start at
    // 5 of the same item, the selection runs from 20 to 5, and the old one is empty at 20.
    if (end_item != -1 && (end_item == cur->lineStartItem || end_item == cur->hitItem)) {
        if (cur->hitItem != end_item) {
            cur->hitItem = cur->lineStartItem;
            cur->pos = cur->lineStart;
        }
        SetSelection(cur, anchor.lineEnd, cur->pos, anchor.lineEnd, anchor.lineEnd);
        return true;
    }
    if (start_item != -1 && (start_item == cur->lineEndItem || start_item == cur->hitItem)) {
        if (cur->hitItem != start_item) {
            cur->hitItem = cur->lineEndItem;
            cur->pos = cur->lineEnd;
        }
        SetSelection(cur, anchor.lineStart, cur->pos, anchor.lineStart, anchor.lineStart);
        return true;
    }
    // Both points lie beside line starts of one item; equal starts would select nothing and are
    // left to the next test.
    if (start_item != -1 && cur->lineStartItem == start_item && cur->lineStart != anchor.lineStart) {
        cur->hitItem = start_item;
        cur->pos = cur->lineStart;
        SetSelection(cur, anchor.lineStart, cur->lineStart, anchor.lineStart, anchor.lineStart);
        return true;
    }
    if (end_item != -1 && cur->lineEndItem == end_item && cur->lineEnd != anchor.lineEnd) {
        cur->hitItem = end_item;
        cur->pos = cur->lineEnd;
        SetSelection(cur, anchor.lineEnd, cur->lineEnd, anchor.lineEnd, anchor.lineEnd);
        return true;
    }
    return false;
}

bool HitTestRect(const THyperLink& a, int x, int y) {
    const int left = a.rect[0], top = a.rect[1], right = a.rect[2], bottom = a.rect[3];
    if (x < left || x >= right || y < top || y >= bottom) return false;
    if (a.lineHeight == 0) return true;
    // With top 100, bottom 160, left 10, `lineHeight` 20, `firstLeft` 50 and `lastRight` 80, a
    // point at y 110 needs x from 60, one at y 150 needs x below 90.
    if (y < top + a.lineHeight) return x >= left + a.firstLeft;
    return y < bottom - a.lineHeight || x < left + a.lastRight;
}

void CopyLinkArea(THyperLink* to, const THyperLink& from) {
    std::copy(from.rect, from.rect + 4, to->rect);
    to->lineHeight = from.lineHeight;
    to->firstLeft = from.firstLeft;
    to->lastRight = from.lastRight;
}
