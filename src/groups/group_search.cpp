// The stepwise searches over a group: every dictionary's cursor walks its
// own hits, and the steps merge them in key order (or, with a threaded
// state, hand them on as each dictionary's worker delivers them).
#include <algorithm>
#include <mutex>
#include <optional>

#include "dictionary/all_search_thread.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn_index.h"
#include "dictionary/rw_lock.h"
#include "foundation/regexp_chain.h"
#include "groups/multi_qarn.h"

namespace {

constexpr uint32_t kModeAllRecords = 0x1000004;
constexpr uint32_t kModeEveryRecord = 4;
constexpr int kProgressWithoutBlocks = 1000;
constexpr int kBlocksPerStep = 32;

// The entry a hit holds when the caller asks for none.
const Japa& NoEntry() {
    static const Japa none;
    return none;
}

// The index block a cursor's walk stands at; a running worker publishes it
// (the cursor itself is the worker's then).
int32_t WalkBlock(const AllSearchParam& cursor) {
    return cursor.worker && !cursor.worker->Finished() ? cursor.worker->Block() : cursor.entryIndex;
}

}  // namespace

TMultiAllSearchParam* MultiQarn::StateFor(TMultiAllSearchParam* state,
                                         std::unique_lock<std::recursive_mutex>& hold) {
    if (state) return state;
    hold.lock();
    return &search_;
}

TMultiAllSearchParam* MultiQarn::BoundStateFor(TMultiAllSearchParam* state,
                                              std::unique_lock<std::recursive_mutex>& hold) {
    state = StateFor(state, hold);
    if (state->group() != this || state->Count() != Count()) state->Bind(this);
    return state;
}

int MultiQarn::InitSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = BoundStateFor(state, cursors);
    ++searchStarts;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        Qarn* d = Dic(i);
        AllSearchParam* cursor = state->Cursor(i);
        QarnRegExp* shared = regexp;
        if (regexp && state->threaded) {
            // Compiled expressions keep match state: each worker needs its own.
            std::unique_ptr<QarnRegExp> clone = regexp->Clone();
            if (!clone) {
                lastIndex = i;
                error = kDicErrNoMemory;
                return -1;
            }
            cursor->StopThread(true);
            cursor->SetRegExp(clone.release(), true);
            shared = nullptr;
        }
        if (!d->StartSearch(text, mode, shared, cursor)) {
            lastIndex = i;
            return -1;
        }
    }
    state->Restart(false);
    return 0;
}

int MultiQarn::InitIncSearch(const char16_t* text, TMultiAllSearchParam* state) {
    return InitSearch(text, kModeHeadwordPrefix, nullptr, state);
}

int MultiQarn::InitAllSearch(const char16_t* text, TMultiAllSearchParam* state) {
    return InitSearch(text, kModeAllRecords, nullptr, state);
}

int MultiQarn::JumpSearch(const char16_t* word, bool backward, bool includeWord, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = BoundStateFor(state, cursors);
    const int n = Count();
    kstr key(word ? word : u"", KeyContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes) return -1;
    for (int i = 0; i < n; ++i) {
        AllSearchParam* cursor = state->Cursor(i);
        // The walk moves under the worker's feet otherwise.
        cursor->StopThread(true);
        if (Dic(i)->JumpKey(bytes, backward, includeWord, cursor) < 0) {
            lastIndex = i;
            return -1;
        }
    }
    state->Restart(backward);
    return 0;
}

int MultiQarn::NextSearchStep(__tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state) {
    return Step(false, outWord, outEntry, set, state);
}

int MultiQarn::PrevSearchStep(__tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state) {
    return Step(true, outWord, outEntry, set, state);
}

int MultiQarn::Step(bool backward, __tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = StateFor(state, cursors);
    if (outEntry) outEntry->Clear();
    // A state that no search of this group started has nothing to walk.
    if (state->group() != this || state->Count() != Count()) return -2;
    if (state->threaded) return ThreadedStep(outWord, outEntry, set, *state);
    return MergedStep(backward, outWord, outEntry, set, *state);
}

int MultiQarn::MergedStep(bool backward, __tnstrW* outWord, Japa* outEntry, const DicSet& set,
                          TMultiAllSearchParam& state) {
    const int n = Count();
    __tnstrbufA& key = state.stepKey;
    // Only a caller that asks for entries pays for one.
    std::optional<Japa> entry;
    if (outEntry) entry.emplace();
    bool any = false;
    for (int i = 0; i < n; ++i) {
        int32_t& status = state.states[static_cast<size_t>(i)];
        if (!set.Has(i)) {
            status = TMultiAllSearchParam::kOut;
            continue;
        }
        if (status == TMultiAllSearchParam::kNeedsNext) {
            Qarn* d = Dic(i);
            AllSearchParam* cursor = state.Cursor(i);
            Japa* into = entry ? &*entry : nullptr;
            int r;
            {
                // A few blocks without hits per step: each step still
                // returns soon, and the walk does not pay a step's cost for
                // every block.
                autolock<TReadWriteLockR> hold(d->lock());
                for (int blocks = 0;; ++blocks) {
                    r = backward ? d->PrevRecord(&key, into, cursor) : d->NextRecord(&key, into, cursor);
                    if (r != 0 || blocks + 1 >= kBlocksPerStep) break;
                }
            }
            if (r == -2) {
                status = TMultiAllSearchParam::kOut;
            } else if (r == 1) {
                state.words.Set(i, reinterpret_cast<const uint8_t*>(key.c_str()), entry ? *entry : NoEntry());
                status = TMultiAllSearchParam::kHolds;
            } else if (r == 0) {
                // The dictionaries before this one keep their words.
                return 0;
            } else {
                lastIndex = i;
                return -1;
            }
        }
        if (status != TMultiAllSearchParam::kOut) any = true;
    }
    if (!any) return -2;
    kstr merged(KeyContext());
    const int same = state.words.Take(merged, outEntry, state.states.data(), nullptr, state.passGroup ? this : nullptr);
    if (same <= 0) return -2;
    state.sameCount = same;
    if (outWord) {
        // The decoded word is handed over rather than copied.
        if (char16_t* word = merged.TakeWide())
            outWord->Attach(word);
        else
            *outWord = merged.GetWide();
    }
    return 1;
}

int MultiQarn::ThreadedStep(__tnstrW* outWord, Japa* outEntry, const DicSet& set, TMultiAllSearchParam& state) {
    const int n = Count();
    const bool forward = !state.words.backward();
    __tnstrbufA& key = state.stepKey;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        int32_t& status = state.states[static_cast<size_t>(i)];
        if (!set.Has(i)) {
            status = TMultiAllSearchParam::kOut;
            continue;
        }
        if (status == TMultiAllSearchParam::kOut) continue;
        any = true;
        AllSearchParam* cursor = state.Cursor(i);
        state.lastBlock[static_cast<size_t>(i)] = WalkBlock(*cursor);
        const int r = Dic(i)->ThreadedStep(&key, nullptr, cursor, forward);
        if (r == 1) {
            state.words.Set(i, reinterpret_cast<const uint8_t*>(key.c_str()), NoEntry());
            kstr hit(reinterpret_cast<const uint8_t*>(key.c_str()), Context(i));
            const char16_t* word = hit.GetWide();
            if (!word) {
                lastIndex = i;
                error = kDicErrNoMemory;
                return -1;
            }
            // Every dictionary's entry of the word, as the merged list shows it.
            if (outEntry) FindExact(word, outEntry, set);
            // The decoded word is handed over rather than copied.
            if (outWord) outWord->Attach(hit.TakeWide());
            state.sameCount = 1;
            return 1;
        }
        if (r == -2) {
            status = TMultiAllSearchParam::kOut;
        } else if (r == -1) {
            lastIndex = i;
            return -1;
        }
        // 0: a block without a hit, the next one is running; else still busy.
    }
    return any ? 0 : -2;
}

int MultiQarn::NextSearch(__tnstrW* outWord, Japa* outEntry, DicSet set) {
    int r;
    do {
        r = NextSearchStep(outWord, outEntry, set, nullptr);
    } while (r == 0);
    return r;
}

int MultiQarn::NextWordAfter(const char16_t* word, __tnstrW* outWord) { return Neighbour(word, false, outWord); }

int MultiQarn::PrevWordBefore(const char16_t* word, __tnstrW* outWord) { return Neighbour(word, true, outWord); }

int MultiQarn::Neighbour(const char16_t* word, bool backward, __tnstrW* outWord) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    if (InitSearch(word, kModeEveryRecord, nullptr, nullptr) < 0) return 0;
    if (JumpSearch(word, backward, false, nullptr) < 0) return 0;
    __tnstrW found;
    int r;
    do {
        r = Step(backward, &found, nullptr, DicSet::All(), nullptr);
    } while (r == 0);
    if (r != 1) return 0;
    if (outWord) *outWord = found;
    return 1;
}

int MultiQarn::GetProgress(DicSet set, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = StateFor(state, cursors);
    const int n = std::min(Count(), state->Count());
    int64_t total = 0;
    int64_t done = 0;
    for (int i = 0; i < n; ++i) {
        if (!set.Has(i)) continue;
        Qarn* d = Dic(i);
        const int64_t blocks = d->index() ? d->index()->Count() : 0;
        total += blocks;
        const size_t at = static_cast<size_t>(i);
        if (state->states[at] == TMultiAllSearchParam::kOut) {
            done += blocks;
            continue;
        }
        const AllSearchParam* cursor = state->Cursor(i);
        const int32_t block = WalkBlock(*cursor);
        if (block > 0) done += block;
    }
    if (total == 0) return kProgressWithoutBlocks;
    return static_cast<int>(done * 10000 / total);
}
