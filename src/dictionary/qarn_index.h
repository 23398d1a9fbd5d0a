// The index layer: the index area of an open dictionary held in memory, one
// entry per data block in use (its block number and first key) in ascending
// key order. QarnIndex reads and writes the 16-bit entry form; HQarnIndex,
// the one the dictionary object creates, reads either form and writes the
// 32-bit form exactly when some block number exceeds 0xFFFF.
//
// Loading bounds everything it reads: the area is read only as far as the
// file reaches, entries stop at an empty key or at the end of the image
// (the array grows past a header count that is too small, so no block is
// lost), and a key longer than 1024 bytes or a block number outside the
// data area is a damaged index (error 31), never an overrun.
//
// Ownership: the joined layer owns the index; the index owns its entries
// (loaded ones live in one arena block, later ones are single allocations).
// The header and the file belong to the dictionary object.
// Threads: not synchronised; read under the dictionary's reader lock and
// changed under its writer lock.
// Invariants: used_bytes() bounds the room the entries take when written, so
// that a write never passes the area. The owner map names, for each block
// number, the one entry that points at it, so that FindBlock does not scan
// the entries (compaction asks it for every block it moves); every change of
// an entry's block number or storage goes through this class and keeps the
// map in step. Entries whose number another entry already holds (only a
// damaged index has them) are counted in shared_owners_, and while there are
// any FindBlock scans.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/qarn_object.h"

class DicHeader;
class FileBuf;
class TDicDec;

// A bump allocator over one block; it never frees single items.
class SimpleAllocator {
public:
    explicit SimpleAllocator(size_t size);
    ~SimpleAllocator() { delete[] block_; }
    SimpleAllocator(const SimpleAllocator&) = delete;
    SimpleAllocator& operator=(const SimpleAllocator&) = delete;
    bool ok() const { return block_ != nullptr; }
    uint8_t* Alloc(size_t n);
    bool Owns(const uint8_t* p) const { return block_ && p >= block_ && p < block_ + size_; }

private:
    uint8_t* block_;
    size_t size_;
    size_t next_ = 0;
    size_t handed_out_ = 0;
};

class QarnIndex : public QarnObject {
public:
    QarnIndex(int* error_field, FileBuf* file) : QarnObject(error_field), file_(file) {}
    ~QarnIndex() override;

    // Takes the header, sizes the entry array and loads; 0, or -1 with
    // error 2 (or the damage error of the load). Clean afterwards.
    int Open(DicHeader* header);
    virtual int Load();
    virtual void Close();
    bool WriteIfDirty();
    // 0, or -1 (error 6 for the seek, 3 when the entries would pass the area,
    // or the write's error).
    virtual int Write();

    // Entries may name blocks past the data area (a check that reports
    // them loads the index so); otherwise Load refuses them with error 31.
    void set_accept_outside(bool accept) { accept_outside_ = accept; }

    int Find(const uint8_t* key) const;
    int Insert(int entry, uint32_t block, const uint8_t* key);
    int SetKey(int entry, const uint8_t* key);
    int Delete(int entry);
    uint32_t FreeBytes() const;
    int FindBlock(uint32_t block) const;
    bool CanGrow(uint32_t blocks) const;
    void Resize(int32_t blocks);
    void MoveForward(uint32_t blocks);
    void MoveBack(uint32_t blocks);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    uint32_t Block(int entry) const;
    void SetBlock(int entry, uint32_t block);
    const uint8_t* Key(int entry) const { return entries_[entry] + 4; }
    uint64_t AreaOffset() const { return area_offset_; }
    uint32_t AreaSize() const { return area_size_; }
    int64_t UsedBytes() const { return used_bytes_; }
    bool dirty() const { return dirty_; }
    void set_dirty(bool d) { dirty_ = d; }
    // The decompressor of a stored index area, borrowed for Open (Load).
    void set_decompressor(TDicDec* d) { decompressor_ = d; }

protected:
    // Reads the area as far as the file holds it; null image for an empty
    // index. Expands a stored area when `compressed`: error 28 without a
    // decompressor, 31 for a damaged area, 2 without memory.
    int ReadImage(bool compressed, std::vector<uint8_t>* image);
    // Parses entries of `number_bytes`-byte block numbers from the image.
    int ParseEntries(const std::vector<uint8_t>& image, int number_bytes);
    int WriteForm(int number_bytes);
    void FreeEntries();
    bool GrowArray(int new_capacity);
    // Owner map upkeep: Link enters an entry under its block number, Unlink
    // takes it out, RebuildOwners enters every entry afresh.
    void Link(uint8_t* entry);
    void Unlink(const uint8_t* entry);
    void RebuildOwners();
    // The entry number of an entry known to be in the array.
    int PositionOf(const uint8_t* entry) const;
    // The binary search of Find.
    int FindSearch(const uint8_t* key) const;
    void ShiftBlocks(uint32_t blocks);

    FileBuf* file_;
    DicHeader* header_ = nullptr;
    TDicDec* decompressor_ = nullptr;
    uint64_t area_offset_ = 0;
    uint32_t area_size_ = 0;
    int64_t used_bytes_ = 0;
    int count_ = 0;
    bool dirty_ = false;
    uint8_t** entries_ = nullptr;
    int capacity_ = 0;
    std::unique_ptr<SimpleAllocator> arena_;
    // Entries hold block + base_, so that moving the whole data area
    // changes one number; owner_[block + base_] is the entry pointing at
    // the block.
    uint32_t base_ = 0;
    // The answer of the last binary search (a hint only; readers of several
    // threads share it).
    mutable std::atomic<int> last_found_{0};
    std::vector<uint8_t*> owner_;
    int shared_owners_ = 0;
    bool accept_outside_ = false;
};

class HQarnIndex : public QarnIndex {
public:
    using QarnIndex::QarnIndex;
    int Load() override;
    int Write() override;
    bool NeedsWideNumbers() const;
};
