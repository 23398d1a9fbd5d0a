/*
 * Holds one block image and moves it to the owner: Alloc, Reserve, Attach or a borrow sets the
 * image, and MarkDirty or Flush hands it to WriteBlock. Init must come before Alloc, since image
 * sizes are multiples of the block size. Replacing an image does not write the old one, so pending
 * changes have to be flushed first. The window functions serve read-ahead, and a borrowed image is
 * forgotten whenever the window is refilled or dropped.
 */
#include "dictionary/data_buf.h"

#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"

namespace {
constexpr size_t kLargeImage = 0x80000;
}

TDataBufBase::~TDataBufBase() { FreeImage(); }

void TDataBufBase::FreeImage() {
    // Borrowed bytes are not this buffer's to delete. ForgetBorrowed nulls the pointer for owned
    // images too, so a second call frees nothing.
    if (!borrowed_) delete[] buffer_;
    ForgetBorrowed();
    large_allocation_ = false;
}

bool TDataBufFile::Init(uint32_t block_size) {
    dirty_ = false;
    current_block_ = -1;
    block_size_ = block_size;
    return true;
}

uint8_t* TDataBufFile::Alloc(int32_t block, uint16_t count_word) {
    FreeImage();
    capacity_ = 0;
    // Bit 15 is no part of the count: 0x8003 asks for 3 blocks, 0x8000 for 1.
    uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    size_t bytes = size_t{blocks} * block_size_;
    buffer_ = new (std::nothrow) uint8_t[bytes];
    if (!buffer_) {
        current_block_ = -1;
        return nullptr;
    }
    std::memset(buffer_, 0, bytes);
    large_allocation_ = bytes >= kLargeImage;
    capacity_ = blocks;
    SetHead(count_word, block);
    return buffer_;
}

uint8_t* TDataBufFile::Reserve(int32_t block, uint16_t count_word) {
    uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    // A borrowed image is replaced even when it has room, because SetHead writes into the image
    // and a view is read-only memory.
    if (!buffer_ || borrowed_ || capacity_ < blocks) return Alloc(block, count_word);
    SetHead(count_word, block);
    return buffer_;
}

void TDataBufFile::Attach(uint8_t* image, uint16_t count_word, int32_t block, uint32_t capacity_blocks) {
    FreeImage();
    buffer_ = image;
    capacity_ = capacity_blocks;
    large_allocation_ = size_t{capacity_blocks} * block_size_ >= kLargeImage;
    SetHead(count_word, block);
}

void TDataBufFile::SetHead(uint16_t count_word, int32_t block) {
    count_word_ = count_word;
    if (buffer_) WriteLE16(buffer_, count_word);
    dirty_ = true;
    current_block_ = block;
}

int TDataBufFile::SetCacheMode(int mode) {
    int result = 0;
    // Flush writes only while the old mode is still set, so it runs before the change; the new
    // mode takes hold even when the write fails.
    if (cache_mode_ != 0) result = Flush() ? 0 : -1;
    cache_mode_ = mode;
    return result;
}

int TDataBufFile::MarkDirty(int32_t block) {
    if (cache_mode_) {
        // With block 5 pending, marking block 9 first writes the image as block 5; if that fails,
        // 5 stays the pending block.
        if (dirty_ && current_block_ >= 0 && current_block_ != block) {
            if (!owner_ || owner_->WriteBlock(*this, current_block_) != 0) return -1;
        }
        dirty_ = true;
        current_block_ = block;
        return 0;
    }
    if (!owner_ || owner_->WriteBlock(*this, block) != 0) return -1;
    dirty_ = false;
    current_block_ = block;
    return 0;
}

bool TDataBufFile::Flush() {
    if (cache_mode_ && dirty_ && buffer_ && current_block_ >= 0) {
        if (!owner_ || owner_->WriteBlock(*this, current_block_) != 0) return false;  // stays dirty
    }
    dirty_ = false;
    return true;
}

bool TDataBufFile::Invalidate() {
    // Flush needs the image and block number, which DropWindow may clear.
    bool ok = Flush();
    DropWindow();
    current_block_ = -1;
    return ok;
}

bool TDataBufFile::NoteRead(int32_t block) {
    // Reads a few blocks apart, all the same way, count as a walk through
    // the file.
    constexpr int kRunForWindow = kReadsForWalk;
    constexpr int32_t kNear = 64;
    const bool forward = last_read_ >= 0 && block > last_read_ && block - last_read_ < kNear;
    const bool backward = last_read_ >= 0 && block < last_read_ && last_read_ - block < kNear;
    if (forward || backward) {
        // Reads of blocks 10, 12, 15, 20, 21 give runs 0, 1, 2, 3, 4, so the fifth answers true. A
        // turn restarts at 1, a jump of 64 or more at 0, and a repeated block changes nothing.
        run_ = (run_ == 0 || backward == backward_) ? run_ + 1 : 1;
        backward_ = backward;
    } else if (block != last_read_) {
        run_ = 0;
    }
    if (block != last_read_ && blocks_read_ < kReadsForWalk) ++blocks_read_;
    last_read_ = block;
    return run_ >= kRunForWindow;
}

uint8_t* TDataBufFile::WindowSpan(int64_t offset, uint32_t count) {
    if (!window_ || offset < window_start_ || offset + count > window_start_ + window_length_) return nullptr;
    return window_.get() + (offset - window_start_);
}

uint8_t* TDataBufFile::NewWindow(int64_t offset, uint32_t count) {
    // The window's memory is reused, so an image borrowed from it would show the new bytes under
    // the old block number.
    if (buffer_ && borrowed_) {
        ForgetBorrowed();
        current_block_ = -1;
    }
    if (!window_) window_.reset(new (std::nothrow) uint8_t[kWindowBytes]);
    if (!window_ || count > kWindowBytes) {
        DropWindow();
        return nullptr;
    }
    window_start_ = offset;
    window_length_ = count;
    return window_.get();
}

void TDataBufFile::DropWindow() {
    window_.reset();
    if (borrowed_) {
        ForgetBorrowed();
        capacity_ = 0;
        current_block_ = -1;
    }
    window_start_ = -1;
    window_length_ = 0;
}

void TDataBufFile::BorrowImage(uint8_t* image, uint16_t count_word, int32_t block) {
    FreeImage();
    buffer_ = image;
    borrowed_ = true;
    const uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    capacity_ = blocks;
    count_word_ = count_word;
    current_block_ = block;
    dirty_ = false;
}

void TDataBufFile::BorrowView(const uint8_t* image, uint16_t count_word, int32_t block, const MappedRegion* view,
                              uint64_t epoch) {
    // Never written through: BorrowImage's images are only read.
    BorrowImage(const_cast<uint8_t*>(image), count_word, block);
    // Set after BorrowImage, whose FreeImage clears both view fields.
    view_ = view;
    view_epoch_ = epoch;
}

void TDataBufFile::ShiftBlocks(int64_t old_start, int64_t new_start) {
    DropWindow();
    if (!buffer_ || current_block_ < 0 || block_size_ == 0) return;
    // With 256-byte blocks, a start moved from 1024 to 2048 turns block 10 into block 6.
    current_block_ -= static_cast<int32_t>((new_start - old_start) / block_size_);
}

int32_t TDataBufFile::GetCountWord(int32_t block) {
    if (buffer_ && current_block_ == block && block >= 0) return static_cast<int32_t>(count_word_ & 0xFFFF);
    uint8_t two[2];
    if (!owner_ || owner_->ReadAt(block, two, 2, 0) != 2) return -1;
    return ReadLE16(two);
}

bool TDataBufFile::WriteCountWord(int32_t block, uint16_t count_word) {
    uint8_t two[2];
    WriteLE16(two, count_word);
    return owner_ && owner_->WriteAt(block, two, 2, 0) == 2;
}

void TDataBufFile::SetBlockCount(uint32_t blocks) {
    // Keeps the long-form bit: 0x8002 set to 5 blocks becomes 0x8005.
    count_word_ = (count_word_ & 0x8000) | (blocks & 0x7FFF);
    if (buffer_) WriteLE16(buffer_, count_word_);
}
