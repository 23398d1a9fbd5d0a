// The data area of an open native dictionary seen block by block, for the
// check, repair and optimisation services: reading a whole data block
// (run) with every length bounded, walking its readable records, finding
// the data blocks that no index entry names, and repairing the block links.
//
// RepairBlockLinks mends what the block-link check finds, keeping every
// record that can still be read:
// - index entries whose block lies outside the data area, cannot be read,
//   or is already used by an earlier entry (the entry whose key is its
//   block's first key wins), and entries out of key order are dropped;
// - a data block no entry names (such as the block of a dropped entry) is
//   linked back in at its place in key order when its records read
//   cleanly and fit between its neighbours; otherwise its readable records
//   are inserted again, one by one, where a record of that key is not
//   there yet, and the block is freed;
// - the free chain is rebuilt from every block no data block uses, so a
//   broken, looping or misdirected chain and unlinked free blocks are gone;
// - the header's record count is counted again.
// Every block is read before anything changes, so a block the disk cannot
// read ends the repair with error 5 and the dictionary untouched. The
// changes then run as one change of the dictionary, flushed and committed
// at the end; when a step of it fails (or the process dies) the file goes
// back to its state before the repair.
//
// Threads: the caller holds the dictionary for itself (the console tool and
// the check dialog work on a dictionary of their own).
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/block_salvage.h"
#include "dictionary/block_format.h"

class HQarnData;
class Qarn;

namespace native_blocks {

// A run holds at most this many blocks: a longer count is damage.
inline constexpr uint32_t kMaxRunBlocks = 0x7FFF;

inline uint32_t RunBlocks(int32_t count_word) {
    uint32_t n = static_cast<uint32_t>(count_word) & kMaxRunBlocks;
    return n ? n : 1;
}
// The count word of a block, -1 when it cannot be read.
int32_t CountWord(HQarnData* data, int32_t block);
// Reads the whole data block at `block`; false when it cannot be read or
// passes the data area. `read_failed`, when given, tells a failed read
// (the disk answered an error) from a damaged block. A distribution's block
// is read as its expansion (HQarnData::ExpandRun): count word, expanded
// bytes and terminator; a stored area that does not hold is damage.
bool ReadRun(HQarnData* data, int32_t block, std::vector<uint8_t>* image, bool* long_form,
             bool* read_failed = nullptr);

// For a salvage: the bytes of the data block at `block` that can be read.
// A count word that passes the data area is damage; the block is then read
// as far as `most_blocks` (the blocks up to the next one an entry names).
// The image ends where the file ends, so that a record the end cuts is
// damaged, not padded. False when nothing can be read (the disk failed:
// *read_failed) or the block lies outside the data area.
bool ReadRunForSalvage(HQarnData* data, int32_t block, uint32_t most_blocks, std::vector<uint8_t>* image,
                       bool* long_form, bool* read_failed);

// One record as the walks hand it out.
struct Record {
    const uint8_t* key;
    size_t key_length;
    const RecordView* view;
    bool wide;  // a long-form record (4-byte field lengths)
};

// Every readable record of a block image in key order (SalvageWalker for the
// normal form); `upper` bounds the keys of a resync. A long-form record
// counts when it reads, ends with its 32-bit 0 and, with `first_key` (the
// block's index key), carries that key or is all the block holds;
// otherwise the block is walked as a normal one (its long mark was
// damaged) and the long record counts as damaged. Stops early when `visit`
// answers false; answers false then, and the records met damaged in
// *damaged when asked.
template <typename Visit>
bool ForEachRecord(const std::vector<uint8_t>& image, bool long_form, const uint8_t* upper, Visit&& visit,
                   int* damaged = nullptr, const uint8_t* first_key = nullptr);

// The blocks that the runs of the index entries cover (1), the rest 0.
std::vector<uint8_t> ClaimedBlocks(Qarn* q);
// Every run of blocks that starts with a non-zero count word and lies wholly
// on unclaimed blocks, in block order: a data block no entry names.
template <typename Claimed, typename Visit>
void ForEachUnlinkedRun(HQarnData* data, const Claimed& claimed, Visit&& visit);

struct LinkRepairCounts {
    int dropped_entries = 0;
    int relinked_blocks = 0;
    int inserted_records = 0;
    int lost_records = 0;  // damaged, or a second copy of a key
};
// 0 when the repair was written, -1 with the dictionary's error.
int RepairBlockLinks(Qarn* q, LinkRepairCounts* counts);

// --- the template walks ---------------------------------------------------


template <typename Visit>
bool ForEachRecord(const std::vector<uint8_t>& image, bool long_form, const uint8_t* upper, Visit&& visit,
                   int* damaged, const uint8_t* first_key) {
    RecordView view;
    BlockRecordWalker long_walker(image.data(), image.size());
    const bool long_reads = long_form && long_walker.LongRecord(&view) > 0 &&
                            uint64_t{view.next_offset} + 4 <= image.size() &&
                            ReadLE32(image.data() + view.next_offset) == 0;
    if (long_reads && (!first_key || KeyCompare(long_walker.key(), first_key) == 0)) {
        if (damaged) *damaged = 0;
        return visit(Record{long_walker.key(), long_walker.key_length(), &view, true});
    }
    SalvageWalker walker(image.data(), image.size(), upper);
    RecordView normal;
    bool go_on = true;
    int records = 0;
    while (go_on && walker.Next(&normal) > 0) {
        ++records;
        go_on = visit(Record{walker.key(), walker.key_length(), &normal, false});
    }
    // A long record whose key is not its entry's, where no normal record
    // reads either: the entry's key is the damaged part.
    if (long_reads && records == 0) {
        if (damaged) *damaged = 0;
        return visit(Record{long_walker.key(), long_walker.key_length(), &view, true});
    }
    if (damaged) *damaged = walker.damaged() + (long_form && records == 0 ? 1 : 0);
    return go_on;
}

template <typename Claimed, typename Visit>
void ForEachUnlinkedRun(HQarnData* data, const Claimed& claimed, Visit&& visit) {
    const uint32_t total = static_cast<uint32_t>(claimed.size());
    for (uint32_t p = 0; p < total; ++p) {
        if (claimed[p]) continue;
        int32_t word = CountWord(data, static_cast<int32_t>(p));
        if (word <= 0) continue;
        uint32_t blocks = RunBlocks(word);
        if (uint64_t{p} + blocks > total) continue;
        bool whole = true;
        for (uint32_t i = 1; whole && i < blocks; ++i) whole = !claimed[p + i];
        if (!whole) continue;
        visit(static_cast<int32_t>(p), blocks);
        p += blocks - 1;
    }
}

}  // namespace native_blocks
