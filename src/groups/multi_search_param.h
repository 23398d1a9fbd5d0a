// TMultiAllSearchParam: the state of one walk over an open dictionary group:
// one record cursor per dictionary of the group, the merge buffer that holds
// each dictionary's current key and entry (MultiWord), the per-dictionary
// states of the merge and the number of dictionaries that held the last
// merged word. The group's lookups use the group's own state; a thread that
// searches the same group as another takes a state of its own. The stepwise
// searches (MultiQarn::InitSearch and the step functions, group_search.cpp)
// run on such a state, with `threaded` set on each dictionary's worker.
//
// Ownership: owns its cursors (and through them their block buffers, their
// workers and the regular-expression clones handed to them); the group is
// borrowed and must outlive the binding. Rebinding or unbinding drops the
// cursors, which stops their workers and so cancels a walk running on them.
// A front end takes the walk's hits through `hits` (TSearchHits::Run).
// Threads: one thread at a time (the workers touch only their own cursor).
// Invariant: while bound, cursor i belongs to dictionary i of the group and
// the state vector has one entry per dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/multi_word.h"
#include "dictionary/record_cursor.h"
#include "groups/dic_set.h"
#include "groups/search_hits.h"

class MultiQarn;

class TMultiAllSearchParam {
public:
    // Per-dictionary states of a merged walk (see MultiWord).
    static constexpr int32_t kOut = -1;
    static constexpr int32_t kHolds = 0;
    static constexpr int32_t kNeedsNext = 1;

    explicit TMultiAllSearchParam(MultiQarn* group = nullptr);
    ~TMultiAllSearchParam();
    TMultiAllSearchParam(const TMultiAllSearchParam&) = delete;
    TMultiAllSearchParam& operator=(const TMultiAllSearchParam&) = delete;

    // Fresh cursors, one per dictionary of `group` (null unbinds).
    void Bind(MultiQarn* group);
    void SetGroup(MultiQarn* group) { Bind(group); }
    void Unbind() { Bind(nullptr); }
    MultiQarn* group() const { return group_; }
    int Count() const { return static_cast<int>(cursors_.size()); }
    // Null for an index the binding does not cover.
    AllSearchParam* Cursor(int i) const;

    // Every dictionary asks for its next hit; the merge buffer is emptied
    // and walks backward when `backward` is set.
    void Restart(bool backward);
    // The merge flags become `flags` plus the old ones other than 2 and 4;
    // answers the old word.
    int32_t SetMergeFlags(int32_t flags);
    // Asks every cursor's worker to stop; with `wait` until each has.
    void StopThreads(bool wait);
    // True when one of the first min(Count(), group's count) dictionaries in
    // `set` is a compressed distribution dictionary (type flag 0x40).
    bool AnyHeaderFlag6(MultiQarn* group, const DicSet& set) const;

    MultiWord words{0};
    std::vector<int32_t> states;
    int32_t sameCount = 0;
    // Merge flags of the merged entries (MultiWord's mode).
    int32_t mergeMode = MultiWord::kModeLineBreak;
    // The walk's steps run on each dictionary's worker thread.
    bool threaded = false;
    // The group names the headings and highlights of merged entries.
    bool passGroup = true;
    // The index block each worker's cursor stood at when last seen idle, for
    // the progress while a step runs.
    std::vector<int32_t> lastBlock;
    // The key and word a threaded step takes a hit into, kept so that their
    // room is reused.
    __tnstrbufA stepKey;
    __tnstrbufW stepWord;
    // The hits fetched for a front end and not served yet; every restart
    // of the walk (and a rebinding) drops them.
    TSearchHits hits;

private:
    MultiQarn* group_ = nullptr;
    std::vector<std::unique_ptr<AllSearchParam>> cursors_;
};
