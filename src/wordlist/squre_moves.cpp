// The geometry of a page's list (line heights and spaces, hit tests) and
// the moves through it: by line, page, wheel step, pixels and the scroll
// bar's thumb. Moves by lines and pixels scroll the view's picture and draw
// only the cursor line; jumps and page moves paint the view again.
#include <algorithm>

#include "dictionary/find_str.h"
#include "render/hyper_link.h"
#include "render/squ_font.h"
#include "wordlist/squre.h"

namespace {

// Wheel steps are this many minimum line heights.
constexpr int kWheelLines = 4;

}  // namespace

// --- helpers ---------------------------------------------------------------

int Squre::ViewRight() const { return (view ? view->ClientWidth() : 0) - 4; }

int Squre::ViewBottom() const { return view ? view->ClientHeight() : viewHeight; }

int Squre::Gap() const { return itemView ? itemView->lineInter : 0; }

int Squre::ColLeft(int item) const { return itemView ? itemView->Left(item) : 0; }

int Squre::ColWidth(int item) const { return itemView ? itemView->Width(item) : 0; }

// Without an item view the word is the one item that counts as shown, so a page that has no view
// settings yet can still be measured and hit-tested.
bool Squre::ItemShown(int item) const { return itemView ? itemView->IsVisible(item) : item == kSquItemWord; }

Japa* Squre::EntryOf(int index) const {
    TPoolItem* item = pool.Item(index);
    return item ? item->Entry() : nullptr;
}

THyperLinks* Squre::LinksOf(int index) const {
    TPoolItem* item = pool.Item(index);
    return item ? dynamic_cast<THyperLinks*>(item->Links()) : nullptr;
}

// A stored height of 0 means not measured yet. The DrawLine call passes no draw flag, so it only
// measures, and the answer is then read back from lineHeights. An index outside the pool or at
// kPoolWindow and beyond gives 0, which callers must take as unknown.
int Squre::EntryHeight(int index) {
    if (index < 0 || index >= pool.Count() || index >= kPoolWindow) return 0;
    if (lineHeights[index] == 0) {
        DrawScope scope(this);
        DrawLine(index - top, pool.Word(index), false, EntryOf(index), 0, nullptr);
    }
    return lineHeights[index];
}

// Measures like EntryHeight, but lets DrawLine stop at the limit, so a fresh result may be less
// than the full height. A height already stored is returned whole, even above the limit.
// measureLimit is put back afterwards because an outer measurement may be using it.
int Squre::EntryHeightWithin(int index, int limit) {
    if (index < 0 || index >= pool.Count() || index >= kPoolWindow) return 0;
    if (lineHeights[index] != 0) return lineHeights[index];
    const int outer = measureLimit;
    measureLimit = limit;
    DrawScope scope(this);
    const int height = DrawLine(index - top, pool.Word(index), false, EntryOf(index), 0, nullptr);
    measureLimit = outer;
    return height;
}

void Squre::NotifyCurrent() {
    if (uiMain && IsPoolLine(cursor)) uiMain->SetWordText(pool.Word(top + cursor), false);
}

// A positive dy moves the picture down, as when an earlier entry comes in at the top. The
// remembered mouse position is dropped even for dy 0, since another line may now lie under the
// pointer.
void Squre::ScrollView(int dy) {
    lastMouseSet = false;
    if (view && dy != 0) view->ScrollContents(0, dy);
}

// Shared end of the moves. delta is how far lines shift on the page, old top minus new top: from
// top 10 to 7 it is 3, and a move forward is negative. top must already hold its new value,
// because the scroll bar and the window edge check read it.
void Squre::Moved(int delta, bool backward) {
    if (delta != 0) CaptureShiftLines(delta);
    SetScrollPos(top);
    CheckWindowEdge(top, backward);
    SetUserMoved(true);
}

// Only true has an effect: it stops the list from following the search. Passing false does not
// turn following on again.
void Squre::SetUserMoved(bool moved) {
    if (moved) followSearch = false;
}

// The range ends at the last page's top, so the thumb reaches its end when the last page shows.
// While the forward bit of the search state is set, or when LastPageTop has no answer, the last
// index serves instead; an empty pool gives -1.
void Squre::UpdateScrollRange() {
    int maximum = pool.Count() - 1;
    if (pool.Count() >= 2 && !(srch.state & SrchStat::kForward)) {
        const int tail = LastPageTop();
        if (tail != -1) maximum = tail;
    }
    SetScrollRange(maximum);
}

// --- geometry --------------------------------------------------------------

int Squre::LinesHeight(int n) {
    // Counts whole entries from top, gaps included, and ignores topOffset; LineTop subtracts that.
    // Lines past the end of the pool add nothing.
    int sum = 0;
    for (int i = top; i < top + n && i < pool.Count(); ++i) sum += EntrySpace(i);
    return sum;
}

int Squre::LineTop(int n) { return LinesHeight(n) - topOffset; }

// Returns a pool index, not a line: the entry at which the sum reaches h, or pool.Count() when the
// entries run out first. With top 5, h 100 and spaces of 40 the sums are 40, 80 and 120, so the
// answer is 7 and the entries before it fit whole. An h of 0 stands for the view's height.
int Squre::LastLineWithin(int h) {
    if (h == 0) h = viewHeight;
    int sum = 0;
    for (int i = top; i < pool.Count(); ++i) {
        sum += EntrySpace(i);
        if (sum >= h) return i;
    }
    return pool.Count();
}

bool Squre::FillsView() {
    int sum = 0;
    for (int i = 0; i < pool.Count(); ++i) {
        sum += EntrySpace(i);
        if (sum > viewHeight) return true;
    }
    return false;
}

// Walks back from the end until the page overflows. With a view of 100 and spaces of 30 the fourth
// entry from the end makes 120, so the third from the end is the answer. A last entry taller than
// the view is its own page, hence the min. -1 means an empty pool or an entry that could not be
// measured, 0 that all entries fit.
int Squre::LastPageTop() {
    const int count = pool.Count();
    if (count == 0) return -1;
    int sum = 0;
    for (int i = count - 1; i >= 0; --i) {
        // An entry that reaches past the page needs measuring only that far.
        const int height = EntryHeightWithin(i, viewHeight - sum);
        if (height == 0) return -1;
        sum += height + Gap();
        if (sum > viewHeight) return std::min(i + 1, count - 1);
    }
    return 0;
}

// The flags choose which zones may answer, and a hit on a line comes back as a zone code plus the
// line number. out gets the line's top and bottom in view coordinates, so top is negative when the
// first entry is partly scrolled out.
int Squre::HitTest(int x, int y, int flags, DrawRect* out) {
    const int count = pool.Count();
    if (count == 0) return 0;
    if (out) {
        out->left = -29999;
        out->right = 29999;
    }
    if ((flags & kHitAbove) && y < 0) return kHitAbove;
    if ((flags & kHitBelow) && y >= ViewBottom()) return kHitBelow;
    if (!(flags & (kHitLine | kHitBelow))) return 0;
    y += topOffset;
    // One line past lastVisible is tested too, since an entry cut off by the view's bottom can
    // still be under the pointer. The second min keeps the loop inside the pool.
    int last = lastVisible + (top + lastVisible + 1 < count ? 1 : 0);
    last = std::min(last, count - 1 - top);
    int bottom = 0;
    for (int i = 0; i <= last; ++i) {
        const int space = EntrySpace(top + i);
        if (y >= bottom && y < bottom + space) {
            if (out) {
                out->top = bottom - topOffset;
                out->bottom = bottom + space - topOffset;
            }
            if (!ItemShown(kSquItemMarks)) return kHitLine + i;
            const int left = ColLeft(kSquItemMarks);
            if (out) out->left = left;
            // Two boxes lie side by side. With left 10 and boxWidth 12, x from 10 to 21 is the
            // memory mark and 22 to 34 the modified mark; anything else on the line counts as the
            // line itself.
            if (x >= left && x < left + boxWidth) return kHitMemoryMark + i;
            if (x >= left + boxWidth && x <= left + 2 * boxWidth) return kHitModifiedMark + i;
            return kHitLine + i;
        }
        bottom += space;
    }
    return (flags & kHitBelow) ? kHitBelow : 0;
}

// Runs the line's layout with the draw flag masked out, so DrawLine fills in hit without painting.
// The answer is true for the items from word to example and for values above 15, which are
// attached objects.
bool Squre::HitTestItem(int line, Draw4PosInfo* hit, int flags) {
    if (!hit || !IsPoolLine(line)) return false;
    DrawScope scope(this);
    DrawLine(line, pool.Word(top + line), line == cursor, EntryOf(top + line), static_cast<unsigned>(flags) & ~kLineDraw,
             hit);
    const int area = hit->hitItem;
    return (area >= kSquItemWord && area <= kSquItemExample) || area > 15;
}

const char16_t* Squre::GetCurDisplayWord() const {
    if (!IsPoolLine(cursor)) return u"";
    return GetDisplayWord(pool.Word(top + cursor));
}

// Only the first object decides: 0 is no object, 1 a main object of kind 2 or 5, 2 another one
// that can be opened, 3 the rest.
int Squre::GetCurObjectKind() const {
    if (!IsPoolLine(cursor)) return 0;
    const Japa* entry = EntryOf(top + cursor);
    if (!entry || entry->objects.Count() == 0) return 0;
    JLink* first = entry->objects.Get(0);
    if ((first->kind() == 2 || first->kind() == 5) && first->IsMainObject()) return 1;
    if (first->CanOpen()) return 2;
    return 3;
}

void Squre::ForgetIncText() {
    if (!ListMode()) return;
    incText.Clear();
    StopSearch();
}

// --- moves by lines ----------------------------------------------------------

bool Squre::ScrollUp(bool notify) {
    // The fetch comes before the tests on top, because they must see the list as the fetch leaves
    // it. The method returns true only when a whole line was moved.
    if (top == 0 && ListMode()) FetchBefore();
    if (topOffset != 0) {
        ScrollBackPixels(0);
        return false;
    }
    if (top <= 0) return false;
    DrawScope scope(this);
    CancelHover();
    topOffset = 0;
    if (notify) CaptureCancelSelection();
    // The cursor's mark is taken off before the picture scrolls; otherwise it would be carried
    // along with the pixels. The cursor keeps its line number, so it now stands on the entry
    // before, and that entry is announced when notify is set.
    DrawCursorWord(cursor, 0);
    --top;
    lastVisible = std::max(LastLineWithin(0) - top - 1, 0);
    ScrollView(EntrySpace(top));
    if (cursor >= 0) {
        if (notify) NotifyCurrent();
        DrawCursorWord(cursor, 1);
    }
    Moved(1, true);
    return true;
}

// Returns 0 when nothing moved, 1 for a quarter-view scroll inside an entry taller than the view,
// 2 for a move by one line, and 3 when the cursor stood on the line that left and so passed to the
// next entry. stopAtWhole refuses the scroll inside a tall entry.
int Squre::ScrollDown1(bool stopAtWhole) {
    const int count = pool.Count();
    if (count == 0) return 0;
    if (lastVisible == 0 && EntryHeight(top) > viewHeight + topOffset) {
        if (stopAtWhole) return 0;
        ScrollForwardPixels(viewHeight / 4);
        return 1;
    }
    if (top + lastVisible >= count - 1) return 0;
    DrawScope scope(this);
    CancelHover();
    // Pixels of the top entry that were already scrolled out must not be counted twice: a space of
    // 40 with an offset of 10 scrolls by 30.
    const int moved = EntrySpace(top) - topOffset;
    topOffset = 0;
    ++top;
    ScrollView(-moved);
    lastVisible = std::max(lastVisible - 1, 0);
    int answer = 2;
    if (cursor >= 0) {
        if (cursor == 0) {
            DrawCursorWord(0, 1);
            answer = 3;
        } else {
            --cursor;
        }
    }
    Moved(-1, false);
    return answer;
}

// Makes room for the entry below the cursor and returns how many lines left at the top. It does
// nothing when the last entry is already within lastVisible or when there is no cursor.
int Squre::ScrollDown(bool notify, int step) {
    const int count = pool.Count();
    if (top + lastVisible >= count - 1) return 0;
    if (cursor < 0 || top + cursor + 1 >= count) return 0;
    const int d = EntryHeight(top + cursor + 1);
    DrawScope scope(this);
    if (notify) CaptureCancelSelection();
    DrawCursorWord(cursor, 0);
    const int e = LinesHeight(lastVisible + 1);
    int moved = 0;
    if (e > viewHeight) {
        ++top;
        InvalidateView();
        moved = 1;
    } else {
        // The room below the last line counts in minimum lines here, as the
        // list always did: at least one line goes whenever the next entry
        // is taller than that count of pixels.
        const int free = minLineHeight > 0 ? (viewHeight + topOffset - e) / minLineHeight : 0;
        int sum = 0, pixels = 0;
        // Drops top lines until the next entry has room. With d 50, free 1 and heights of 30 the
        // sum must reach 49, so two lines go. sum counts bare heights, while pixels includes the
        // gaps because it is the distance to scroll.
        while (moved <= lastVisible && sum < d - free && top + moved < count - 1) {
            sum += EntryHeight(top + moved);
            pixels += EntrySpace(top + moved);
            ++moved;
        }
        top += moved;
        ScrollView(-(pixels - topOffset));
        lastVisible = std::max(lastVisible - moved, 0);
    }
    topOffset = 0;
    cursor = std::max(cursor + step - moved, 0);
    KeepCursorInPool();
    if (notify) NotifyCurrent();
    DrawCursorWord(cursor, 1);
    Moved(-moved, false);
    return moved;
}

void Squre::CursorUp() {
    // The cursor's entry has its head above the view, so the first key press brings the head back
    // before the cursor leaves the entry.
    if (cursor == 0 && topOffset != 0) {
        ScrollBackPixels(topOffset);
        SetCursor(0, true);
        return;
    }
    if (cursor < 0) {
        CaptureCancelSelection();
        // With no cursor, the upward key starts from the bottom of the page. A page that cannot go
        // further down gives a count of 0, and lastVisible is used in its place.
        int line = PageDownCount() - 1;
        if (line < 0) {
            CheckWindowEdge(top, true);
            SetScrollPos(top);
            line = lastVisible;
        }
        if (line >= 0) SetCursor(line, true);
    } else if (cursor > 0) {
        CaptureCancelSelection();
        SetCursor(cursor - 1, true);
    } else {
        ScrollUp(true);
    }
    PopupFileLink();
}

void Squre::CursorDown() {
    if (cursor >= 0 && cursor >= lastVisible) {
        ScrollDown(true, 1);
    } else if (cursor < 0) {
        if (topOffset != 0) {
            topOffset = 0;
            InvalidateView();
        }
        CaptureCancelSelection();
        SetCursor(0, true);
    } else if (top + cursor + 1 < pool.Count()) {
        CaptureCancelSelection();
        SetCursor(cursor + 1, true);
    }
    PopupFileLink();
    if (MatchesInput() == 2) NotifyCurrent();
}

// --- moves by pages ----------------------------------------------------------

int Squre::PageDownCount() {
    // A page moves to the first entry that does not fit whole, and by at least one line when the
    // top entry alone fills the view. The count is 0 when the rest of the list fits.
    const int count = pool.Count();
    int a = LastLineWithin(0);
    if (a == top) ++a;
    int n = a < count ? a - top : 0;
    if (n == 0 || srch.MoreMayCome()) return n;
    // Far from the end the last page cannot matter, so its measuring is skipped. Near the end the
    // step is cut to stop at the last page's top: top 10, n 8 and tail 15 give 5.
    if (top + 2 * lastVisible < count) return n;
    const int tail = LastPageTop();
    if (tail >= 0 && tail < top + n) n = std::max(tail - top, 0);
    return n;
}

void Squre::PageDown() {
    const int n = PageDownCount();
    if (n <= 0) return;
    topOffset = 0;
    top += n;
    InvalidateView();
    if (top >= pool.Count())
        cursor = -1;
    else if (cursor >= 0 && top + cursor >= pool.Count())
        cursor = pool.Count() - 1 - top;
    Moved(-n, false);
}

void Squre::PageUp() {
    if (top == 0 && ListMode()) FetchBefore();
    if (top == 0) return;
    int sum = 0, first = 0;
    // Collects entries above top until one no longer fits. With top 10, a view of 100 and spaces
    // of 30, entries 9 to 7 fit and 6 does not, so first is 7. Running out of entries leaves first
    // at 0.
    for (int i = top - 1; i >= 0; --i) {
        sum += EntrySpace(i);
        if (sum > viewHeight) {
            first = i + 1;
            break;
        }
    }
    // The entry just above is taller than the view and none fitted; one line is taken anyway, or
    // the page would stay where it is.
    if (first >= top) {
        first = top - 1;
        cursor = 0;
    }
    const int delta = top - first;
    topOffset = 0;
    top = first;
    InvalidateView();
    Moved(delta, true);
}

void Squre::GoTop() {
    if (top == 0) {
        if (cursor != 0 && pool.Count() > 0) SetCursor(0, false);
        return;
    }
    const int delta = top;
    top = topOffset = cursor = 0;
    InvalidateView();
    Moved(delta, true);
}

void Squre::GoBottom() {
    const int count = pool.Count();
    if (count == 0) return;
    const int a = LastPageTop();
    if (a > top) {
        const int delta = top - a;
        topOffset = 0;
        top = a;
        cursor = count - 1 - top;
        InvalidateView();
        Moved(delta, false);
    } else if (cursor != count - 1 - top) {
        SetCursor(count - 1 - top, false);
    }
}

// --- wheel and pixels --------------------------------------------------------

void Squre::WheelUp() {
    const int a = kWheelLines * minLineHeight;
    if (topOffset != 0) {
        ScrollBackPixels(a);
        SetUserMoved(true);
        return;
    }
    if (top <= 0) return;
    DrawScope scope(this);
    CancelHover();
    CaptureCancelSelection();
    DrawCursorWord(cursor, 0);
    // The entry above is first put in fully scrolled out, then uncovered by at most one wheel
    // step. With a step of 80, a space of 120 leaves an offset of 40, while a space of 30 moves
    // the page by just 30.
    --top;
    if (IsPoolLine(cursor)) RemeasureLine(cursor);
    RemeasureLine(0);
    topOffset += EntrySpace(top);
    ScrollBackPixels(a);
    DrawCursorWord(cursor, 1);
    Moved(1, true);
}

void Squre::WheelDown() {
    const int count = pool.Count();
    if (count == 0) return;
    int a = kWheelLines * minLineHeight;
    const int c = IsPoolLine(cursor) ? cursor : 0;
    if (EntryHeight(top + c) > viewHeight + topOffset) {
        ScrollForwardPixels(a);
        SetUserMoved(true);
        return;
    }
    // How far the entries reach below the view's bottom.
    int reach = -topOffset;
    for (int i = top; i < count && reach <= viewHeight + a; ++i) reach += EntrySpace(i);
    if (reach <= viewHeight) return;
    // The step is cut so that the last entry's end stops at the view's bottom: reach 130 in a view
    // of 100 turns a step of 80 into 30.
    a = std::min(a, reach - viewHeight);
    DrawScope scope(this);
    int delta = 0;
    if (a + topOffset - EntryHeight(top + c) - LinesHeight(c) >= 0 || a + topOffset >= EntrySpace(top)) {
        DrawCursorWord(cursor, 0);
        while (top < count - 1 && a + topOffset >= EntrySpace(top)) {
            topOffset -= EntrySpace(top);
            ++top;
            --delta;
            if (cursor > 0) --cursor;
        }
        ScrollForwardPixels(a);
        DrawCursorWord(cursor, 1);
    } else {
        ScrollForwardPixels(a);
    }
    Moved(delta, false);
}

// Uncovers the hidden head of the top entry, at most down to offset 0 and without changing top. 0
// pixels means a quarter of the view. lastVisible is kept at or beyond the cursor's line.
bool Squre::ScrollBackPixels(int pixels) {
    if (topOffset == 0) return false;
    const int n = pixels != 0 ? pixels : viewHeight / 4;
    const int moved = std::min(n, topOffset);
    topOffset -= moved;
    int last = LastLineWithin(viewHeight - moved) - top;
    if (top + last >= pool.Count()) --last;
    lastVisible = std::max({last, cursor, 0});
    ScrollView(moved);
    return moved > 0;
}

// Moves within the current top entry without any limit of its own and leaves top and lastVisible
// alone, so callers work out how far the page may go.
void Squre::ScrollForwardPixels(int pixels) {
    if (pixels <= 0) return;
    topOffset += pixels;
    CancelHover();
    ScrollView(-pixels);
}

void Squre::OnScrollBar(int code, int* position) {
    const int count = pool.Count();
    if (count == 0) return;
    switch (code) {
        case 0: ScrollUp(false); break;
        case 1: ScrollDown1(false); break;
        case 2: PageUp(); break;
        case 3: PageDown(); break;
        case 4: {
            const int p = position ? *position : top;
            if (p == top) return;
            const int old = top;
            top = std::clamp(p, 0, count - 1);
            topOffset = 0;
            if (cursor < 0 || old + cursor < top)
                cursor = 0;
            else if (top + cursor >= count)
                cursor = count - 1 - top;
            CaptureShiftLines(old - top);
            SetScrollPos(top);
            InvalidateView();
            CheckWindowEdge(top, p < old);
            SetUserMoved(true);
            return;
        }
        default: return;
    }
    // The step codes report the resulting position to the caller; the thumb's branch returns
    // earlier and leaves the value as it came.
    if (position) *position = GetScrollPos();
}
