// The index layer of the legacy engine: the whole index area of an open
// dictionary in memory, one entry per data block in ascending key order
// (the block's value and its first key), found by bisection. It is read at
// open with every entry bounded (keys of at most 248 bytes, values naming
// units inside the data area, keys ascending; damage is error 31) and
// written back whole when it changed.
//
// Entry forms: u16 value below generation 4 (first unit in bits 0-11, span
// - 1 in bits 12-15) and in generation 4 without the wide flag; u32 unit in
// generation 4 with it. Used bytes count key + 5 per entry whatever the
// form, as the area's room is reckoned.
//
// Ownership: owned by the engine object; the file and the error cell are
// the engine object's. Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileBuf;

namespace qnapiw {

class QarnIndex {
public:
    struct Entry {
        uint32_t value;
        std::string key;
    };

    QarnIndex(int* error, FileBuf* file, bool gen4) : error_(error), file_(file), gen4_(gen4) {}

    // Reads `size` bytes at `offset`: at most `announced` entries (0, above
    // 3840 below generation 4 or above 0x7FFF00 count as 256). `valid`
    // tells whether a value names a block inside the data area. 0, or -1
    // with error 31 (damage) or 5 (read).
    int Read(uint64_t offset, uint32_t size, uint32_t announced, bool wide,
             const std::function<bool(uint32_t)>& valid);
    // Writes the area in the given form; 0 or -1.
    int Write(bool wide);
    bool NeedsWide() const;

    // The entry whose key equals the word, else the last one below it, else
    // 0 (-1 without entries).
    int FindEntry(const uint8_t* word, size_t length) const;
    // 0, or -1 with error 3 (the area is full, or 3840 entries below
    // generation 4) or 2.
    int InsertEntry(int i, uint32_t value, const std::string& key);
    void RemoveEntry(int i);
    int ReplaceKey(int i, const std::string& key);
    int FindByUnit(uint32_t unit, bool gen4) const;
    uint32_t FreeBytes() const { return area_ > used_ + 5 ? area_ - used_ - 5 : 0; }
    // The area gained `units` units of `unit` bytes at the data area's
    // front: every value drops by `units` (negative: gives them back).
    void Grow(int32_t units, uint32_t unit);

    int count() const { return static_cast<int>(entries_.size()); }
    uint32_t value(int i) const { return entries_[static_cast<size_t>(i)].value; }
    void set_value(int i, uint32_t v) {
        entries_[static_cast<size_t>(i)].value = v;
        changed_ = true;
    }
    const std::string& key(int i) const { return entries_[static_cast<size_t>(i)].key; }
    uint32_t area_size() const { return area_; }
    bool changed() const { return changed_; }
    uint64_t offset() const { return offset_; }

private:
    int* error_;
    FileBuf* file_;
    bool gen4_;
    uint64_t offset_ = 0;
    uint32_t area_ = 0;
    uint32_t used_ = 0;
    bool changed_ = false;
    std::vector<Entry> entries_;
};

// The index layer of generation 4: unit numbers of 16 or 32 bits as the
// header's field 182 says (written 32-bit exactly when a unit passes
// 0xFFFF), no entry limit of its own, an area that grows by whole units.
class HQarnIndex : public QarnIndex {
public:
    HQarnIndex(int* error, FileBuf* file) : QarnIndex(error, file, true) {}
};

}  // namespace qnapiw
