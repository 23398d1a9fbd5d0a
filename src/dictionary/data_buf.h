// Data-block buffers. TDataBufFile holds the image of one data block (a run
// of physical blocks that starts with its 16-bit count word), knows which
// block it is and whether it changed, and writes it back through its owner,
// the data layer, either at once (write-through) or when another block is
// marked or the buffer is flushed (cache mode). TDataBuf is the concrete
// buffer the data layer and every search cursor own.
//
// DataBlockIo is what a buffer needs of its owner: the block size, reads and
// writes at a block, and the write of a buffer's image as a block.
//
// Ownership: the buffer owns its image (also one handed over by Attach);
// destroying a buffer frees the image and never writes it back, so owners
// flush first where the image must reach the file. A search cursor's buffer
// may also hold a read-ahead window of the file, and its image may then lie
// inside the window or inside a view of the file that the file owns (a
// borrowed image, never written: cursors only read, and a view is
// read-only memory); the window and a borrowed image go with every
// invalidation. A view image is used only while its view stands (the
// reader checks the view's epoch and damage, see HQarnData::ReadBlock).
// Threads: not synchronised; a buffer belongs to one cursor or layer.
// Invariants: the first two bytes of an image are the count word; the image
// has room for `capacity` physical blocks and grows only. A count word read
// from a file is bounded by the caller against the blocks the file holds
// before it sizes an image (Alloc and Reserve trust it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class MappedRegion;
class TDataBufFile;

class DataBlockIo {
public:
    virtual ~DataBlockIo() = default;
    // Bytes moved, or -1 with the dictionary's error set.
    virtual int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) = 0;
    virtual int32_t WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) = 0;
    // Writes the buffer's image (its count word's number of blocks) as
    // block n; 0 or -1.
    virtual int WriteBlock(TDataBufFile& buffer, int32_t block) = 0;
};

class TDataBufBase {
public:
    explicit TDataBufBase(DataBlockIo* owner) : owner_(owner) {}
    virtual ~TDataBufBase();
    TDataBufBase(const TDataBufBase&) = delete;
    TDataBufBase& operator=(const TDataBufBase&) = delete;

    uint8_t* image() { return buffer_; }
    const uint8_t* image() const { return buffer_; }
    uint32_t block_size() const { return block_size_; }
    DataBlockIo* owner() const { return owner_; }
    void set_owner(DataBlockIo* owner) { owner_ = owner; }

protected:
    void FreeImage();
    // Forgets a borrowed image (the memory is not the buffer's).
    void ForgetBorrowed() {
        buffer_ = nullptr;
        borrowed_ = false;
        view_ = nullptr;
        view_epoch_ = 0;
    }

    DataBlockIo* owner_;
    uint32_t block_size_ = 0;
    uint8_t* buffer_ = nullptr;
    bool large_allocation_ = false;  // images of 0x80000 bytes or more
    bool borrowed_ = false;          // the image lies in a window or a view
    const MappedRegion* view_ = nullptr;  // the view a borrowed image lies in
    uint64_t view_epoch_ = 0;             // the file's map epoch of view_
};

class TDataBufFile : public TDataBufBase {
public:
    explicit TDataBufFile(DataBlockIo* owner) : TDataBufBase(owner) {}

    bool Init(uint32_t block_size);
    // A new image for the count word's blocks (at least 1); null when the
    // memory cannot be had (the old image is gone then).
    uint8_t* Alloc(int32_t block, uint16_t count_word);
    // Keeps the image when it has room, else Alloc.
    uint8_t* Reserve(int32_t block, uint16_t count_word);
    // Takes over a new[] image of the caller's.
    void Attach(uint8_t* image, uint16_t count_word, int32_t block, uint32_t capacity_blocks);
    void SetHead(uint16_t count_word, int32_t block);
    int SetCacheMode(int mode);
    int MarkDirty(int32_t block);
    bool Flush();
    bool Invalidate();
    void ShiftBlocks(int64_t old_start, int64_t new_start);
    // The count word of a block: from the image when it holds that block,
    // else read from the file; -1 when the read fails.
    int32_t GetCountWord(int32_t block);
    bool WriteCountWord(int32_t block, uint16_t count_word);
    void SetBlockCount(uint32_t blocks);

    // Read-ahead of walks (cursor buffers only): the file's bytes
    // [window_start(), + window_length()) when a window is held.
    static constexpr uint32_t kWindowBytes = 0x40000;
    // Notes a read of `block`; answers true once the reads have gone one
    // way through the file long enough for read-ahead.
    bool NoteRead(int32_t block);
    bool backward_reads() const { return backward_; }
    // Whether the buffer has taken a few blocks, in any order: a walk (a
    // lookup reads one or two).
    bool many_reads() const { return blocks_read_ >= kReadsForWalk; }
    static constexpr int kReadsForWalk = 4;
    // The window's bytes for [offset, offset + count), or null.
    uint8_t* WindowSpan(int64_t offset, uint32_t count);
    // Room for a window of `count` bytes at `offset` (its bytes are the
    // caller's to read); null when memory fails.
    uint8_t* NewWindow(int64_t offset, uint32_t count);
    void DropWindow();
    // Keeps only the first `count` bytes of the window.
    void TrimWindow(uint32_t count) { window_length_ = count < window_length_ ? count : window_length_; }
    // Makes the image the window's bytes at `image` (no copy).
    void BorrowImage(uint8_t* image, uint16_t count_word, int32_t block);
    // Makes the image bytes of a view of the file (no copy), borrowed in
    // the file's map epoch `epoch`.
    void BorrowView(const uint8_t* image, uint16_t count_word, int32_t block, const MappedRegion* view,
                    uint64_t epoch);
    // The view the image lies in, null for any other image.
    const MappedRegion* view() const { return view_; }
    uint64_t view_epoch() const { return view_epoch_; }
    uint8_t* FirstRecord() { return buffer_ ? buffer_ + 2 : nullptr; }
    uint8_t* RecordAt(uint32_t offset) { return buffer_ ? buffer_ + (offset ? offset : 2) : nullptr; }

    // Physical blocks of the image (count word bits 0-14, 0 read as 1).
    uint32_t BlockCount() const { return (count_word_ & 0x7FFF) ? (count_word_ & 0x7FFF) : 1; }
    bool IsLongForm() const { return (count_word_ & 0x8000) != 0; }
    uint32_t ImageBytes() const { return BlockCount() * block_size_; }

    int cache_mode() const { return cache_mode_; }
    bool dirty() const { return dirty_; }
    void set_dirty(bool d) { dirty_ = d; }
    int32_t current_block() const { return current_block_; }
    void set_current_block(int32_t b) { current_block_ = b; }
    uint16_t count_word() const { return static_cast<uint16_t>(count_word_); }
    uint32_t capacity() const { return capacity_; }

private:
    int cache_mode_ = 0;
    std::unique_ptr<uint8_t[]> window_;
    int64_t window_start_ = -1;
    uint32_t window_length_ = 0;
    int32_t last_read_ = -1;
    int run_ = 0;
    int blocks_read_ = 0;  // counted up to kReadsForWalk
    bool backward_ = false;
    bool dirty_ = false;
    int32_t current_block_ = -1;
    uint32_t count_word_ = 0;
    uint32_t capacity_ = 0;
};

class TDataBuf : public TDataBufFile {
public:
    explicit TDataBuf(DataBlockIo* owner) : TDataBufFile(owner) {}
    ~TDataBuf() override = default;
};
