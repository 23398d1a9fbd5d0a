// TMultiAllSearchParam: the state of one walk over an open dictionary group:
// one record cursor per dictionary of the group, the merge buffer that holds
// each dictionary's current key and entry (MultiWord), the per-dictionary
// states of the merge and the number of dictionaries that held the last
// merged word. The group's lookups use the group's own state; a thread that
// searches the same group as another takes a state of its own.
//
// Ownership: owns its cursors (and through them their block buffers); the
// group is borrowed and must outlive the binding. Rebinding or unbinding
// drops the cursors, which cancels a walk running on them.
// Threads: one thread at a time.
// Invariant: while bound, cursor i belongs to dictionary i of the group and
// the state vector has one entry per dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/multi_word.h"
#include "dictionary/record_cursor.h"

class MultiQarn;

class TMultiAllSearchParam {
public:
    explicit TMultiAllSearchParam(MultiQarn* group = nullptr);
    ~TMultiAllSearchParam();
    TMultiAllSearchParam(const TMultiAllSearchParam&) = delete;
    TMultiAllSearchParam& operator=(const TMultiAllSearchParam&) = delete;

    // Fresh cursors, one per dictionary of `group` (null unbinds).
    void Bind(MultiQarn* group);
    void Unbind() { Bind(nullptr); }
    MultiQarn* group() const { return group_; }
    int Count() const { return static_cast<int>(cursors_.size()); }
    // Null for an index the binding does not cover.
    AllSearchParam* Cursor(int i) const;

    MultiWord words{0};
    std::vector<int32_t> states;
    int32_t sameCount = 0;
    // Merge flags of the merged entries (MultiWord's mode).
    int32_t mergeMode = MultiWord::kModeLineBreak;

private:
    MultiQarn* group_ = nullptr;
    std::vector<std::unique_ptr<AllSearchParam>> cursors_;
};
