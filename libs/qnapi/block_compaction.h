// MoveRunDown: one step of the compaction that the generation-5 and the
// legacy engine both run over the native block layer (::HQarnData):
// blocks move down into free space, so that the free units gather at the
// end of the file, where a close cuts them off.
//
// A step walks the free runs in file order (the caller has normalised the
// list) and takes the first pair whose used run between them is at most
// kMoveRatio times as long as the free run before it. That used run moves
// down whole into the free run, in one read and one write of the file; the
// units it leaves behind become the free run, and the list is normalised
// again. Nothing is written before every block of the run has been checked
// against the index.
//
// Index is the engine's view of its index (a traits object):
//   int Owner(uint32_t unit)  the entry whose block starts at `unit`, or -1;
//   void Moved(int entry, int32_t from, int32_t to)  that entry's block now
//       starts at `to` (the engine also moves its search position there).
// The buffer's current block follows its block when that one moves.
//
// Answers 1 when a run moved, 0 when none was worth moving, -1 on a
// failure: *damaged true when the blocks and the index or the free list
// disagree (the caller reports its damage error), else a read or a write
// failed and the block layer has set the error. `image` and `moved` are the
// caller's scratch, kept between steps for their room.
//
// Threads: not synchronised; the caller holds the dictionary for writing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/empty_list.h"
#include "dictionary/qarn_data.h"

namespace qnapi {

// A run moves when the free run before it is at least 1/20 of its length.
inline constexpr int64_t kMoveRatio = 20;

template <class Index>
int MoveRunDown(::HQarnData& data, EmptyList& list, Index& index, std::vector<uint8_t>& image,
                std::vector<std::pair<int, int32_t>>& moved, bool* damaged) {
    const auto runs = list.Runs();
    const uint32_t unit = data.block_size();
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const int32_t hole = runs[i].first;
        const int32_t hole_units = runs[i].second;
        const int32_t from = hole + hole_units;
        const int32_t next = runs[i + 1].first;
        if (kMoveRatio * hole_units < next - from) continue;
        // The pending block goes to the file first: the run moves by reads
        // and writes of the file.
        TDataBuf* b = data.buffer();
        if (!b->Flush() || !data.ReadBlocks(from, static_cast<uint32_t>(next - from), &image)) return -1;
        moved.clear();
        for (int32_t p = from; p < next;) {
            const uint16_t word = ReadLE16(image.data() + size_t(p - from) * unit);
            const int32_t span = word & 0x7FFF ? (word & 0x7FFF) : 1;
            const int owner = index.Owner(static_cast<uint32_t>(p));
            // A free unit inside the run, a block no entry names, or one
            // reaching into the next free run: the blocks, the index and
            // the free chain disagree.
            if (word == 0 || owner < 0 || p + span > next) {
                *damaged = true;
                return -1;
            }
            moved.emplace_back(owner, p);
            p += span;
        }
        if (!data.WriteBlocks(hole, image.data(), static_cast<uint32_t>(next - from))) return -1;
        for (const auto& [owner, p] : moved) {
            const int32_t to = p - hole_units;
            index.Moved(owner, p, to);
            if (b->current_block() == p) b->set_current_block(to);
        }
        list.TakeBlocks(hole, hole_units);
        list.Register(next - hole_units, hole_units);
        list.Normalize();
        return 1;
    }
    return 0;
}

}  // namespace qnapi
