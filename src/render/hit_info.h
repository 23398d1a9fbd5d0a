// Draw4PosInfo: the position record through which a view asks the text
// output where a point lies (hit testing) and hands it the selection to
// draw; and the small operations on it and on link areas that the views'
// mouse handling uses.
//
// A hit test fills `pos` with the character under the point, or, when the
// point hit no character, says where it lies (`where`) and which line end
// is next to it (`lineStart`/`lineEnd` with the item that set them). The
// selection runs between `selFrom` (where a drag began) and `selTo` (the
// moving end); `oldFrom`/`oldTo` are the selection as last drawn, so that a
// selection update inverts only the difference.
//
// A link's area (THyperLink's `rect`, `lineHeight`, `firstLeft`,
// `lastRight`): with `lineHeight` 0 it is the rectangle; otherwise it runs
// over several lines: the first line band (the top `lineHeight` pixels)
// begins `firstLeft` right of the left edge, the last (the bottom
// `lineHeight` pixels) ends `lastRight` right of it, the lines between are
// covered from edge to edge.
//
// Threads: GUI thread only.
#pragma once

struct THyperLink;

// Where a point lies when it hit no character.
inline constexpr int kWhereInside = 0;
inline constexpr int kWhereAbove = 1;
inline constexpr int kWhereBelow = 2;
inline constexpr int kWhereLeft = 3;
inline constexpr int kWhereRightOfLine = 4;

struct Draw4PosInfo {
    int item = 0;           // the item the current call draws (set by the caller)
    int hitItem = -1;       // the item concerned (-1 any); set to the item hit
    int x = 0;
    int y = 0;
    int pos = -1;           // character under the point, else -1
    int where = kWhereInside;
    int lineStart = -1;     // first character of the line beside the point
    int lineEnd = -1;       // index after the line or text beside the point
    int lineStartItem = -1;
    int lineEndItem = -1;
    int selFrom = 0;
    int selTo = 0;
    int oldFrom = 0;
    int oldTo = 0;
};

// Prepares a record for a hit test of item `hint` (-1 any); without a point
// x and y stay. `item` and the selection fields stay.
void InitHitInfo(Draw4PosInfo* info, int hint);
void InitHitInfo(Draw4PosInfo* info, int hint, int x, int y);

// `current` was just filled by a hit test of the point under the mouse,
// `anchor` by the hit test of the point where the drag began. Sets the new
// selection (and the old one, for the update) in `current`; true when it
// yields a new moving end.
bool UpdateSelection(Draw4PosInfo* current, const Draw4PosInfo& anchor, int sel_start, int old_end);
// True when a point that hit no character can still end the selection
// beside a line that the anchor also lies beside; then `current` holds the
// new selection.
bool ResolveOutsideHit(Draw4PosInfo* current, const Draw4PosInfo& anchor);

// True when (x, y) lies on the link's area (left and top inclusive, right
// and bottom exclusive).
bool HitTestRect(const THyperLink& area, int x, int y);
// Copies the four area fields.
void CopyLinkArea(THyperLink* to, const THyperLink& from);
