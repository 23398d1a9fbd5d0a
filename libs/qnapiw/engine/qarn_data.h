// The data layers of the legacy engine: one block of an open dictionary in
// a buffer, block reads and writes, new and freed blocks and the free units.
// QarnData serves generations 2 and 3 (blocks named by 16-bit index words:
// first unit in bits 0-11, span - 1 in bits 12-15; records from offset 0);
// HQarnData serves generation 4 over the block layer that the generation-5
// engine uses (::HQarnData of the native engine: block words, the free list
// and its on-disk chain, growing in place or moving, giving a tail back,
// moving a block away from the index area), with records from offset 2 and
// huge-record blocks. The records inside a block are block_records.h's.
//
// Both layers take the number of data units from the header, lowered to
// what the file holds, so that a block past the end of the file is a
// damaged file (error 31), and check the on-disk free chain before the
// first use: a link that does not ascend or leaves the data area is 31.
//
// Ownership: the layer owns its buffer and free list; the file and the
// error cell belong to the engine object (Qarn).
// Threads: one thread at a time, under the engine object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/data_buf.h"
#include "dictionary/dic_header.h"
#include "dictionary/empty_list.h"
#include "dictionary/qarn_data.h"
#include "engine/legacy_layout.h"

class FileBuf;

namespace qnapiw {

class QarnData : public DataBlockIo {
public:
    QarnData(int* error, FileBuf* file);
    ~QarnData() override;

    // Geometry from a working header whose data units the caller bounded
    // to the file; 0, or -1 with error 2.
    virtual int Open(const uint8_t* header, uint64_t data_start);
    // Writes the changed block and the free chain; 0 or -1.
    virtual int Close();

    // Loads the block (nothing when it is loaded); 0 or -1 (31 for a block
    // outside the data area, 5 for a read error).
    virtual int Load(uint32_t value);
    virtual uint8_t* image() { return img_.data(); }
    virtual uint32_t image_size() const { return static_cast<uint32_t>(img_.size()); }
    virtual int64_t loaded() const { return loaded_; }
    virtual bool huge() const { return false; }
    virtual uint32_t start() const { return 0; }
    // The loaded block changed: written at once, or when another block is
    // marked or loaded while deferred.
    virtual int MarkChanged();
    virtual int Flush();
    virtual void SetDeferred(bool deferred);
    // A new block of `span` units, loaded as a zero image and written at
    // once; its value, or -1 (3 no room for units, 29 several units in
    // generation 2, 4 a failed write).
    virtual int64_t NewBlock(uint32_t span, bool huge);
    // The loaded block's units become free (the buffer forgets it); 0, or
    // -1 when the free list cannot be had (a damaged chain: error 31).
    virtual int FreeLoaded();
    // The units of a block that is not loaded become free; 0 or -1.
    virtual int FreeValue(uint32_t value);
    virtual int WriteFreeChain();
    virtual int32_t FreeHead();
    virtual uint32_t UnitOf(uint32_t value) const { return value & 0xFFF; }
    virtual uint32_t SpanOf(uint32_t value) const { return (value >> 12) + 1; }
    // The largest block the layer makes, in bytes.
    virtual uint64_t LargestBlock() const { return uint64_t{8} * unit_; }
    virtual uint32_t data_units() const { return data_units_; }

    uint32_t unit() const { return unit_; }
    uint32_t words() const { return words_; }
    void set_words(uint32_t n) { words_ = n; }
    // Bytes of the loaded block a split fills to (80 % of one unit).
    uint32_t fill_limit() const { return unit_ * 80 / 100; }
    bool multi_unit() const { return multi_; }
    int error() const { return *error_; }
    void set_error(int e) { *error_ = e; }

    // DataBlockIo (the shared free-chain writer).
    int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) override;
    int32_t WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) override;
    int WriteBlock(TDataBufFile& buffer, int32_t block) override;

protected:
    // Walks the on-disk chain from `head`: 0, or -1 with error 31 when a
    // link goes back, repeats or leaves the data area (5 for a read error).
    // Registers the free units in `list` when given.
    int WalkFreeChain(int32_t head, bool wide, EmptyList* list);
    EmptyList* FreeList();
    int WriteLoaded();

    int* error_;
    FileBuf* file_;
    uint64_t data_start_ = 0;
    uint32_t unit_ = 0;
    uint32_t words_ = 0;
    uint32_t data_units_ = 0;
    int32_t free_head_ = -1;
    bool multi_ = false;
    bool deferred_ = false;

private:
    std::vector<uint8_t> img_;
    int64_t loaded_ = -1;
    bool changed_ = false;
    std::unique_ptr<EmptyList> free_;
};

class HQarnData : public QarnData {
public:
    HQarnData(int* error, FileBuf* file);
    ~HQarnData() override;

    int Open(const uint8_t* header, uint64_t data_start) override;
    int Close() override;
    int Load(uint32_t value) override;
    uint8_t* image() override { return cur()->image(); }
    uint32_t image_size() const override;
    int64_t loaded() const override;
    bool huge() const override;
    uint32_t start() const override { return 2; }
    int MarkChanged() override;
    int Flush() override;
    void SetDeferred(bool deferred) override;
    int64_t NewBlock(uint32_t span, bool huge) override;
    int FreeLoaded() override;
    int FreeValue(uint32_t value) override;
    int WriteFreeChain() override;
    int32_t FreeHead() override;
    uint32_t UnitOf(uint32_t value) const override { return value; }
    uint32_t SpanOf(uint32_t value) const override;
    uint64_t LargestBlock() const override { return uint64_t{0x7FFF} * unit_; }
    uint32_t data_units() const override { return blocks_.data_blocks(); }

    // The loaded block to `span` units, its image kept; the (new) value or
    // -1. Moves it when the units behind it are taken.
    int64_t Grow(uint32_t span);
    // Gives the loaded block's units past `span` back.
    void GiveBackTail(uint32_t span);
    uint32_t loaded_span() const;
    // The shared layer, for the index-area moves of the engine object.
    ::HQarnData& blocks() { return blocks_; }
    // The free list (loaded and checked on first need); null on damage.
    EmptyList* Free();

private:
    // The buffer blocks are read into: the shared layer's, or for a
    // read-only file a reader's buffer, which borrows blocks from a view
    // of the file instead of copying them.
    TDataBuf* cur() const { return read_buf_ ? read_buf_.get() : const_cast<::HQarnData&>(blocks_).buffer(); }

    DicHeader layer_header_;
    ::HQarnData blocks_;
    std::unique_ptr<TDataBuf> read_buf_;
    bool chain_checked_ = false;
};

}  // namespace qnapiw
