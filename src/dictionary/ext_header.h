// The extended header: named values stored right after the 1024-byte
// header, as items of a 16-bit length and that many bytes (name, NUL,
// value), ended by a zero length and padded with zeros to a multiple of
// 1024 bytes (docs/dictionary-format.md).
//
// THeaderItem owns one item's bytes (name, NUL, value and two zero bytes, so
// that every value reads as a NUL-terminated text); THeaderArray owns the
// items in stored order.
//
// Parsing is bounded by the area: an item that would run past it ends the
// list, so a damaged length never reads into the index area.
// Threads: not synchronised; used under the dictionary's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FileBuf;

struct THeaderItem {
    std::unique_ptr<uint8_t[]> bytes;  // length + 2 bytes
    uint32_t length = 0;               // name, NUL and value
};

class THeaderArray {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const THeaderItem& Item(int i) const { return items_[static_cast<size_t>(i)]; }
    void Clear() { items_.clear(); }

    int Find(const char* name) const;
    // The value bytes (NUL-terminated) and their count; null when absent.
    const uint8_t* Get(const char* name, uint32_t* out_length = nullptr) const;
    // Replaces or appends; false when the memory cannot be had or the item
    // would not fit a 16-bit length.
    bool Set(const char* name, const uint8_t* value, uint32_t value_length);

    // Items of an area image of `size` bytes. false only for memory.
    bool Parse(const uint8_t* area, size_t size);
    // Reads the area (`size` bytes at `offset`, as far as the file holds
    // it) and parses it. 0, or the error number: 5 read, 11 memory.
    int Load(FileBuf& file, uint64_t offset, uint32_t size);

    // Sum of item lengths + 2 per item + 2; 0 without items.
    uint32_t StoredSize() const;
    // StoredSize rounded up to a multiple of 1024 (0 without items).
    uint32_t AreaSize() const;
    // The area image: items, the zero length, zeros to AreaSize().
    std::vector<uint8_t> Serialize() const;

private:
    std::vector<THeaderItem> items_;
};
