/*
 * Keeps the state of a merged walk in step with a dictionary group: binding creates one cursor per
 * open dictionary and marks each as out of the walk, and a restart marks each as needing its next
 * hit. Neither one positions a cursor. The cursors and per-dictionary vectors get their size at
 * binding, so bind again when the group's dictionaries change.
 */
#include "groups/multi_search_param.h"

#include "dictionary/dic_header.h"
#include "groups/multi_qarn.h"

namespace {

constexpr uint8_t kTypeCompressedDistribution = 0x40;

}  // namespace

TMultiAllSearchParam::TMultiAllSearchParam(MultiQarn* group) { Bind(group); }

TMultiAllSearchParam::~TMultiAllSearchParam() = default;

void TMultiAllSearchParam::Bind(MultiQarn* group) {
    // Deleting a cursor stops its worker before the cursor goes.
    cursors_.clear();
    group_ = group;
    const int n = group ? group->Count() : 0;
    for (int i = 0; i < n; ++i) cursors_.push_back(std::make_unique<AllSearchParam>());
    states.assign(static_cast<size_t>(n), kOut);
    lastBlock.assign(static_cast<size_t>(n), 0);
    words.Reset(n);
    sameCount = 0;
    hits.Reset();
}

AllSearchParam* TMultiAllSearchParam::Cursor(int i) const {
    return i >= 0 && i < Count() ? cursors_[static_cast<size_t>(i)].get() : nullptr;
}

void TMultiAllSearchParam::Restart(bool backward) {
    const int n = Count();
    states.assign(static_cast<size_t>(n), kNeedsNext);
    lastBlock.assign(static_cast<size_t>(n), 0);
    words.Reset(n);
    words.set_mode(mergeMode);
    words.set_backward(backward ? 1 : 0);
    sameCount = -1;
    hits.Reset();
}

int32_t TMultiAllSearchParam::SetMergeFlags(int32_t flags) {
    const int32_t old = mergeMode;
    // Bits 2 and 4 are replaced, while other bits can be set here but not cleared: old 5 with
    // flags 2 gives 2 | (5 & ~6) = 3.
    mergeMode = flags | (old & ~6);
    words.set_mode(mergeMode);
    return old;
}

void TMultiAllSearchParam::StopThreads(bool wait) {
    for (auto& cursor : cursors_) cursor->StopThread(wait);
}

bool TMultiAllSearchParam::AnyHeaderFlag6(MultiQarn* group, const DicSet& set) const {
    if (!group) return false;
    // The group's count may have changed since the binding; the smaller count keeps the index
    // valid for both.
    const int n = std::min(Count(), group->Count());
    for (int i = 0; i < n; ++i) {
        if (!set.Has(i)) continue;
        const DicHeader* header = group->Dic(i)->header();
        if (header && (header->TypeFlags() & kTypeCompressedDistribution)) return true;
    }
    return false;
}
