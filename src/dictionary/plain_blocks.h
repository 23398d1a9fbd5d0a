// PlainBlocks: which data blocks of an open dictionary store the shown part
// of every key whole (the part after the key's first TAB, or the whole key
// when it has none, in the record's own suffix), as full-text walks found
// them. A walk whose scan finds no place of its text in such a block knows
// that none of the block's records holds the text, and passes over the
// block without reading its records.
//
// A table stands for one state of the file: the dictionary makes a new one
// (with a new epoch) whenever its data may have changed (every change, every
// open and close), and a cursor holding an older table takes the new one.
// Blocks are marked by the walk that has looked at all their records, at
// the table's epoch, and never unmarked.
// Threads: any walk's thread marks and reads a table through its atomic
// bytes; the dictionary hands tables out under its own lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct PlainBlocks {
    PlainBlocks(uint64_t epoch_of, uint32_t block_count)
        : epoch(epoch_of), blocks(block_count), plain(new std::atomic<uint8_t>[block_count]()) {}

    bool IsPlain(int32_t block) const {
        return block >= 0 && static_cast<uint32_t>(block) < blocks && plain[block].load(std::memory_order_relaxed);
    }
    void MarkPlain(int32_t block) {
        if (block >= 0 && static_cast<uint32_t>(block) < blocks) plain[block].store(1, std::memory_order_relaxed);
    }

    const uint64_t epoch;
    const uint32_t blocks;
    std::unique_ptr<std::atomic<uint8_t>[]> plain;
};
