// The pool window of a page: entries appended, inserted, removed and read
// again, the heights that move with them, and the fill continued at the
// pool's edges.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dictionary/find_str.h"
#include "dictionary/kstr.h"
#include "dictionary/multi_word.h"
#include "groups/bookmark_marks.h"
#include "render/hyper_link.h"
#include "wordlist/squre.h"

namespace {

constexpr uint32_t kMsgSearching = 0x100002AD;
constexpr uint32_t kModeListWords = 0x1000004;
// Filling backward continues until about this many entries lie before the
// top line, forward until this many do.
constexpr int kFillBefore = 160;
constexpr int kFillAfter = 96;

// Compares the keys made under the given context, not the text, so two spellings with the same key
// count as equal. A word without a key equals nothing.
bool SameKey(const char16_t* a, const char16_t* b, const CodeContext* context) {
    kstr ka(a, context), kb(b, context);
    const uint8_t* x = ka.GetKey();
    const uint8_t* y = kb.GetKey();
    return x && y && std::strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y)) == 0;
}

}  // namespace

// Closes the gap that a deleted entry leaves, to keep heights and pool entries at the same index.
// From 0, the heights 20, 30, 40 become 30, 40, and the last slot of the window becomes 0, meaning
// not measured.
void Squre::ShiftHeightsDown(int from) {
    if (from < 0 || from >= kPoolWindow) return;
    std::memmove(lineHeights + from, lineHeights + from + 1, sizeof(int) * static_cast<size_t>(kPoolWindow - 1 - from));
    lineHeights[kPoolWindow - 1] = 0;
}

void Squre::DeleteFirstEntry() {
    pool.Delete(0);
    ShiftHeightsDown(0);
    // The dropped entry now lies before the pool, so there is something to fetch backward again.
    // CheckWindowEdge looks at this flag. Callers must adjust top themselves.
    srch.state |= SrchStat::kBackward;
}

void Squre::DeleteLastEntry() {
    const int last = pool.Count() - 1;
    pool.Delete(last);
    if (last >= 0 && last < kPoolWindow) lineHeights[last] = 0;
    // The counterpart of the flag in DeleteFirstEntry: the dropped entry can be fetched again
    // going forward.
    srch.state |= SrchStat::kForward;
}

// Keeps top and top + cursor below the number of entries. The cursor counts from the top line:
// with 5 entries, top 3 and cursor 4, it becomes 5 - 1 - 3 = 1. A cursor of -1, no line chosen,
// stays.
void Squre::KeepCursorInPool() {
    const int count = pool.Count();
    if (count == 0) {
        top = topOffset = 0;
        cursor = -1;
        return;
    }
    if (top >= count) {
        top = count - 1;
        topOffset = 0;
    }
    if (cursor >= 0 && top + cursor >= count) cursor = count - 1 - top;
}

void Squre::ResetList() {
    ClearCursor();
    // Emptied before the key context changes, so that no entry stays in an order made under the
    // former context.
    pool.Clear();
    pool.SetKeyContext(group ? group->codeContext() : nullptr);
    std::fill(std::begin(lineHeights), std::end(lineHeights), 0);
    top = topOffset = lastVisible = 0;
    if (group && group->Count() > 0) SetScrollRange(0);
    CaptureSetHoverLine(-1);
}

bool Squre::AppendEntry(__tnstrW* word, Japa* entry, int dicIndex, const DicSet& targets) {
    // With an output sink set, the entry goes there and the pool is not touched.
    if (outSink) return AppendToSink(word, entry, dicIndex, targets);
    bool answer = true;
    if (pool.Count() >= kPoolWindow) {
        DeleteFirstEntry();
        // The entries moved up by one, so top follows to keep the same line in view. False tells
        // the caller that the top line has reached the start of the pool: top 5 becomes 4 and
        // gives true, top 1 becomes 0 and gives false.
        if (--top <= 0) {
            top = 0;
            answer = false;
        }
    }
    if (pool.Add(word, entry, dicIndex) < 0) return answer;
    RefreshLine(pool.Count() - 1);
    return answer;
}

// Takes over word and entry and deletes them when they cannot be placed. After kDroppedFirst the
// new entry stands one place before the requested index, which the caller has to allow for, as
// UpdateWord does.
int Squre::InsertEntry(int index, __tnstrW* word, Japa* entry, int dicIndex, bool keepTopLine) {
    if (index < 0 || index >= kPoolWindow) {
        delete word;
        delete entry;
        return 0;
    }
    int answer = 0;
    const int count = pool.Count();
    if (count > 0 && index <= top) {
        if (index == 0) {
            // Moving top along keeps the same entry as the first line on screen. It stays put when
            // the view follows the search, or when the caller wants the new entry itself to become
            // the top line.
            if (!(followSearch || (keepTopLine && top == 0))) ++top;
            if (count >= kPoolWindow) {
                DeleteLastEntry();
                answer = kDroppedLast;
            }
        } else {
            // With a full pool, top 10 and index 5, dropping the first entry gives top 9 and index
            // 4. The insertion then raises top to 10 again, and the same entry is still the first
            // line.
            if (count >= kPoolWindow) {
                DeleteFirstEntry();
                top = std::max(top - 1, 0);
                --index;
                answer = kDroppedFirst;
            }
            // The entry above the top line pushes the first line down by
            // one, also after the first entry went to make room for it.
            if (!(followSearch || (keepTopLine && index == top))) ++top;
        }
    } else if (count > 0 && count >= kPoolWindow) {
        // The new entry goes below the top line, so room is made at the end and the lines above do
        // not move.
        DeleteLastEntry();
        answer = kDroppedLast;
    }
    // An index past the end would leave a gap, for example 5 with only 3 entries, so the entry is
    // given up.
    if (index > pool.Count()) {
        delete word;
        delete entry;
        KeepCursorInPool();
        return answer;
    }
    // The heights move up with the entries, and the last one falls off the window. The new slot
    // gets 0 until its line is drawn.
    std::memmove(lineHeights + index + 1, lineHeights + index, sizeof(int) * static_cast<size_t>(kPoolWindow - 1 - index));
    lineHeights[index] = 0;
    pool.Insert(index, word, entry, dicIndex);
    KeepCursorInPool();
    return answer;
}

void Squre::RemoveEntry(int index) {
    if (index < 0 || index >= pool.Count()) return;
    // Has to come before the deletion, while the pool still holds the word.
    ForgetObjectEdits(pool.Word(index));
    pool.Delete(index);
    ShiftHeightsDown(index);
    if (pool.Count() == 0) InvalidateView();
    CaptureForgetSelection();
    // One line past the last visible one is included, because a removal above or at the edge
    // changes what shows there.
    if (index >= top && index <= top + lastVisible + 1) InvalidateView();
    KeepCursorInPool();
}

void Squre::RefreshLine(int index) {
    if (index < 0 || index >= pool.Count()) return;
    const int line = index - top;
    // During UpdateWord the view is only marked for redrawing and the height is forgotten.
    // Otherwise the single line is drawn at once.
    if (updatingWord) {
        if (index >= top && IsVisibleLine(line)) InvalidateView();
        lineHeights[index] = 0;
        UpdateScrollRange();
        return;
    }
    const int old = lineHeights[index];
    lineHeights[index] = 0;
    if (shown && index >= top && IsVisibleLine(line)) {
        DrawScope scope(this);
        DrawLine(line, pool.Word(index), line == cursor, EntryOf(index), kLineDraw, nullptr);
        // A changed height moves every line below: they are drawn again.
        if (old != 0 && lineHeights[index] != old) InvalidateView();
    }
    UpdateScrollRange();
}

// The result can also be a place where the word is not: 0 for an empty pool, or the end for an
// unknown related word. Callers must check the entry before they change it.
int Squre::FindPoolIndex(const char16_t* word) {
    const int count = pool.Count();
    if (count == 0) return 0;
    if (srch.kind & SrchStat::kKindSubWords) {
        // Related words are not in key order: the entry with the word's key,
        // else the end.
        for (int i = 0; i < count; ++i)
            if (SameKey(pool.Word(i), word ? word : u"", pool.KeyContext())) return i;
        return count;
    }
    return pool.BSearch(word);
}

// Mode 0 reads the word again from the dictionaries and replaces, inserts or removes its entry.
// Mode 1 removes it without a search. In other modes the pool stays as it is.
void Squre::UpdateWord(const char16_t* word, int mode) {
    if (!word || !group) return;
    int c = FindPoolIndex(word);
    const auto holds = [&](int i) { return i >= 0 && i < pool.Count() && pool.Word(i) == std::u16string_view(word); };
    bool remove = mode == 1;
    if (mode == 0) {
        SetJumpToEdge();
        auto hit = std::make_unique<__tnstrW>();
        auto entry = std::make_unique<Japa>();
        int r;
        {
            ShowDicNamesScope names(!jMerge && dispDicName);
            r = group->InitIncSearch(word) < 0 ? -1 : group->NextSearch(hit.get(), entry.get(), incTargets);
        }
        // A failed search says nothing about the word, so its entry is kept.
        if (r == -1) return;
        // The search may stop at a neighbour: asked for a deleted "abc" it can give "abd". Only an
        // exact match proves that the word still exists; otherwise its entry is removed below.
        if (r == 1 && hit->view() == std::u16string_view(word)) {
            MarkBookmarkedEntry(hit->c_str(), *entry);
            updatingWord = true;
            const int dictionary = group->OwnSearch().words.chosen();
            if (holds(c)) {
                // A new item: the record, its dictionary and its links anew.
                pool.Delete(c);
                pool.Insert(c, hit.release(), entry.release(), dictionary);
                CaptureForgetSelection();
                InvalidateView();
                lineHeights[c] = 0;
            } else if (c >= 0) {
                if (InsertEntry(c, hit.release(), entry.release(), dictionary, true) == kDroppedFirst) --c;
                RefreshLine(c);
                // The word standing in the input field also becomes the chosen line. With top 10,
                // index 7 gives top 7 and cursor 0, while index 12 leaves top and gives cursor 2.
                if (wordInput && wordInput->GetText().view() == std::u16string_view(GetDisplayWord(word))) {
                    if (c < top) {
                        top = c;
                        topOffset = 0;
                    }
                    cursor = c - top;
                    InvalidateView();
                }
            }
        } else {
            updatingWord = true;
            remove = true;
        }
    } else {
        updatingWord = true;
    }
    if (remove && holds(c)) {
        // RemoveEntry keeps top and the cursor inside the pool: a removed
        // top line that was the last entry leaves the one before on top.
        const bool topWasLast = c == top && top == pool.Count() - 1 && top > 0;
        RemoveEntry(c);
        if (topWasLast) {
            cursor = 0;
            InvalidateView();
        } else if (cursor >= 0) {
            NotifyCurrent();
        }
    }
    updatingWord = false;
}

TSearchMediator* Squre::Mediator() {
    if (!mediator) {
        // The mediator keeps plain pointers, so the related words must exist before it is built.
        if (!subWords) subWords = std::make_unique<TSubWordItems>();
        mediator = std::make_unique<TSearchMediator>(this, group.get(), &srch, &subSrch, &pool, subWords.get(),
                                                     &subWordSeen);
    }
    return mediator.get();
}

// Continues the search when the position lies in the half of the pool towards the given edge and
// the flag says that more entries may lie beyond it. With 100 entries, positions up to 50 count as
// backward and those from 50 on as forward.
bool Squre::CheckWindowEdge(int position, bool backward) {
    const int count = pool.Count();
    if (count == 0) return false;
    if (backward) {
        if (!(srch.state & SrchStat::kBackward) || position > count / 2) return false;
        // The nearer the edge, the more is fetched: position 40 asks for 120 entries.
        // ContinueSearch raises a negative limit to 0.
        ContinueSearch(Mediator()->FirstPoolWord(), true, kFillBefore - position);
        return true;
    }
    if (!(srch.state & SrchStat::kForward) || position < count / 2) return false;
    ContinueSearch(Mediator()->CurrentWord(), false, position - kFillAfter);
    return true;
}

void Squre::ContinueSearch(const char16_t* word, bool backward, int limit) {
    limit = std::max(limit, 0);
    RestartSearch();
    const uint32_t kind = srch.kind & 3;
    if (kind != SrchStat::kKindList && kind != SrchStat::kKindSearch) return;
    // A search already running in the same direction goes on from where it is and only gets a new
    // count and limit. Otherwise it is set up again and jumps to the word.
    const bool running = srch.MoreMayCome() && srch.backward == backward;
    const __tnstrW at(word ? word : u"");
    if (!running) {
        if (!searchStates) searchStates = std::make_unique<TMultiAllSearchParams>(group.get());
        if (!searchState) searchState = searchStates->Next();
        bool init = true;
        // If an existing mediator can turn to the new direction by itself, or there is no word to
        // jump to, the search is not set up anew. A word list always is.
        if (kind == SrchStat::kKindSearch) init = !(mediator && mediator->SetDirection(backward, false)) && word;
        if (init) {
            if (kind == SrchStat::kKindList)
                group->InitSearch(srch.text.c_str(), kModeListWords, nullptr, searchState);
            else
                group->InitSearch(srch.text.c_str(), srch.mode, srch.regExp.get(), searchState);
            group->JumpSearch(at.c_str(), backward, false, searchState);
        }
        srch.count = 0;
        srch.limit = limit;
        srch.Start(backward);
        if (uiMain) uiMain->ShowStatusMessage(kMsgSearching, -1, -1, -1);
    } else {
        srch.count = 0;
        srch.limit = limit;
    }
}

void Squre::FetchBefore() {
    // Position 0 always lies in the first half, so only an empty pool or a cleared backward flag
    // prevents the fetch. One step is then made at once.
    CheckWindowEdge(0, true);
    if (srch.MoreMayCome()) SearchStep(true);
}

bool Squre::AppendToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet& set) {
    return AppendEntry(word, entry, dictionary, set);
}

// Passes on the result of InsertEntry, except that a dropped last entry is reported as -1.
int Squre::InsertIntoPool(int index, __tnstrW* word, Japa* entry, int dictionary, bool keepTopLine) {
    const int r = InsertEntry(index, word, entry, dictionary, keepTopLine);
    return r == kDroppedLast ? -1 : r;
}
