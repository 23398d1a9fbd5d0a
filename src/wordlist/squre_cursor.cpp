// The cursor of a page's list (the current line with its bar), the line
// that best matches a typed word, and the bottom fill.
#include <algorithm>
#include <cstring>

#include "dictionary/find_str.h"
#include "dictionary/kstr.h"
#include "langproc/langproc.h"
#include "render/draw4_params.h"
#include "render/hyper_link.h"
#include "render/squ_font.h"
#include "wordlist/squre.h"

namespace {

// Stops at the end of a; if b ends first, its zero differs from a's character and stops the scan
// too. "card" and "cat" give 2.
int CommonPrefix(const char16_t* a, const char16_t* b) {
    int n = 0;
    while (a[n] && a[n] == b[n]) ++n;
    return n;
}

// Needs zero-terminated keys. A null key sorts below a present one, and two nulls are equal.
int CompareKeyBytes(const uint8_t* a, const uint8_t* b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

}  // namespace

int Squre::MatchesInput() {
    if (!IsPoolLine(cursor)) return 0;
    if (!wordInput) return 2;
    const std::u16string_view shown(GetDisplayWord(pool.Word(top + cursor)));
    return wordInput->GetText().view() == shown ? 3 : 2;
}

void Squre::DrawCursorWord(int line, int state) {
    if (!shown || !IsPoolLine(line) || !IsVisibleLine(line)) return;
    const int index = top + line;
    DrawScope scope(this);
    if (longBar || (state == 0 && oneLine)) {
        DrawLine(line, pool.Word(index), state != 0, EntryOf(index), kLineDraw, nullptr);
        return;
    }
    SetViewColors();
    SetItemColors(kSquItemWord);
    // MatchesInput reads cursor, not line, so SetCursor stores the new cursor before it draws with
    // state 1. A result of 2 takes the highlight colour; 3, an exact match with the input, keeps
    // the item's colour.
    if (state == 1 && IsPoolLine(cursor)) state = MatchesInput();
    if (state == 2) dc->textColor = hiliteColor;
    const int y = LineTop(line);
    DrawRect r{ColLeft(kSquItemWord), y, ViewRight(), y + EntryHeightWithin(index, ShownBottom() - y)};
    unsigned flags = state != 0 ? (kLineDraw | kLineReverse) : kLineDraw;
    Draw4PosInfo selection;
    Draw4PosInfo* hit = nullptr;
    int from = 0, to = 0;
    if (CaptureHeadwordSelection(line, &from, &to)) {
        // The text and its selection band stay as drawn; only the bar's
        // strips and margin are painted.
        flags |= kLineSelOnly;
        InitHitInfo(&selection, kSquItemWord);
        selection.selFrom = selection.oldFrom = from;
        selection.selTo = selection.oldTo = to;
        hit = &selection;
    }
    // The indent is shared between the text fields and may still hold the offset of one drawn
    // earlier.
    GetDraw4Params().firstIndent = 0;
    DrawWord(&r, pool.Word(index), flags, hit, LinksOf(index));
}

int Squre::SetCursor(int line, bool putWord) {
    const int count = pool.Count();
    if (line >= 0 && top + line >= count) line = count - 1 - top;
    if (line < -1) line = -1;
    if (cursor < 0 && line < 0) return 0;
    DrawScope scope(this);
    if (IsPoolLine(cursor)) DrawCursorWord(cursor, 0);
    cursor = line;
    if (line < 0) {
        CaptureEndSelection();
        return 0;
    }
    if (putWord) NotifyCurrent();
    DrawCursorWord(line, 1);
    return 0;
}

// Keeps the entry with the longest common prefix. Returns a pool index, or count when the word
// sorts after the last entry, so callers clamp. For "cat" in car, cat, cats, cow the lengths are
// 2, 3, 3, 1: cat becomes best, cats ties but sorts higher, and cow ends the scan, giving 1.
int Squre::FindBestMatch(const char16_t* word, int from) {
    const int count = pool.Count();
    if (count == 0 || !word) return 0;
    TLangProc* processor = group ? group->GetLangProc() : nullptr;
    const __tnstrW form = processor ? processor->MakeKey(word) : __tnstrW(word);
    // Keys compare by the key part of a headword (before its TAB), so that
    // a typed key text and a headword stored without one meet.
    const auto keyPart = [](const char16_t* text) {
        const char16_t* tab = text;
        while (*tab && *tab != u'\t') ++tab;
        return __tnstrW(std::u16string_view(text, static_cast<size_t>(tab - text)));
    };
    const __tnstrW typedPart = keyPart(form.c_str());
    kstr typed(typedPart.c_str(), pool.KeyContext());
    const uint8_t* typedKey = typed.GetKey();
    const auto order = [&](const char16_t* entry) {
        const __tnstrW part = keyPart(entry);
        kstr key(part.c_str(), pool.KeyContext());
        return CompareKeyBytes(key.GetKey(), typedKey);
    };
    const std::u16string_view shown(GetDisplayWord(form.c_str()));
    const bool related = (srch.kind & SrchStat::kKindSubWords) != 0;
    int best = -1, bestLength = -1;
    for (int i = std::max(from, 0); i < count; ++i) {
        const char16_t* entry = pool.Word(i);
        const int length = CommonPrefix(entry, form.c_str());
        if (length > bestLength) {
            best = i;
            bestLength = length;
        } else if (length < bestLength) {
            if (!related) break;
        } else {
            // Among equal lengths, best moves on to entries that sort below the word, or to one
            // with the same key and the same displayed form.
            const int o = order(entry);
            if (o < 0 || (o == 0 && std::u16string_view(GetDisplayWord(entry)) == shown)) best = i;
        }
    }
    if (best < 0) return 0;
    if (best == count - 1 && best != 0 && order(pool.Word(best)) < 0) return count;
    return best;
}

void Squre::MoveToBest(const char16_t* word, int from) {
    const int line = std::clamp(FindBestMatch(word, from) - top, 0, std::max(lastVisible, 0));
    if (line != cursor) SetCursor(line, false);
}

void Squre::JumpToWord(const char16_t* word) { ShowIndex(FindBestMatch(word, 0)); }

void Squre::ShowIndex(int poolIndex) {
    const int count = pool.Count();
    if (count == 0) return;
    const int index = std::clamp(poolIndex, 0, count - 1);
    const bool scrolled = topOffset != 0;
    topOffset = 0;
    // Resetting topOffset shifts the whole picture, so moving the bar alone is enough only when
    // the view was not shifted.
    if (index >= top && index - top <= lastVisible && !scrolled) {
        SetCursor(index - top, false);
        return;
    }
    if (index >= top && index - top <= lastVisible) {
        cursor = index - top;
    } else {
        top = index;
        cursor = 0;
        FillBottom();
    }
    InvalidateView();
}

// Pulls top back when it lies past the start of the last page and rebases cursor to stay on the
// same entry: top 20, cursor 0 and a tail of 14 become top 14, cursor 6. The cursor has to be set
// before the call.
void Squre::FillBottom() {
    const int tail = LastPageTop();
    if (tail < 0 || tail >= top) return;
    const int current = cursor >= 0 ? top + cursor : -1;
    top = tail;
    if (current >= 0) cursor = current - top;
}
