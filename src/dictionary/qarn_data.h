// The data-block layer of an open dictionary. QarnData owns the data area:
// it reads and writes blocks, grows the file, moves blocks, keeps the free
// list (EmptyList) and the record and data-block counts that the header
// stores. HQarnData adds the record-level work inside a block: finding a
// key's place, inserting, replacing and deleting records with the
// shared-prefix coding, growing, shrinking and splitting blocks, long-form
// records, and reading compressed distribution blocks.
//
// The layer knows nothing of the index: the joined layer (IndexData) says
// which block to use, and SplitBlock is handed the index only to add the
// entry of the new second half.
//
// Ownership: the layer owns its buffer (the built-in cursor's buffer), the
// free list, the zero buffer and a distribution's decompressor; the file and
// the header belong to the dictionary object.
// Threads: ReadAt and ReadBlock take the layer's read lock around each
// file access, so that cursors of several reader threads may read blocks
// through their own buffers at once. Everything else runs under the
// dictionary's writer lock.
// Invariants: a shared-prefix count never passes 255 (the byte that holds
// it); every block of the data area is either used by exactly one data
// block or free; data blocks never pass 0x200000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/data_buf.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"
#include "dictionary/empty_list.h"
#include "dictionary/qarn_object.h"

class DicHeader;
class FileBuf;
class QarnIndex;

// Where a lookup left its result: the index entry, the block, the record's
// offset in the block image (2 the first record, 0 not positioned), the
// positioned record's full key, and what an insert needs of the preceding
// record: the length of its common prefix with the searched key. The block
// scan builds no keys, so the preceding key itself is kept only where the
// scan has it at hand (a long-form block's key), else left empty.
struct QarnBlockPos {
    int32_t index = -1;
    int32_t block = 0;
    int32_t offset = 0;
    int32_t prev_shared = 0;
    uint8_t prev_key[kMaxKeyBytes + 1] = {0};
    uint8_t key[kMaxKeyBytes + 4] = {0};

    void Reset() {
        index = -1;
        block = 0;
        offset = 0;
        prev_shared = 0;
        prev_key[0] = 0;
        key[0] = 0;
    }
};

// What a block needs before an insert or an update can go on: -2 answers
// fill it in (size of the new record or the body's growth, the change of the
// next record's prefix, the new record's prefix).
struct SplitRequest {
    int32_t size = 0;
    int32_t delta = 0;
    int32_t prefix = 0;
};

// One record of a split plan: its old offset, its offset after the pending
// change, its shared-prefix count there, and whether it is the new record.
struct DivList2 {
    uint32_t old_offset;
    uint32_t new_offset;
    uint32_t prefix;
    bool is_new;
};

class QarnData : public QarnObject, public DataBlockIo {
public:
    static constexpr uint32_t kMaxDataBlocks = 0x200000;

    QarnData(int* error_field, FileBuf* file);
    ~QarnData() override;

    // Copies the header values, sets up the buffer; 0, or -1 with error 2.
    virtual int Open(DicHeader* header);
    // Saves the free list and flushes the buffer; frees the image.
    void Close();
    // A new buffer for a cursor, owned by the caller; null without memory.
    TDataBuf* NewBuffer();

    // DataBlockIo. ReadAt holds the read lock around the file access.
    int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) override;
    int32_t WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) override;
    int WriteBlock(TDataBufFile& buffer, int32_t block) override;

    // Zeros `count` blocks from `block` on; 0 or -1 (error 4 or 11).
    int ZeroBlocks(int32_t block, uint32_t count);
    // The buffer holds a copy of the image as that block (dirty); 0 or -1.
    int PutBlock(int32_t block, const uint8_t* image, uint32_t blocks);
    // Ends the file behind the last data block.
    int TruncateToEnd();
    // Copies `count` blocks one at a time; false with error 11 or 5.
    bool CopyBlocks(int32_t source, int32_t target, uint32_t count);
    // `count` whole blocks from the file in one read into `out`; false with
    // error 5 (short) or 11.
    bool ReadBlocks(int32_t block, uint32_t count, std::vector<uint8_t>* out);
    // `count` blocks from `image` to the file in one write; false with the
    // write's error.
    bool WriteBlocks(int32_t block, const uint8_t* image, uint32_t count);
    // Moves the data block at `block` elsewhere; *blocks in: the blocks the
    // caller wants cleared, out: the block's count. The new place or -1.
    int32_t MoveBlock(int32_t block, int32_t* blocks);
    // The data area's start moves by `blocks` (positive: the index or
    // extended header took them).
    void ShiftStart(int32_t blocks);

    // The free list, loaded from the on-disk chain on first need; null
    // when the chain is broken (error 31).
    EmptyList* FreeList();
    // Writes the free list back as the on-disk chain and drops it; 0 or -1.
    int DropFreeList();
    // Writes the free list back as the on-disk chain and keeps it loaded,
    // so that what is freed stays known through a flush (the trim at close
    // cuts the free units at the data area's end); 0 or -1.
    int SaveFreeList();
    bool HasFreeList() const { return free_list_ != nullptr; }
    // Drops the free list and the chain's start (a broken chain included)
    // for an empty list that the caller fills through FreeBlocks; for the
    // repairing link check, which rebuilds the chain from the block map.
    EmptyList* ResetFreeList();
    // Registers blocks as free; a buffer image of one of them is forgotten.
    // Blocks that cannot be registered (the chain does not load) are noted.
    void FreeBlocks(int32_t block, uint32_t count);
    // Whether blocks were given back since the last call that the free list
    // could not take; clears the note.
    bool TakeFreeLoss() {
        bool lost = free_lost_;
        free_lost_ = false;
        return lost;
    }
    // `count` blocks at the end of the file; the first, or -1 (error 3 past
    // 0x200000 blocks, 4 when the file cannot grow). With `extend` false the
    // file is left as it is: the caller writes every new block at once (a
    // failed write must be followed by CoverDataArea).
    int32_t AppendBlocks(uint32_t count, bool extend = true);
    // Makes the file reach the end of the data area when it is shorter and
    // blocks were appended since the open: an open that added nothing
    // leaves a short file as it found it (a check must still see it short).
    void CoverDataArea();
    // `count` blocks from the free list, else appended.
    int32_t AllocBlocks(uint32_t count);

    // The data area ends at `block` (the blocks behind it were free).
    void CutAt(int32_t block) { data_blocks_ = static_cast<uint32_t>(block); }

    TDataBuf* buffer() { return &buffer_; }
    uint32_t block_size() const { return block_size_; }
    uint64_t data_start() const { return data_start_; }
    uint32_t record_count() const { return record_count_; }
    void set_record_count(uint32_t n) { record_count_ = n; }
    uint32_t data_blocks() const { return data_blocks_; }
    // The first free block for the header: the saved chain's start.
    int32_t first_free() const { return first_free_; }
    bool is_open() const { return open_; }
    uint8_t type_flags() const { return type_flags_; }
    uint16_t version() const { return version_; }
    FileBuf* file() const { return file_; }

protected:
    // Drops the layer's buffer image when it holds one of these blocks.
    void Forget(int32_t block, uint32_t count);
    // Flushes a buffer about to take another block's image.
    bool FlushFor(TDataBuf* b, int32_t block);

    std::mutex read_lock_;
    TDataBuf buffer_;
    uint64_t data_start_ = 0;
    uint32_t block_size_ = 0;
    uint32_t record_count_ = 0;
    int32_t first_free_ = -1;
    uint32_t data_blocks_ = 0;
    FileBuf* file_;
    bool open_ = false;
    uint8_t type_flags_ = 0;
    uint16_t version_ = 0;
    std::vector<uint8_t> zero_;
    std::unique_ptr<EmptyList> free_list_;
    bool free_lost_ = false;
    bool appended_ = false;  // AppendBlocks ran since the open

    // Where the last insert or update put a record in the layer's buffer,
    // with its key: a search of the same block for a larger key starts
    // behind it, so that loading keys in order does not rescan the block.
    // Cleared by every other change and by every read into the buffer.
    void ClearHint() { hint_block_ = -1; }
    int32_t hint_block_ = -1;
    uint32_t hint_offset_ = 0;
    uint8_t hint_key_[kMaxKeyBytes + 1] = {0};
    size_t hint_key_length_ = 0;
};

class HQarnData : public QarnData {
public:
    using QarnData::QarnData;

    // QarnData::Open; a distribution dictionary with compressed data blocks
    // keeps `decompressor` and reads them through it (error 28 without a
    // usable one). Other files drop it.
    int Open(DicHeader* header, std::unique_ptr<TDicDec> decompressor);
    int Open(DicHeader* header) override { return Open(header, nullptr); }
    // Whether the data blocks are stored areas (a distribution dictionary).
    bool stored_blocks() const { return decompressor_ != nullptr; }

    // A walk through cursor buffer `b` reached its end: -2, or -1 with
    // error 5 when the file was cut short under the view the walk may have
    // read from (what it read there past the cut were zeros).
    int EndWalk(TDataBuf* b);
    // A walk through `b` met a block the writer cannot have left (an entry
    // naming an empty block): -1 with error 31, or with error 5 when the
    // file was cut short under the view (the cut pages read as zeros).
    int WalkDamage(TDataBuf* b);
    // Reads block n into `b` (null: the layer's buffer); 0 or -1. A stored
    // block is expanded: its run must lie inside the data area and its
    // stored area and its records must hold (error 31 otherwise).
    int ReadBlock(int32_t block, TDataBuf* b = nullptr, bool force = false);
    // The data block at `block` of a distribution, for the checks: the count
    // word as stored, the expanded bytes and a 16-bit terminator, exactly
    // that long. 1; 0 when the block is damaged (error 31, or 5 when the
    // file ends inside its run); -1 when the disk failed (error 5) or memory
    // ran out (error 11).
    int ExpandRun(int32_t block, std::vector<uint8_t>* image);
    // 1 positioned at the first record not below `key`, 0 past the block's
    // last record, -1 (error 31 for a damaged block). `index_key`, when
    // given, receives the last key built.
    int RecSearch(const uint8_t* key, uint8_t* index_key, QarnBlockPos* pos, TDataBuf* b = nullptr);
    // The body's attribute byte stands right after the body. 0 done, -3
    // done after the block moved (pos->block holds the new place), -2 the
    // block must be split first (`request` filled), -1.
    int InsertRecord(const uint8_t* key, size_t key_length, const uint8_t* body, uint32_t body_length,
                     QarnBlockPos* pos, SplitRequest* request);
    int UpdateRecord(const uint8_t* body, uint32_t body_length, QarnBlockPos* pos, SplitRequest* request);
    // 1 when the block shrank, 0 otherwise, -1.
    int DeleteRecord(int32_t block, int32_t offset);
    // Splits the block of index entry `entry`: with a request around the
    // pending insert (or update) of the record, without one at the
    // position's offset. 0 or -1 (the block unchanged).
    int SplitBlock(const uint8_t* key, const uint8_t* body, uint32_t body_length, QarnBlockPos* pos, bool insert,
                   const SplitRequest* request, QarnIndex* index, int entry);
    int PutLongRecord(const uint8_t* key, size_t key_length, const uint8_t* body, uint32_t body_length,
                      int32_t block);
    // Rewrites the long-form block `block` with a new record of the same
    // key, growing (possibly moving) or shrinking it first; the record count
    // stays. The block's number afterwards, or -1.
    int32_t ReplaceLongRecord(const uint8_t* key, size_t key_length, const uint8_t* body, uint32_t body_length,
                              int32_t block);
    // A new zero-filled data block of the count word's blocks, written at
    // once; its number or -1.
    int32_t NewDataBlock(uint16_t count_word);
    // Block `block` from `old_count` to the count word's blocks; with
    // `copy` the buffer's image is carried over. The block's number
    // afterwards, or -1.
    int32_t GrowBlock(int32_t block, uint32_t old_count, uint16_t count_word, bool copy);
    // A run of `blocks` blocks with its count word written; first or -1.
    // With `filled` the caller writes the whole run right away, count word
    // included (after a failed write it calls CoverDataArea).
    int32_t AllocRun(uint32_t blocks, bool filled = false);
    // Gives back the buffer's blocks past `count`.
    void ShrinkBlock(int32_t block, uint32_t count);
    // Frees the buffer's block count of blocks at `block`.
    void FreeBlock(int32_t block);

    // Steps back from `*offset` to the record before it, rebuilding its
    // full key; 1, or 0 at the block's first record.
    int PrevRecord(TDataBuf* b, int32_t* offset, uint8_t* key);
    // The offset of the block's last record (0 for an empty block) with its
    // full key.
    int32_t LastRecord(TDataBuf* b, uint8_t* key);
    // The full key of the record at `offset`; false when none stands there.
    bool KeyAt(TDataBuf* b, uint8_t* key, int32_t offset);
    // The offset after the record at `offset` with its full key rebuilt
    // from `key` (the key of the record at `offset`); 0 at the end mark,
    // -1 when damaged.
    int32_t NextRecord(TDataBuf* b, int32_t offset, uint8_t* key);
    bool IsEmptyBlock(TDataBuf* b);
    int RecordCount(TDataBuf* b);
    // 1 long form, 0 normal, -1 when unreadable.
    int IsLongBlock(int32_t block);
    // The offset of the block's end mark, walking from the record boundary
    // `from`; -1 when damaged.
    int32_t EndOffset(TDataBuf* b, int32_t from = 2);

    // Records per block beyond which a full block splits instead of growing.
    static uint32_t SplitThreshold(uint32_t records);

private:
    // ReadBlock through a cursor buffer's read-ahead window: 0 done, -1
    // failed, 1 when the block is to be read the usual way.
    int ReadThroughWindow(int32_t block, int64_t at, TDataBuf* b);
    // The same through the file's view (FileBuf::MappedSpan), made when
    // `may_map`: 0 done (the image borrowed from the view), -1 failed, 1
    // when the view does not serve the block. With `held`, the view a
    // cursor buffer's image lies in, from that view alone (FileBuf::SpanIn),
    // which needs no read lock: a walk's next block is taken so.
    int ReadThroughView(int32_t block, int64_t at, TDataBuf* b, bool may_map, const MappedRegion* held = nullptr);
    // A cursor buffer's view image, before it is used again or left, when
    // the file was closed since it was borrowed or a cut damaged the view:
    // drops it, and answers 0 for the closed file (the block is read anew)
    // or -1 with error 5 for the damage.
    int CheckView(TDataBuf* b);
    // Grows the position's block (image carried over) to `blocks`; 0 in
    // place, -3 moved (the position follows), -1.
    int GrowAt(QarnBlockPos* pos, uint32_t count, uint32_t blocks);
    // A stored run as read: its bytes (count word first) in the file's view
    // or in read_ahead_, and the view they lie in (null for read_ahead_).
    struct StoredRun {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        uint16_t count_word = 0;
        const MappedRegion* view = nullptr;
    };
    // The stored run at `block` whole (under the read lock), from the file's
    // view when it serves the run, else read: 1; 0 when it passes the data
    // area (error 31); -1 the disk failed or memory ran out (error 5 or
    // 11); -2 the file ends inside it (error 5).
    int ReadStoredRun(int32_t block, StoredRun* run);
    // After the bytes of a run were used: false with error 5 when the file
    // was cut under the view they lay in (the cut pages read as zeros).
    bool RunStillRead(const StoredRun& run);
    // ReadBlock of a stored block (under the read lock).
    int ReadStoredBlock(int32_t block, TDataBuf* b, bool force);

    // What SplitBlock works in, kept from split to split (under the writer
    // lock): the records of the block with their full keys, the plan and
    // the two halves.
    struct SplitRecord {
        uint32_t key_at;
        uint32_t key_length;
        uint8_t attribute;
        const uint8_t* body;
        uint32_t body_length;
        bool is_new;
        uint32_t old_offset;
    };
    struct SplitScratch {
        std::vector<SplitRecord> recs;
        std::vector<uint8_t> keys;
        std::vector<DivList2> plan;
        BlockImageBuilder first{0}, second{0};
    };
    std::unique_ptr<SplitScratch> split_;

    std::unique_ptr<TDicDec> decompressor_;
    int64_t file_size_ = -1;  // of a distribution, taken at the open
    // The first blocks of a block being read, count word included, taken
    // in one read (under the read lock).
    std::vector<uint8_t> read_ahead_;
};
