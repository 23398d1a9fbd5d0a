// The stepwise searches over a group: every dictionary's cursor walks its
// own hits, and the steps merge them in key order (or, with a threaded
// state, hand them on as each dictionary's worker delivers them).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "dictionary/all_search_thread.h"
#include "dictionary/hit_batch.h"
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
    const char16_t* text = word ? word : u"";
    // A word of the list (a key text) stands at the same key in every
    // dictionary; a typed word is mapped by each dictionary's own processor,
    // as the prefix walks were set up (InitIncSearch).
    const bool typed = std::u16string_view(text).find(u'\t') == std::u16string_view::npos;
    kstr key(text, KeyContext());
    const uint8_t* bytes = typed ? nullptr : key.GetKey();
    if (!typed && !bytes) return -1;
    for (int i = 0; i < n; ++i) {
        AllSearchParam* cursor = state->Cursor(i);
        // The walk moves under the worker's feet otherwise.
        cursor->StopThread(true);
        const int r = typed ? Dic(i)->JumpTyped(text, backward, includeWord, cursor)
                            : Dic(i)->JumpKey(bytes, backward, includeWord, cursor);
        if (r < 0) {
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

int MultiQarn::NextSearchHits(HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state) {
    return StepHits(false, hits, maxHits, set, state);
}

int MultiQarn::PrevSearchHits(HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state) {
    return StepHits(true, hits, maxHits, set, state);
}

int MultiQarn::Step(bool backward, __tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = StateFor(state, cursors);
    if (outEntry) outEntry->Clear();
    // A state that no search of this group started has nothing to walk.
    if (state->group() != this || state->Count() != Count()) return -2;
    if (state->threaded) return ThreadedStep(outWord, outEntry, set, *state);
    kstr merged(KeyContext());
    const int r = MergedStep(backward, merged, outEntry, set, *state);
    // The word is decoded into the room the caller's text has.
    if (r == 1 && outWord && !DecodeKeyTo(merged.GetKey(), KeyContext(), outWord)) {
        error = kDicErrNoMemory;
        lastIndex = -1;
        return -1;
    }
    return r;
}

int MultiQarn::StepHits(bool backward, HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = StateFor(state, cursors);
    if (state->group() != this || state->Count() != Count()) return -2;
    if (!hits || maxHits < 1) return 0;
    if (state->threaded) return ThreadedHits(hits, maxHits, set, *state);
    // The steps of one call, each as NextSearchStep takes it; the batch ends
    // where a step would have returned without a hit, so that it returns as
    // soon.
    kstr merged(KeyContext());
    int added = 0;
    while (added < maxHits) {
        if (const int live = LoneLive(set, *state); live >= 0) {
            // One dictionary in the walk: its hits go to the batch as its
            // cursor holds them, under one taking of its reader lock.
            int r = 0;
            const int lone = LoneHits(live, backward, hits, maxHits - added, *state, &r);
            if (lone < 0) return -1;
            added += lone;
            const uint8_t* key = state->Cursor(live)->key;
            if (r == 1 && key[0]) continue;
            // The end, an empty key or a step without a hit: as the merged
            // step takes them.
            if (const int done = FinishAdvance(live, r, key, NoEntry(), *state); done != 1)
                return added > 0 && done != -1 ? added : done;
        }
        const int r = MergedStep(backward, merged, nullptr, set, *state);
        if (r != 1) return added > 0 && r != -1 ? added : r;
        const uint8_t* key = merged.GetKey();
        if (!hits->AddKey(key, merged.KeyLength(), KeyContext(), state->words.chosen(), state->sameCount)) {
            error = kDicErrNoMemory;
            lastIndex = -1;
            return -1;
        }
        ++added;
    }
    return added;
}

int MultiQarn::LoneHits(int live, bool backward, HitBatch* hits, int room, TMultiAllSearchParam& state, int* r) {
    Qarn* d = Dic(live);
    AllSearchParam* cursor = state.Cursor(live);
    const CodeContext* context = KeyContext();
    int added = 0;
    autolock<TReadWriteLockR> hold(d->lock());
    while (added < room) {
        *r = StepCursor(d, cursor, backward, nullptr);
        const uint8_t* key = cursor->key;
        if (*r != 1 || !key[0]) break;
        // The key stands in the cursor's key buffer, with room after it.
        if (!hits->AddKey(key, std::strlen(reinterpret_cast<const char*>(key)), context, live, 1, true)) {
            error = kDicErrNoMemory;
            lastIndex = -1;
            return -1;
        }
        ++added;
    }
    if (added > 0) {
        state.words.TakeAlone(live, state.states.data());
        state.sameCount = 1;
    }
    return added;
}

int MultiQarn::LoneLive(const DicSet& set, TMultiAllSearchParam& state) {
    int live = -1;
    const int lives = LiveCount(set, state, &live);
    return lives == 1 && state.states[static_cast<size_t>(live)] == TMultiAllSearchParam::kNeedsNext ? live : -1;
}

int MultiQarn::LiveCount(const DicSet& set, TMultiAllSearchParam& state, int* last) {
    const int n = Count();
    int lives = 0;
    for (int i = 0; i < n; ++i) {
        int32_t& status = state.states[static_cast<size_t>(i)];
        if (!set.Has(i)) status = TMultiAllSearchParam::kOut;
        if (status == TMultiAllSearchParam::kOut) continue;
        *last = i;
        ++lives;
    }
    return lives;
}

int MultiQarn::AdvanceCursor(int i, bool backward, Japa* into, TMultiAllSearchParam& state) {
    Qarn* d = Dic(i);
    autolock<TReadWriteLockR> hold(d->lock());
    return StepCursor(d, state.Cursor(i), backward, into);
}

int MultiQarn::StepCursor(Qarn* d, AllSearchParam* cursor, bool backward, Japa* into) {
    // A few blocks without hits per step: each step still returns soon, and
    // the walk does not pay a step's cost for every block.
    int r;
    for (int blocks = 0;; ++blocks) {
        // The hit's key stays in the cursor until its next step.
        r = backward ? d->PrevRecord(nullptr, into, cursor) : d->NextRecord(nullptr, into, cursor);
        if (r != 0 || blocks + 1 >= kBlocksPerStep) break;
    }
    return r;
}

int MultiQarn::MergedStep(bool backward, kstr& merged, Japa* outEntry, const DicSet& set,
                          TMultiAllSearchParam& state) {
    const int n = Count();
    int live = -1;
    const int lives = LiveCount(set, state, &live);
    if (lives == 0) return -2;
    if (lives == 1 && !outEntry && state.states[static_cast<size_t>(live)] == TMultiAllSearchParam::kNeedsNext) {
        // One dictionary left in the walk: its hits need no merge, and the
        // key is taken where the cursor holds it.
        const int r = AdvanceCursor(live, backward, nullptr, state);
        const uint8_t* key = state.Cursor(live)->key;
        if (r == 1 && key[0]) {
            merged.SetKey(key);
            state.words.TakeAlone(live, state.states.data());
            state.sameCount = 1;
            return 1;
        }
        // The end, or an empty key: as the merge below takes them.
        if (const int done = FinishAdvance(live, r, key, NoEntry(), state); done != 1) return done;
    }
    // Only a caller that asks for entries pays for one.
    std::optional<Japa> entry;
    if (outEntry) entry.emplace();
    for (int i = 0; i < n; ++i) {
        if (state.states[static_cast<size_t>(i)] != TMultiAllSearchParam::kNeedsNext) continue;
        Japa* into = entry ? &*entry : nullptr;
        const int r = AdvanceCursor(i, backward, into, state);
        if (const int done = FinishAdvance(i, r, state.Cursor(i)->key, entry ? *entry : NoEntry(), state); done != 1)
            return done;
    }
    const int same = state.words.Take(merged, outEntry, state.states.data(), nullptr, state.passGroup ? this : nullptr);
    if (same <= 0) return -2;
    state.sameCount = same;
    return 1;
}

int MultiQarn::FinishAdvance(int i, int r, const uint8_t* key, const Japa& entry, TMultiAllSearchParam& state) {
    int32_t& status = state.states[static_cast<size_t>(i)];
    if (r == 1) {
        // The key is copied once, into the merge buffer.
        state.words.Set(i, key, entry);
        status = TMultiAllSearchParam::kHolds;
        return 1;
    }
    if (r == -2) {
        status = TMultiAllSearchParam::kOut;
        return 1;
    }
    // 0: the dictionaries before this one keep their words.
    if (r == 0) return 0;
    lastIndex = i;
    return -1;
}

AllSearchParam* MultiQarn::LiveCursor(int i, const DicSet& set, TMultiAllSearchParam& state) {
    int32_t& status = state.states[static_cast<size_t>(i)];
    if (!set.Has(i)) status = TMultiAllSearchParam::kOut;
    if (status == TMultiAllSearchParam::kOut) return nullptr;
    AllSearchParam* cursor = state.Cursor(i);
    state.lastBlock[static_cast<size_t>(i)] = WalkBlock(*cursor);
    return cursor;
}

int MultiQarn::ThreadedStep(__tnstrW* outWord, Japa* outEntry, const DicSet& set, TMultiAllSearchParam& state) {
    const int n = Count();
    const bool forward = !state.words.backward();
    __tnstrbufA& key = state.stepKey;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        int32_t& status = state.states[static_cast<size_t>(i)];
        AllSearchParam* cursor = LiveCursor(i, set, state);
        if (!cursor) continue;
        any = true;
        // The worker decoded the word: it comes with the hit.
        const int r = Dic(i)->ThreadedStep(&key, nullptr, cursor, forward, &state.stepWord);
        if (r == 1) {
            state.words.Set(i, reinterpret_cast<const uint8_t*>(key.c_str()), NoEntry());
            const char16_t* word = state.stepWord.c_str();
            // Every dictionary's entry of the word, as the merged list shows it.
            if (outEntry) FindExact(word, outEntry, set);
            if (outWord && !AssignWordTo(word, state.stepWord.Length(), outWord)) {
                lastIndex = i;
                error = kDicErrNoMemory;
                return -1;
            }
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

int MultiQarn::ThreadedHits(HitBatch* hits, int maxHits, const DicSet& set, TMultiAllSearchParam& state) {
    const int n = Count();
    const bool forward = !state.words.backward();
    __tnstrbufA& key = state.stepKey;
    bool any = false;
    int added = 0;
    for (int i = 0; i < n && added < maxHits; ++i) {
        int32_t& status = state.states[static_cast<size_t>(i)];
        AllSearchParam* cursor = LiveCursor(i, set, state);
        if (!cursor) continue;
        any = true;
        // Every hit this dictionary's worker has queued, up to the room left.
        const int r = Dic(i)->ThreadedHits(hits, maxHits - added, i, &key, cursor, forward);
        if (r > 0) {
            state.words.Set(i, reinterpret_cast<const uint8_t*>(key.c_str()), NoEntry());
            state.sameCount = 1;
            added += r;
        } else if (r == -2) {
            status = TMultiAllSearchParam::kOut;
        } else if (r == -1 || r == AllSearchThread::kNoMemory) {
            if (r != -1) error = kDicErrNoMemory;
            lastIndex = i;
            return -1;
        }
    }
    if (added > 0) return added;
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
