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
// The area is read and written in pieces, and the entries are held in
// pages with a bounded working set (IndexPages), so that the memory an
// index takes does not grow with the dictionary.
//
// Ownership: the joined layer owns the index; the index owns its entries
// (IndexPages). The header and the file belong to the dictionary object.
// Threads: changed under the dictionary's writer lock; read under its
// reader lock (the pages serialise their own upkeep). Key() answers a
// copy in the calling thread's own buffers.
// Invariants: used_bytes() bounds the room the entries take when written, so
// that a write never passes the area. The pages' owner map names, for each
// block number, the page of the entry that points at it, so that FindBlock
// does not scan the entries (compaction asks it for every block it moves);
// every change of an entry's block number or storage goes through this
// class.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/index_block_memo.h"
#include "dictionary/index_pages.h"
#include "dictionary/qarn_object.h"

class DicHeader;
class FileBuf;
class TDicDec;

class QarnIndex : public QarnObject {
public:
    QarnIndex(int* error_field, FileBuf* file) : QarnObject(error_field), file_(file) { NewVersion(); }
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
    // The bytes of entries this index keeps in memory (IndexPages).
    void set_resident_budget(size_t bytes) { pages_.set_budget(bytes); }
    bool spilling() const { return pages_.spilling(); }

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

    int Count() const { return pages_.Count(); }
    uint32_t Block(int entry) const;
    void SetBlock(int entry, uint32_t block);
    // Block(entry), from `memo` while the index has not changed since the
    // memo was taken for the entry (a walk asks at every step in a block).
    uint32_t Block(int entry, IndexBlockMemo* memo) const {
        const uint64_t version = version_.load(std::memory_order_relaxed);
        if (memo->entry != entry || memo->version != version) {
            memo->block = Block(entry);
            memo->entry = entry;
            memo->version = version;
        }
        return memo->block;
    }
    // KeyCompare of the entry's key with `key`, without copying the key.
    int CompareKey(int entry, const uint8_t* key) const { return pages_.CompareAt(entry, key); }
    // A copy of the entry's key, valid until this thread's kKeyCopies-th
    // next call (any index's).
    static constexpr int kKeyCopies = 4;
    const uint8_t* Key(int entry) const;
    uint64_t AreaOffset() const { return area_offset_; }
    uint32_t AreaSize() const { return area_size_; }
    int64_t UsedBytes() const { return used_bytes_; }
    bool dirty() const { return dirty_; }
    void set_dirty(bool d) { dirty_ = d; }
    // The decompressor of a stored index area, borrowed for Open (Load).
    void set_decompressor(TDicDec* d) { decompressor_ = d; }

protected:
    // Reads the entries of `number_bytes`-byte block numbers from the area,
    // as far as the file holds it, a piece at a time. Expands a stored area
    // when `compressed` (whole): error 28 without a decompressor, 31 for a
    // damaged area, 2 without memory.
    int LoadEntries(bool compressed, int number_bytes);
    // Parses the entries that lie whole in `image` (which starts at
    // `image_offset` of the file) from `*at` on; false with the error set
    // for a damaged entry. *cut tells that the next entry runs past the
    // image.
    bool ParseSome(const std::vector<uint8_t>& image, size_t* at, int number_bytes, uint64_t data_blocks,
                   int64_t image_offset, bool* cut);
    // Ends reading pages from the area before it changes; false with error
    // 5 when a page could not be read.
    bool Detach();
    int WriteForm(int number_bytes);
    void FreeEntries();
    void ShiftBlocks(uint32_t blocks);
    // A version no index of the process had: at every change of the
    // entries or of their block numbers (IndexBlockMemo).
    void NewVersion();

    FileBuf* file_;
    DicHeader* header_ = nullptr;
    TDicDec* decompressor_ = nullptr;
    uint64_t area_offset_ = 0;
    uint32_t area_size_ = 0;
    int64_t used_bytes_ = 0;
    bool dirty_ = false;
    // Entries hold block + base_, so that moving the whole data area
    // changes one number.
    uint32_t base_ = 0;
    IndexPages pages_;
    // The answer of the last binary search (a hint only; readers of several
    // threads share it).
    mutable std::atomic<int> last_found_{0};
    // Written under the writer lock, read under the reader lock; atomic
    // for the memo's check from a thread of its own.
    std::atomic<uint64_t> version_{0};
    bool accept_outside_ = false;
};

class HQarnIndex : public QarnIndex {
public:
    using QarnIndex::QarnIndex;
    int Load() override;
    int Write() override;
    bool NeedsWideNumbers() const;
};
