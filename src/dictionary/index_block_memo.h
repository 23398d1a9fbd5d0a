// IndexBlockMemo: what a cursor keeps of the index entry it stands on, so
// that a walk's steps inside one data block do not ask the index for the
// block's number each time (QarnIndex::Block with a memo).
//
// The memo holds the entry, its block number and the version the index had
// when it was taken; index versions are unique among all indexes of the
// process and change with every change of the entries or of their block
// numbers, so a memo taken from another index, or before a change, never
// answers.
// Threads: a memo belongs to its cursor's thread.
#pragma once

#include <cstdint>

struct IndexBlockMemo {
    int entry = -1;
    uint64_t version = 0;
    uint32_t block = 0;
};
