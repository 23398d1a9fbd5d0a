// EmptyList: the free physical blocks of an open dictionary, as runs of
// consecutive blocks. The head node holds the first run's start block; each
// run node holds its block count and the distance from its start to the next
// run's start, so that moving the whole data area changes one number (the
// head's distance). Runs may be pushed in any order (Register); Normalize
// puts them in ascending order and joins neighbours.
//
// The on-disk chain (each free block starts with a 16-bit 0 and the signed
// 32-bit number of the next free block) is loaded into a list and written
// back by LoadFreeChain / SaveFreeChain.
//
// Ownership: the data layer owns the head; the head owns every run node.
// Threads: not synchronised; used under the dictionary's writer lock.
// Invariants after Normalize: starts ascend, runs neither overlap nor touch,
// every count is positive.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class DataBlockIo;

class EmptyList {
public:
    EmptyList(EmptyList* next = nullptr, int32_t distance = 0, int32_t count = 0)
        : distance(distance), next(next), count(count) {}
    ~EmptyList();
    EmptyList(const EmptyList&) = delete;
    EmptyList& operator=(const EmptyList&) = delete;

    // Pushes a run at the front (nothing for count 0).
    void Register(int32_t first, int32_t count);
    // Sorts and joins the runs; 0, or -1 when a start came out negative.
    int Normalize();
    // Joins runs that touch, in list order.
    void Merge();
    // The node before the run holding `block` and the block's offset in it;
    // null when the block is not free.
    EmptyList* FindRun(int32_t block, int32_t* offset);
    // Takes one / `n` free blocks out of the list; -1 (nothing changed) when
    // they are not all free.
    int TakeBlock(int32_t block);
    int TakeBlocks(int32_t first, int32_t n);
    // `n` blocks from the first run that holds them (and starts at or above
    // `lowest` when that is not negative); with `out_count` the last run may
    // serve a shorter piece, whose length goes there. The first block, or -1.
    int32_t Allocate(int32_t n, int32_t* out_count = nullptr, int32_t lowest = -1);
    // On a normalised list: the whole run that starts at `first` moves up by
    // `by` blocks, into blocks that were in use, joining the next run when it
    // then touches it; the list stays normalised, as the take, register and
    // normalise of the same blocks would leave it. -1 (nothing changed) when
    // no run starts at `first` or the moved run would pass the next one's
    // start.
    int MoveRunUp(int32_t first, int32_t by);
    // Free blocks from `block` to the end of its run; 0 when not free.
    int32_t FreeRunLength(int32_t block);
    void RemoveNextRun(EmptyList* node);
    void Clear();

    bool HasRuns() const { return next != nullptr; }
    // The first run's start in list order, -1 without runs.
    int32_t FirstStart() const { return next ? distance : -1; }
    // The data area's start moved by `blocks` (every block number drops).
    void Shift(int32_t blocks) { distance -= blocks; }
    // (start, count) of every run in list order, for callers that write or
    // check the chain.
    std::vector<std::pair<int32_t, int32_t>> Runs() const;

    int32_t distance;
    EmptyList* next;
    int32_t count;
    uint8_t unsorted = 1;
};

// Follows the chain from `first_free` through at most `data_blocks` blocks
// and registers every free block. The chain ends at -1, at a block outside
// the data area, at a short read or at a block whose count word is not 0. A
// link that does not go forward (the chain ascends: a block that names
// itself or an earlier block), or a walk longer than the data area has
// blocks, is error 31 with the trace "empty link list - linkage error"; the
// list is then left empty. A read that fails (rather than ends short) is
// error 5, the list left empty. 0 or -1.
int LoadFreeChain(DataBlockIo& io, int32_t first_free, uint32_t data_blocks, EmptyList& list, int* error);

// Normalises the list and writes the 6 link bytes of every free block;
// *first_free becomes the first run's start (-1 without runs). 0, or -1 with
// error 4.
int SaveFreeChain(DataBlockIo& io, EmptyList& list, int32_t* first_free, int* error);
