// SalvageWalker: reads the records of a normal-form data block image as
// BlockRecordWalker does, and goes on behind a damaged record instead of
// giving up the rest of the block. It is what the optimisation and the
// repairing link check use to keep every record that can still be read.
//
// Resynchronising: behind a damaged record at offset X the walker looks for
// the first offset Y > X from which the records read cleanly up to the
// block's end mark, with keys that ascend strictly from the last good key
// and stay below the block's upper bound. The records there are coded
// against the damaged record's key, so a resync needs that key: the damaged
// record's head (shared-prefix count and key suffix) must still read and
// its key must lie between the last good key and the first resynced one.
// When it does not, the rest of the block is given up; the damaged record
// itself is always lost, since its length is what is broken.
//
// Threads: an object is used by one thread; the image belongs to the caller
// and must outlive the walker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/block_format.h"

class SalvageWalker {
public:
    // `upper`: the key every record of the block stays below (the next
    // index entry's), or null.
    SalvageWalker(const uint8_t* image, size_t image_bytes, const uint8_t* upper);

    // 1 with the next readable record, 0 when no further record can be read.
    int Next(RecordView* out);

    const uint8_t* key() const { return walker_.key(); }
    size_t key_length() const { return walker_.key_length(); }
    // Damaged records met, and how many of them the walk got past.
    int damaged() const { return damaged_; }
    int resynced() const { return resynced_; }

private:
    // Finds where the records go on behind the damaged record at `at`.
    bool Resync(uint32_t at);
    // The records from `offset` on, coded against `base`, read cleanly to
    // the end mark and ascend from `base` below the upper bound.
    bool CleanFrom(uint32_t offset, const std::vector<uint8_t>& base) const;

    const uint8_t* image_;
    size_t size_;
    const uint8_t* upper_;
    BlockRecordWalker walker_;
    std::vector<uint8_t> last_;  // the last good key, NUL-terminated
    bool ended_ = false;
    int damaged_ = 0;
    int resynced_ = 0;
};
