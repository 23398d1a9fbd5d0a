#include "dictionary/qarn_data.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dictionary/block_format.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/qarn_index.h"
#include "foundation/debug_trace.h"
#include "foundation/mapped_region.h"

namespace {

constexpr uint32_t kReadAheadBlocks = 4;

// Common prefix of two NUL-terminated keys, as a stored count: the count is
// one byte, so a longer common prefix is cut at 255 and the rest of the key
// goes into the suffix.
uint32_t StoredPrefix(const uint8_t* a, const uint8_t* b) { return static_cast<uint32_t>(SharedPrefixCount(a, b)); }

uint32_t Blocks(uint64_t bytes, uint32_t block_size) {
    return static_cast<uint32_t>((bytes + block_size - 1) / block_size);
}

// One record head read with every length checked against the image.
struct Head {
    uint32_t n;
    uint32_t prefix;
    uint8_t attribute;
    uint32_t suffix_length;
};

// 1 a record, 0 the end mark, -1 damaged. `key_length` is the previous full
// key's length (the record's prefix cannot pass it).
int ReadHead(const uint8_t* image, uint32_t size, uint32_t offset, size_t key_length, Head* h) {
    if (offset + 2 > size) return 0;
    h->n = ReadLE16(image + offset);
    if (h->n == 0) return 0;
    if (uint64_t{offset} + 4 + h->n > size) return -1;
    h->prefix = image[offset + 2];
    h->attribute = image[offset + 3];
    if (h->prefix > key_length) return -1;
    const auto* suffix = image + offset + 4;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, h->n));
    if (!nul) return -1;
    h->suffix_length = static_cast<uint32_t>(nul - suffix);
    if (h->prefix + h->suffix_length > kMaxKeyBytes) return -1;
    return 1;
}

void DamagedBlockTrace(int line) { DebugTrace("%s:%s:%d", "Hdicdata", "HQarnData::recSearch", line); }

}  // namespace

// ---------------------------------------------------------------- QarnData

QarnData::QarnData(int* error_field, FileBuf* file) : QarnObject(error_field), buffer_(this), file_(file) {}

QarnData::~QarnData() = default;

int QarnData::Open(DicHeader* header) {
    block_size_ = header->BlockSize();
    data_start_ = header->DataAreaOffset();
    record_count_ = header->RecordCount();
    first_free_ = header->FirstFree();
    data_blocks_ = header->DataBlocks();
    type_flags_ = header->TypeFlags();
    version_ = header->Version();
    if (block_size_ < 64 || !buffer_.Init(block_size_)) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    // A damaged count past the end of the file would place appended blocks
    // (and grow the file) there: a writer takes the blocks the file holds.
    if (file_ && file_->IsOpen() && !file_->read_only()) {
        int64_t size = file_->Size();
        if (size >= 0) {
            uint64_t held = static_cast<uint64_t>(size) > data_start_
                                ? (static_cast<uint64_t>(size) - data_start_ + block_size_ - 1) / block_size_
                                : 0;
            if (data_blocks_ > held) data_blocks_ = static_cast<uint32_t>(held);
        }
    }
    free_lost_ = false;
    appended_ = false;
    open_ = true;
    return 0;
}

void QarnData::Close() {
    ClearHint();
    if (open_ && file_ && file_->IsOpen()) {
        if (free_list_) DropFreeList();
        buffer_.Flush();
        CoverDataArea();
    }
    buffer_.SetCacheMode(0);
    buffer_.Init(block_size_);
    free_list_.reset();
    std::vector<uint8_t>().swap(zero_);
    open_ = false;
}

TDataBuf* QarnData::NewBuffer() {
    auto* b = new (std::nothrow) TDataBuf(this);
    if (b) b->Init(block_size_);
    return b;
}

int32_t QarnData::ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) {
    if (block < 0 || !file_) {
        set_error(kDicErrRead);
        return -1;
    }
    std::lock_guard<std::mutex> lock(read_lock_);
    return file_->ReadAt(static_cast<int64_t>(data_start_ + uint64_t(block) * block_size_ + offset), buffer, length);
}

int32_t QarnData::WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) {
    if (block < 0 || !file_) {
        set_error(kDicErrRead);
        return -1;
    }
    return file_->WriteAt(static_cast<int64_t>(data_start_ + uint64_t(block) * block_size_ + offset), buffer,
                          length);
}

int QarnData::WriteBlock(TDataBufFile& b, int32_t block) {
    if (!b.image()) return -1;
    return WriteAt(block, b.image(), b.ImageBytes(), 0) < 0 ? -1 : 0;
}

int QarnData::ZeroBlocks(int32_t block, uint32_t count) {
    size_t bytes = size_t{count} * block_size_;
    if (zero_.size() < bytes) {
        try {
            zero_.resize(bytes, 0);
        } catch (const std::bad_alloc&) {
            set_error(kDicErrNoMemory);
            return -1;
        }
    }
    if (WriteAt(block, zero_.data(), static_cast<uint32_t>(bytes), 0) < 0) {
        set_error(kDicErrWrite);
        return -1;
    }
    return 0;
}

bool QarnData::FlushFor(TDataBuf* b, int32_t block) {
    if (b->current_block() == block) return true;
    return b->Flush();
}

int QarnData::PutBlock(int32_t block, const uint8_t* image, uint32_t blocks) {
    ClearHint();
    if (!FlushFor(&buffer_, block)) return -1;
    uint16_t count_word = ReadLE16(image);
    // The copy covers the image, so the room of the image before serves,
    // as for a block read, instead of a new one zeroed first (a split puts
    // a block in every few records of an import).
    uint8_t* img = buffer_.Reserve(block, count_word);
    if (!img) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    const size_t image_bytes = size_t{(count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1u} * block_size_;
    const size_t copied = std::min(size_t{blocks} * block_size_, image_bytes);
    std::memcpy(img, image, copied);
    std::memset(img + copied, 0, image_bytes - copied);
    buffer_.SetHead(count_word, block);
    return 0;
}

int QarnData::TruncateToEnd() {
    if (!file_) return -1;
    return file_->Truncate(static_cast<int64_t>(data_start_ + uint64_t{data_blocks_} * block_size_));
}

bool QarnData::CopyBlocks(int32_t source, int32_t target, uint32_t count) {
    ClearHint();
    std::unique_ptr<uint8_t[]> one(new (std::nothrow) uint8_t[block_size_]);
    if (!one) {
        set_error(kDicErrNoMemory);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadAt(source + static_cast<int32_t>(i), one.get(), block_size_, 0) != static_cast<int32_t>(block_size_) ||
            WriteAt(target + static_cast<int32_t>(i), one.get(), block_size_, 0) < 0) {
            set_error(kDicErrRead);
            return false;
        }
    }
    return true;
}

bool QarnData::ReadBlocks(int32_t block, uint32_t count, std::vector<uint8_t>* out) {
    size_t bytes = size_t{count} * block_size_;
    try {
        out->resize(bytes);
    } catch (const std::bad_alloc&) {
        set_error(kDicErrNoMemory);
        return false;
    }
    if (ReadAt(block, out->data(), static_cast<uint32_t>(bytes), 0) != static_cast<int32_t>(bytes)) {
        set_error(kDicErrRead);
        return false;
    }
    return true;
}

bool QarnData::WriteBlocks(int32_t block, const uint8_t* image, uint32_t count) {
    ClearHint();
    return WriteAt(block, image, count * block_size_, 0) >= 0;
}

int32_t QarnData::MoveBlock(int32_t block, int32_t* blocks) {
    if (!buffer_.Flush()) return -1;
    int32_t word = buffer_.GetCountWord(block);
    if (word < 0) {
        set_error(kDicErrRead);
        return -1;
    }
    uint32_t c = static_cast<uint32_t>(word) & 0x7FFF;
    if (c == 0) {
        DebugTrace("ERROR: blknum == 0 ??? pbn=%d", block);
        set_error(kDicErrDamaged);
        return -1;
    }
    // The target must not overlap the blocks being cleared.
    EmptyList* list = FreeList();
    if (!list) return -1;
    int32_t lowest = block + static_cast<int32_t>(c);
    int32_t target = list->HasRuns() ? list->Allocate(static_cast<int32_t>(c), nullptr, lowest) : -1;
    if (target < 0) target = AppendBlocks(c);
    if (target < 0) return -1;
    if (!CopyBlocks(block, target, c)) {
        FreeBlocks(target, c);
        return -1;
    }
    Forget(block, c);
    int32_t wanted = std::min<int32_t>(*blocks, static_cast<int32_t>(c));
    if (static_cast<int32_t>(c) > wanted) FreeBlocks(block + wanted, c - static_cast<uint32_t>(wanted));
    *blocks = static_cast<int32_t>(c);
    return target;
}

void QarnData::ShiftStart(int32_t blocks) {
    ClearHint();
    data_start_ += static_cast<int64_t>(blocks) * block_size_;
    data_blocks_ -= static_cast<uint32_t>(blocks);
    if (buffer_.current_block() >= 0) buffer_.set_current_block(buffer_.current_block() - blocks);
    if (free_list_)
        free_list_->Shift(blocks);
    else if (first_free_ >= 0)
        first_free_ -= blocks;
}

EmptyList* QarnData::FreeList() {
    if (free_list_) return free_list_.get();
    auto list = std::make_unique<EmptyList>();
    if (first_free_ >= 0 && LoadFreeChain(*this, first_free_, data_blocks_, *list, error_field()) < 0) return nullptr;
    list->Normalize();
    free_list_ = std::move(list);
    return free_list_.get();
}

EmptyList* QarnData::ResetFreeList() {
    ClearHint();
    free_list_ = std::make_unique<EmptyList>();
    first_free_ = -1;
    return free_list_.get();
}

int QarnData::SaveFreeList() {
    if (!free_list_) return 0;
    // Free blocks the buffer still holds must not be written over the chain.
    for (auto& run : free_list_->Runs()) Forget(run.first, static_cast<uint32_t>(run.second));
    int32_t first = -1;
    int rc = SaveFreeChain(*this, *free_list_, &first, error_field());
    if (rc == 0) first_free_ = first;
    return rc;
}

int QarnData::DropFreeList() {
    const int rc = SaveFreeList();
    if (rc == 0) free_list_.reset();
    return rc;
}

void QarnData::Forget(int32_t block, uint32_t count) {
    ClearHint();
    int32_t cur = buffer_.current_block();
    if (cur >= block && cur < block + static_cast<int32_t>(count)) {
        buffer_.set_dirty(false);
        buffer_.set_current_block(-1);
    }
}

void QarnData::FreeBlocks(int32_t block, uint32_t count) {
    ClearHint();
    if (count == 0) return;
    Forget(block, count);
    if (EmptyList* list = FreeList())
        list->Register(block, static_cast<int32_t>(count));
    else
        free_lost_ = true;
}

int32_t QarnData::AppendBlocks(uint32_t count, bool extend) {
    if (uint64_t{data_blocks_} + count > kMaxDataBlocks) {
        set_error(kDicErrLimit);
        return -1;
    }
    int32_t first = static_cast<int32_t>(data_blocks_);
    appended_ = true;
    // The new blocks read as zeros until written.
    int64_t end = static_cast<int64_t>(data_start_ + (uint64_t{data_blocks_} + count) * block_size_);
    if (!file_ || (extend && file_->Truncate(end) != 0)) {
        set_error(kDicErrWrite);
        return -1;
    }
    data_blocks_ += count;
    return first;
}

void QarnData::CoverDataArea() {
    if (!appended_) return;
    int64_t end = static_cast<int64_t>(data_start_ + uint64_t{data_blocks_} * block_size_);
    int64_t size = file_ ? file_->Size() : -1;
    if (size >= 0 && size < end) file_->Truncate(end);
}

int32_t QarnData::AllocBlocks(uint32_t count) {
    EmptyList* list = FreeList();
    if (!list) return -1;
    int32_t b = list->HasRuns() ? list->Allocate(static_cast<int32_t>(count)) : -1;
    return b >= 0 ? b : AppendBlocks(count);
}

// --------------------------------------------------------------- HQarnData

int HQarnData::Open(DicHeader* header, std::unique_ptr<TDicDec> decompressor) {
    if (QarnData::Open(header) < 0) return -1;
    decompressor_.reset();
    file_size_ = -1;
    if ((header->TypeFlags() & DicHeader::kTypeDistribution) && header->IsDataCompressed()) {
        if (!decompressor || !decompressor->usable()) {
            open_ = false;
            set_error(kDicErrType);
            return -1;
        }
        decompressor_ = std::move(decompressor);
        // A distribution is never written: its size bounds every run read.
        file_size_ = file_ ? file_->Size() : -1;
    }
    return 0;
}

int HQarnData::ReadBlock(int32_t block, TDataBuf* b, bool force) {
    if (!b) b = &buffer_;
    // The bytes of a view image read so far must have been the file's,
    // whether the walk stays in the block or leaves it.
    if (const MappedRegion* v = b->view();
        v && (b->view_epoch() != file_->map_epoch() || v->damaged()) && CheckView(b) < 0)
        return -1;
    if (b->current_block() == block && b->image()) return 0;
    if (!b->Flush()) return -1;
    if (b == &buffer_) ClearHint();
    if (block < 0 || static_cast<uint32_t>(block) >= data_blocks_) {
        set_error(kDicErrDamaged);
        return -1;
    }
    int64_t at = static_cast<int64_t>(data_start_ + uint64_t(block) * block_size_);
    // A walk reading through the file's view takes its next block from the
    // same view, without the lock: the view stands, and no file access is
    // made.
    if (b != &buffer_ && b->view() && !decompressor_) {
        if (const int r = ReadThroughView(block, at, b, false, b->view()); r <= 0) return r;
    }
    std::lock_guard<std::mutex> lock(read_lock_);
    if (decompressor_) return ReadStoredBlock(block, b, force);
    // A cursor walking through the file reads ahead and looks at the
    // blocks where they were read.
    if (b != &buffer_) {
        const int r = ReadThroughWindow(block, at, b);
        if (r <= 0) return r;
    }
    // Most blocks span a few physical blocks: one read takes the count word
    // with the first of them, a second one only the rest of a longer block.
    uint32_t ahead = std::min<uint32_t>(kReadAheadBlocks, data_blocks_ - static_cast<uint32_t>(block));
    if (read_ahead_.size() < size_t{ahead} * block_size_) read_ahead_.resize(size_t{ahead} * block_size_);
    int32_t got = file_->ReadAt(at, read_ahead_.data(), ahead * block_size_);
    if (got < 2) {
        set_error(kDicErrRead);
        return -1;
    }
    uint16_t count_word = ReadLE16(read_ahead_.data());
    uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    if (static_cast<uint64_t>(block) + blocks > data_blocks_) {
        set_error(kDicErrDamaged);
        return -1;
    }
    uint32_t size = blocks * block_size_;
    uint8_t* img = force ? b->Alloc(block, count_word) : b->Reserve(block, count_word);
    if (!img) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    uint32_t have = std::min<uint32_t>(size, static_cast<uint32_t>(got));
    std::memcpy(img, read_ahead_.data(), have);
    if (have < size && (have < std::min(size, ahead * block_size_) ||
                        file_->ReadAt(at + have, img + have, size - have) != static_cast<int32_t>(size - have))) {
        b->set_current_block(-1);
        set_error(kDicErrRead);
        return -1;
    }
    b->set_current_block(block);
    b->set_dirty(false);
    return 0;
}

int HQarnData::ReadStoredRun(int32_t block, StoredRun* run) {
    const int64_t at = static_cast<int64_t>(data_start_ + uint64_t(block) * block_size_);
    const uint32_t room = data_blocks_ - static_cast<uint32_t>(block);
    auto run_blocks = [](uint16_t word) -> uint32_t { return (word & 0x7FFF) ? (word & 0x7FFF) : 1; };
    // A distribution is never written: the file's view serves its runs
    // without a copy.
    const MappedRegion* view = nullptr;
    if (const uint8_t* head = file_->MappedSpan(at, 2, true, &view)) {
        const uint16_t word = ReadLE16(head);
        if (view->damaged()) {
            set_error(kDicErrRead);
            return -1;
        }
        if (run_blocks(word) > room) {
            set_error(kDicErrDamaged);
            return 0;
        }
        const uint32_t size = run_blocks(word) * block_size_;
        if (const uint8_t* bytes = file_->MappedSpan(at, size, true, &view)) {
            *run = StoredRun{bytes, size, word, view};
            return 1;
        }
    }
    // Read: one read takes the count word with the first blocks, a second
    // the rest of a longer run.
    const uint32_t ahead = std::min<uint32_t>(std::max<uint32_t>(kReadAheadBlocks, 4096 / block_size_), room);
    if (read_ahead_.size() < size_t{ahead} * block_size_) read_ahead_.resize(size_t{ahead} * block_size_);
    const int32_t got = file_->ReadAt(at, read_ahead_.data(), ahead * block_size_);
    if (got < 2) {
        set_error(kDicErrRead);
        return got < 0 ? -1 : -2;
    }
    const uint16_t word = ReadLE16(read_ahead_.data());
    if (run_blocks(word) > room) {
        set_error(kDicErrDamaged);
        return 0;
    }
    const uint32_t size = run_blocks(word) * block_size_;
    if (size > static_cast<uint32_t>(got)) {
        // The file's size bounds the run before anything is sized by it.
        if (static_cast<uint32_t>(got) < ahead * block_size_ ||
            (file_size_ >= 0 && at + static_cast<int64_t>(size) > file_size_)) {
            set_error(kDicErrRead);
            return -2;
        }
        try {
            if (read_ahead_.size() < size) read_ahead_.resize(size);
        } catch (const std::bad_alloc&) {
            set_error(kDicErrNoMemory);
            return -1;
        }
        const int32_t more = file_->ReadAt(at + got, read_ahead_.data() + got, size - static_cast<uint32_t>(got));
        if (more != static_cast<int32_t>(size - static_cast<uint32_t>(got))) {
            set_error(kDicErrRead);
            return more < 0 ? -1 : -2;
        }
    }
    *run = StoredRun{read_ahead_.data(), size, word, nullptr};
    return 1;
}

bool HQarnData::RunStillRead(const StoredRun& run) {
    if (!run.view || !run.view->damaged()) return true;
    set_error(kDicErrRead);
    return false;
}

namespace {

// The records of an expansion of `n` bytes (behind the count word) end
// exactly where it ends: the long record's length is the expansion's less
// its head and closing zero, and the normal records' lengths lead from one
// to the next onto the terminator the reader put behind the expansion.
bool ExpansionHolds(const uint8_t* img, uint32_t n, bool long_form) {
    if (long_form) return n >= 8 && uint64_t{ReadLE32(img + 2)} + 8 == n;
    const uint64_t end = uint64_t{n} + 2;
    uint64_t offset = 2;
    while (offset < end) {
        if (offset + 4 > end) return false;
        const uint32_t length = ReadLE16(img + offset);
        if (length == 0) return false;
        offset += 4 + length;
    }
    return offset == end;
}

}  // namespace

int HQarnData::ReadStoredBlock(int32_t block, TDataBuf* b, bool force) {
    StoredRun run;
    if (ReadStoredRun(block, &run) <= 0) return -1;
    const uint32_t size = TDicDec::ExpandedSize(run.bytes, run.size, block_size_);
    if (size == 0) {
        if (!RunStillRead(run)) return -1;
        DebugTrace("%s:%s:%d", "Hdicdata", "HQarnData::ReadBlock", __LINE__);
        set_error(kDicErrDamaged);
        return -1;
    }
    const uint32_t blocks = Blocks(size, block_size_);
    const auto word = static_cast<uint16_t>((run.count_word & kLongFormFlag) | blocks);
    uint8_t* img = force ? b->Alloc(block, word) : b->Reserve(block, word);
    if (!img) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    const uint32_t image_bytes = blocks * block_size_;
    const uint32_t n = decompressor_->ExpandBlock(run.bytes, run.size, img, image_bytes);
    const bool read = RunStillRead(run);
    if (!read || n == 0 || !ExpansionHolds(img, n, (word & kLongFormFlag) != 0)) {
        b->set_current_block(-1);
        b->set_dirty(false);
        if (read) {
            DebugTrace("%s:%s:%d", "Hdicdata", "HQarnData::ReadBlock", __LINE__);
            set_error(kDicErrDamaged);
        }
        return -1;
    }
    // A reused image keeps no bytes of its last block behind the terminator.
    std::memset(img + n + 4, 0, image_bytes - n - 4);
    b->set_current_block(block);
    b->set_dirty(false);
    return 0;
}

int HQarnData::ExpandRun(int32_t block, std::vector<uint8_t>* image) {
    if (!decompressor_ || block < 0 || static_cast<uint32_t>(block) >= data_blocks_) {
        set_error(kDicErrDamaged);
        return 0;
    }
    std::lock_guard<std::mutex> lock(read_lock_);
    StoredRun run;
    const int r = ReadStoredRun(block, &run);
    if (r != 1) return r == -1 ? -1 : 0;
    const uint32_t size = TDicDec::ExpandedSize(run.bytes, run.size, block_size_);
    if (size == 0) {
        if (!RunStillRead(run)) return -1;
        set_error(kDicErrDamaged);
        return 0;
    }
    try {
        image->assign(size, 0);
    } catch (const std::bad_alloc&) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    const uint32_t n = decompressor_->ExpandBlock(run.bytes, run.size, image->data(), size);
    if (!RunStillRead(run)) return -1;
    WriteLE16(image->data(), run.count_word);
    if (n == 0 || !ExpansionHolds(image->data(), n, (run.count_word & kLongFormFlag) != 0)) {
        set_error(kDicErrDamaged);
        return 0;
    }
    return 1;
}

int HQarnData::CheckView(TDataBuf* b) {
    if (b->view_epoch() != file_->map_epoch()) {
        b->DropWindow();  // the file was closed since: read the block anew
        return 0;
    }
    if (!b->view()->damaged()) return 0;
    // The file was cut under the view: its missing pages read as zeros.
    b->DropWindow();
    set_error(kDicErrRead);
    return -1;
}

int HQarnData::EndWalk(TDataBuf* b) {
    if (b == &buffer_ || !file_) return -2;
    std::lock_guard<std::mutex> lock(read_lock_);
    if (!file_->ViewCut()) return -2;
    b->DropWindow();
    set_error(kDicErrRead);
    return -1;
}

int HQarnData::WalkDamage(TDataBuf* b) {
    if (EndWalk(b) == -1) return -1;
    set_error(kDicErrDamaged);
    return -1;
}

int HQarnData::ReadThroughView(int32_t block, int64_t at, TDataBuf* b, bool may_map, const MappedRegion* held) {
    const MappedRegion* view = held;
    auto span = [&](uint32_t count) {
        return held ? file_->SpanIn(held, at, count) : file_->MappedSpan(at, count, may_map, &view);
    };
    const uint8_t* head = span(2);
    if (!head) return 1;
    const uint16_t count_word = ReadLE16(head);
    if (view->damaged()) {
        set_error(kDicErrRead);
        return -1;
    }
    const uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    if (static_cast<uint64_t>(block) + blocks > data_blocks_) {
        set_error(kDicErrDamaged);
        return -1;
    }
    const uint8_t* image = span(blocks * block_size_);
    if (!image) return 1;
    b->BorrowView(image, count_word, block, view, file_->map_epoch());
    return 0;
}

int HQarnData::ReadThroughWindow(int32_t block, int64_t at, TDataBuf* b) {
    const bool walking = b->NoteRead(block);
    // A view serves any order of reads: it is made once a walk has begun,
    // whichever way the blocks lie.
    if (const int r = ReadThroughView(block, at, b, b->many_reads()); r <= 0) return r;
    const int64_t data_start = static_cast<int64_t>(data_start_);
    const int64_t data_end = static_cast<int64_t>(data_start_ + uint64_t{data_blocks_} * block_size_);
    // Reads a window of the file from `start`; false when it cannot be had.
    auto fill = [&](int64_t start) -> int {
        const auto length = static_cast<uint32_t>(std::min<int64_t>(TDataBuf::kWindowBytes, data_end - start));
        uint8_t* window = b->NewWindow(start, length);
        if (!window) return 1;
        // A file shorter than its data area gives a shorter window; what
        // the window lacks is read (and reported) the usual way.
        const int32_t got = file_->ReadAt(start, window, length);
        if (got <= 0) {
            b->DropWindow();
            return 1;
        }
        b->TrimWindow(static_cast<uint32_t>(got));
        return 0;
    };
    const uint8_t* head = b->WindowSpan(at, 2);
    if (!head) {
        if (!walking) return 1;
        // Forward walks read from this block on, backward ones up to its
        // end (whole blocks either way).
        int64_t start = at;
        if (b->backward_reads()) {
            const int64_t back = std::min<int64_t>(at - data_start, TDataBuf::kWindowBytes - block_size_);
            start = at - back / block_size_ * block_size_;
        }
        if (int r = fill(start); r != 0) return r;
        head = b->WindowSpan(at, 2);
        if (!head) return 1;
    }
    const uint16_t count_word = ReadLE16(head);
    const uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    if (static_cast<uint64_t>(block) + blocks > data_blocks_) {
        set_error(kDicErrDamaged);
        return -1;
    }
    const uint32_t size = blocks * block_size_;
    uint8_t* image = b->WindowSpan(at, size);
    if (!image) {
        // A block larger than a window is read the usual way.
        if (size > TDataBuf::kWindowBytes) return 1;
        if (int r = fill(at); r != 0) return r;
        image = b->WindowSpan(at, size);
        if (!image) return 1;
    }
    b->BorrowImage(image, count_word, block);
    return 0;
}

int HQarnData::RecSearch(const uint8_t* key, uint8_t* index_key, QarnBlockPos* pos, TDataBuf* b) {
    if (!b) b = &buffer_;
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    if (b->IsLongForm()) {
        BlockRecordWalker w(img, size);
        RecordView rv;
        if (w.LongRecord(&rv) < 0) {
            DamagedBlockTrace(__LINE__);
            set_error(kDicErrDamaged);
            return -1;
        }
        if (index_key) std::memcpy(index_key, w.key(), w.key_length() + 1);
        if (std::strncmp(reinterpret_cast<const char*>(key), reinterpret_cast<const char*>(w.key()), kMaxKeyBytes) <=
            0) {
            pos->offset = 2;
            pos->prev_key[0] = 0;
            pos->prev_shared = 0;
            std::memcpy(pos->key, w.key(), w.key_length() + 1);
            return 1;
        }
        pos->offset = static_cast<int32_t>(rv.next_offset);
        std::memcpy(pos->prev_key, w.key(), w.key_length() + 1);
        pos->prev_shared = static_cast<int32_t>(SharedPrefixCount(key, w.key()));
        pos->key[0] = 0;
        return 0;
    }
    // The scan builds no keys. Each record's key is below the search key
    // until one is not; `shared` is the search key's common prefix with the
    // last record passed. A record that shares more than that with the
    // record before it is below the search key as well, so only records
    // that share at most `shared` bytes are compared, from their suffix on;
    // and since those agree with the search key up to their prefix, the
    // hit's full key is the search key's first bytes and its suffix.
    size_t shared = 0;
    uint32_t offset = 2;
    if (b == &buffer_ && hint_block_ >= 0 && hint_block_ == b->current_block() && hint_offset_ + 4 <= size &&
        KeyCompare(key, hint_key_) > 0) {
        uint32_t n = ReadLE16(img + hint_offset_);
        if (n != 0 && uint64_t{hint_offset_} + 4 + n <= size) {
            shared = CommonPrefixLength(key, KeyLen(key), hint_key_, hint_key_length_);
            offset = hint_offset_ + 4 + n;
        }
    }
    auto damaged = [&]() {
        DamagedBlockTrace(400);
        set_error(kDicErrDamaged);
        return -1;
    };
    while (offset + 2 <= size) {
        uint32_t n = ReadLE16(img + offset);
        if (n == 0) break;
        if (uint64_t{offset} + 4 + n > size) return damaged();
        uint32_t prefix = img[offset + 2];
        if (offset > 2 && prefix > shared) {
            offset += 4 + n;
            continue;
        }
        if (offset == 2 && prefix != 0) return damaged();
        const uint8_t* suffix = img + offset + 4;
        const uint8_t* limit = suffix + n;
        size_t j = 0;
        while (suffix + j < limit && suffix[j] && suffix[j] == key[prefix + j]) ++j;
        if (suffix + j == limit) return damaged();
        if (key[prefix + j] > suffix[j]) {
            shared = prefix + j;
            offset += 4 + n;
            continue;
        }
        const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix + j, 0, static_cast<size_t>(limit - suffix - j)));
        if (!nul) return damaged();
        size_t suffix_length = static_cast<size_t>(nul - suffix);
        if (prefix + suffix_length > kMaxKeyBytes) return damaged();
        pos->prev_shared = static_cast<int32_t>(shared);
        pos->prev_key[0] = 0;
        std::memmove(pos->key, key, prefix);
        std::memcpy(pos->key + prefix, suffix, suffix_length + 1);
        pos->offset = static_cast<int32_t>(offset);
        if (index_key) std::memcpy(index_key, pos->key, prefix + suffix_length + 1);
        return 1;
    }
    pos->offset = static_cast<int32_t>(offset);
    pos->prev_shared = static_cast<int32_t>(shared);
    pos->prev_key[0] = 0;
    if (index_key) index_key[0] = 0;
    pos->key[0] = 0;
    return 0;
}

uint32_t HQarnData::SplitThreshold(uint32_t records) {
    for (uint32_t i = 8; i <= 21; ++i)
        if (uint64_t{i} << i > records) return 32 * i;
    return 672;
}

int32_t HQarnData::EndOffset(TDataBuf* b, int32_t from) {
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t offset = from >= 2 ? static_cast<uint32_t>(from) : 2;
    for (;;) {
        if (offset + 2 > size) return -1;
        uint32_t n = ReadLE16(img + offset);
        if (n == 0) return static_cast<int32_t>(offset);
        if (uint64_t{offset} + 4 + n > size) return -1;
        offset += 4 + n;
    }
}

int HQarnData::RecordCount(TDataBuf* b) {
    if (b->IsLongForm()) return 1;
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t offset = 2;
    int count = 0;
    while (offset + 2 <= size) {
        uint32_t n = ReadLE16(img + offset);
        if (n == 0 || uint64_t{offset} + 4 + n > size) break;
        offset += 4 + n;
        ++count;
    }
    return count;
}

int HQarnData::GrowAt(QarnBlockPos* pos, uint32_t count, uint32_t blocks) {
    int32_t grown = GrowBlock(pos->block, count, static_cast<uint16_t>(blocks), true);
    if (grown < 0) return -1;
    if (grown == pos->block) return 0;
    pos->block = grown;
    return -3;
}

int HQarnData::InsertRecord(const uint8_t* key, size_t key_length, const uint8_t* body, uint32_t body_length,
                            QarnBlockPos* pos, SplitRequest* request) {
    if (!key_length) key_length = KeyLen(key);
    if (ReadBlock(pos->block) < 0) return -1;
    TDataBuf* b = &buffer_;
    uint32_t offset = static_cast<uint32_t>(pos->offset ? pos->offset : 2);
    uint32_t p = offset == 2 ? 0 : std::min<uint32_t>(255, static_cast<uint32_t>(pos->prev_shared));
    int32_t s = static_cast<int32_t>(key_length - p + 1 + body_length + 4);
    int32_t end = EndOffset(b, static_cast<int32_t>(offset));
    if (end < 0 || offset > static_cast<uint32_t>(end)) {
        set_error(kDicErrDamaged);
        return -1;
    }
    // The record that follows (if any) is coded against the new key now.
    Head next{};
    bool has_next = offset < static_cast<uint32_t>(end);
    uint32_t p2 = 0;
    int32_t delta = 0;
    if (has_next) {
        if (ReadHead(b->image(), b->ImageBytes(), offset, kMaxKeyBytes, &next) != 1) {
            set_error(kDicErrDamaged);
            return -1;
        }
        p2 = StoredPrefix(key, pos->key);
        delta = static_cast<int32_t>(p2) - static_cast<int32_t>(next.prefix);
        // The next record gives up at most its suffix to the new key, and
        // its length must stay within its 16-bit field.
        if (delta > static_cast<int32_t>(next.suffix_length)) {
            set_error(kDicErrDamaged);
            return -1;
        }
        if (static_cast<int64_t>(next.n) - delta > 0xFFFF) {
            set_error(kDicErrTooLong);
            return -1;
        }
    }
    uint32_t used = static_cast<uint32_t>(end) + 2;
    uint32_t count = b->BlockCount();
    int result = 0;
    if (static_cast<int64_t>(count) * block_size_ - used < s - delta) {
        if (count > 1) {
            uint32_t records = static_cast<uint32_t>(RecordCount(b));
            if (records > SplitThreshold(record_count_) ||
                std::max<uint64_t>(block_size_, 128ull * records) < uint64_t{count} * block_size_ + s) {
                request->size = s;
                request->delta = delta;
                request->prefix = static_cast<int32_t>(p);
                return -2;
            }
        }
        result = GrowAt(pos, count, Blocks(used + s - delta, block_size_));
        if (result == -1) return -1;
    }
    uint8_t* img = b->image();
    if (has_next) {
        // Move the next record's suffix (less the bytes it now shares with
        // the new key, or more when it shares fewer) and everything behind.
        uint32_t old_suffix = offset + 4;
        uint32_t keep_from = delta >= 0 ? old_suffix + static_cast<uint32_t>(delta) : old_suffix;
        uint32_t to = offset + static_cast<uint32_t>(s) + 4 + (delta < 0 ? static_cast<uint32_t>(-delta) : 0);
        std::memmove(img + to, img + keep_from, used - keep_from);
        if (delta < 0) std::memcpy(img + offset + s + 4, pos->key + p2, static_cast<size_t>(-delta));
        WriteLE16(img + offset + s, static_cast<uint32_t>(static_cast<int32_t>(next.n) - delta));
        img[offset + s + 2] = static_cast<uint8_t>(p2);
        img[offset + s + 3] = next.attribute;
    } else {
        WriteLE16(img + offset + s, 0);
    }
    PutRecord(img + offset, static_cast<uint8_t>(p), body[body_length], key + p, key_length - p, body, body_length);
    if (b->MarkDirty(pos->block) < 0) return -1;
    ++record_count_;
    hint_block_ = pos->block;
    hint_offset_ = offset;
    std::memcpy(hint_key_, key, key_length);
    hint_key_[key_length] = 0;
    hint_key_length_ = key_length;
    return result;
}

int HQarnData::UpdateRecord(const uint8_t* body, uint32_t body_length, QarnBlockPos* pos, SplitRequest* request) {
    if (ReadBlock(pos->block) < 0) return -1;
    TDataBuf* b = &buffer_;
    uint32_t offset = static_cast<uint32_t>(pos->offset);
    Head h;
    if (b->IsLongForm() || ReadHead(b->image(), b->ImageBytes(), offset, kMaxKeyBytes, &h) != 1) {
        set_error(kDicErrNoFile);
        return -1;
    }
    int32_t end = EndOffset(b, static_cast<int32_t>(offset));
    if (end < 0) {
        set_error(kDicErrDamaged);
        return -1;
    }
    uint32_t new_n = h.suffix_length + 1 + body_length;
    int32_t d = static_cast<int32_t>(new_n) - static_cast<int32_t>(h.n);
    uint32_t e = Blocks(static_cast<uint64_t>(end + d + 2), block_size_);
    uint32_t count = b->BlockCount();
    int result = 0;
    if (e > count) {
        if (count > 1) {
            uint32_t records = static_cast<uint32_t>(RecordCount(b));
            if (records > SplitThreshold(record_count_) ||
                (records >= 2 && 128ull * records < uint64_t{count} * block_size_)) {
                request->size = d;
                request->delta = 0;
                request->prefix = static_cast<int32_t>(h.prefix);
                return -2;
            }
        }
        result = GrowAt(pos, count, e);
        if (result == -1) return -1;
    }
    uint8_t* img = b->image();
    uint32_t body_at = offset + 4 + h.suffix_length + 1;
    uint32_t tail = offset + 4 + h.n;
    uint32_t used = static_cast<uint32_t>(end) + 2;
    std::memmove(img + tail + d, img + tail, used - tail);
    std::memcpy(img + body_at, body, body_length);
    WriteLE16(img + offset, new_n);
    img[offset + 3] = body[body_length];
    if (d < 0) {
        std::memset(img + used + d, 0, static_cast<size_t>(-d));
        if (e < count) ShrinkBlock(pos->block, std::max<uint32_t>(e, 1));
    }
    if (b->MarkDirty(pos->block) < 0) return -1;
    hint_block_ = pos->block;
    hint_offset_ = offset;
    hint_key_length_ = KeyLen(pos->key);
    std::memcpy(hint_key_, pos->key, hint_key_length_ + 1);
    return result;
}

int HQarnData::DeleteRecord(int32_t block, int32_t offset_in) {
    ClearHint();
    if (ReadBlock(block) < 0) return -1;
    TDataBuf* b = &buffer_;
    uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t offset = static_cast<uint32_t>(offset_in);
    // The records up to the one deleted are walked with the length of each
    // full key: a shared-prefix count is bounded by the key before it, not
    // by the longest key, or the next record's takeover of the deleted
    // record's key bytes below would reach past them.
    Head r;
    size_t key_length = 0;  // of the record before `at`
    for (uint32_t at = 2;;) {
        const int got = ReadHead(img, size, at, key_length, &r);
        if (got < 0) {
            set_error(kDicErrDamaged);
            return -1;
        }
        if (got == 0 || at > offset) {
            set_error(kDicErrNoFile);
            return -1;
        }
        if (at == offset) break;
        key_length = r.prefix + r.suffix_length;
        at += 4 + r.n;
    }
    int32_t end = EndOffset(b, static_cast<int32_t>(offset));
    if (end < 0) {
        set_error(kDicErrDamaged);
        return -1;
    }
    uint32_t used = static_cast<uint32_t>(end) + 2;
    uint32_t next_at = offset + 4 + r.n;
    Head nx;
    uint32_t new_used;
    const int next = ReadHead(img, size, next_at, r.prefix + r.suffix_length, &nx);
    if (next < 0) {
        set_error(kDicErrDamaged);
        return -1;
    }
    if (next == 0) {
        WriteLE16(img + offset, 0);
        new_used = offset + 2;
    } else if (r.prefix < nx.prefix) {
        // The next record takes over the key bytes it shared with r; they
        // stand at the front of r's suffix already.
        uint32_t extra = nx.prefix - r.prefix;
        if (nx.n + extra > 0xFFFF) {
            // Its length would pass its 16-bit field.
            set_error(kDicErrTooLong);
            return -1;
        }
        uint32_t from = next_at + 4;
        uint32_t to = offset + 4 + extra;
        std::memmove(img + to, img + from, used - from);
        WriteLE16(img + offset, nx.n + extra);
        img[offset + 2] = static_cast<uint8_t>(r.prefix);
        img[offset + 3] = nx.attribute;
        new_used = used - (from - to);
    } else {
        std::memmove(img + offset, img + next_at, used - next_at);
        new_used = used - (next_at - offset);
    }
    std::memset(img + new_used, 0, used - new_used);
    --record_count_;
    int result = 0;
    uint32_t need = std::max<uint32_t>(1, Blocks(new_used, block_size_));
    if (need < b->BlockCount()) {
        ShrinkBlock(block, need);
        result = 1;
    }
    if (b->MarkDirty(block) < 0) return -1;
    return result;
}

int32_t HQarnData::GrowBlock(int32_t block, uint32_t old_count, uint16_t count_word, bool copy) {
    ClearHint();
    uint32_t new_count = count_word & 0x7FFF;
    uint16_t word = static_cast<uint16_t>((count_word & 0x7FFF) | (buffer_.count_word() & 0x8000));
    if (new_count <= old_count) return block;
    uint32_t extra = new_count - old_count;
    int32_t behind = block + static_cast<int32_t>(old_count);
    int32_t result = block;
    // With `copy` the buffer holds the whole grown image and its write
    // extends the file; the flush of the layers covers the data area should
    // that write never come.
    if (static_cast<uint32_t>(behind) == data_blocks_) {
        if (AppendBlocks(extra, !copy) < 0) return -1;
    } else {
        EmptyList* list = FreeList();
        if (!list) return -1;
        int32_t run = list->FreeRunLength(behind);
        if (run >= static_cast<int32_t>(extra)) {
            list->TakeBlocks(behind, static_cast<int32_t>(extra));
        } else if (run > 0 && static_cast<uint32_t>(behind + run) == data_blocks_) {
            if (AppendBlocks(extra - static_cast<uint32_t>(run), !copy) < 0) return -1;
            list->TakeBlocks(behind, run);
        } else {
            int32_t target = list->HasRuns() ? list->Allocate(static_cast<int32_t>(new_count)) : -1;
            if (target < 0) target = AppendBlocks(new_count, !copy);
            if (target < 0) return -1;
            // The old place is given back; the image travels with the buffer.
            bool held = buffer_.current_block() == block;
            bool dirty = buffer_.dirty();
            list->Register(block, static_cast<int32_t>(old_count));
            if (held) {
                buffer_.set_current_block(target);
                buffer_.set_dirty(dirty);
            }
            result = target;
        }
    }
    if (copy) {
        uint32_t bytes = new_count * block_size_;
        uint32_t old_bytes = std::min(buffer_.ImageBytes(), bytes);
        if (buffer_.capacity() >= new_count) {
            // The image has room already: the new part only needs zeros.
            std::memset(buffer_.image() + old_bytes, 0, bytes - old_bytes);
            buffer_.Reserve(result, word);
        } else {
            // Room for some growth beyond this one, so that a block growing
            // record by record is not copied at every step.
            uint32_t room = std::min<uint32_t>(0x7FFF, new_count + new_count / 2 + 1);
            auto* img = new (std::nothrow) uint8_t[size_t{room} * block_size_];
            if (!img) {
                set_error(kDicErrNoMemory);
                return -1;
            }
            std::memcpy(img, buffer_.image(), old_bytes);
            std::memset(img + old_bytes, 0, size_t{room} * block_size_ - old_bytes);
            buffer_.Attach(img, word, result, room);
        }
    } else if (!buffer_.WriteCountWord(result, word)) {
        set_error(kDicErrWrite);
        return -1;
    }
    return result;
}

int32_t HQarnData::AllocRun(uint32_t blocks, bool filled) {
    EmptyList* list = FreeList();
    if (!list) return -1;
    int32_t got = 0;
    int32_t first = list->HasRuns() ? list->Allocate(static_cast<int32_t>(blocks), &got) : -1;
    if (first >= 0 && static_cast<uint32_t>(got) < blocks) {
        if (static_cast<uint32_t>(first + got) == data_blocks_) {
            if (AppendBlocks(blocks - static_cast<uint32_t>(got), !filled) < 0) {
                list->Register(first, got);
                return -1;
            }
        } else {
            list->Register(first, got);
            first = -1;
        }
    }
    // The caller's write of the whole run extends the file and sets the
    // count word; two more system calls per split would only repeat it.
    if (first < 0) first = AppendBlocks(blocks, !filled);
    if (first < 0) return -1;
    if (filled) return first;
    uint8_t two[2];
    WriteLE16(two, blocks);
    if (WriteAt(first, two, 2, 0) < 0) {
        FreeBlocks(first, blocks);
        return -1;
    }
    return first;
}

void HQarnData::ShrinkBlock(int32_t block, uint32_t count) {
    ClearHint();
    uint32_t old = buffer_.BlockCount();
    if (count >= old || count == 0) return;
    buffer_.SetBlockCount(count);
    int32_t dirty_block = buffer_.current_block();
    if (EmptyList* list = FreeList())
        list->Register(block + static_cast<int32_t>(count), static_cast<int32_t>(old - count));
    else
        free_lost_ = true;
    buffer_.set_current_block(dirty_block);
}

void HQarnData::FreeBlock(int32_t block) {
    int32_t word = buffer_.GetCountWord(block);
    uint32_t c = word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
    FreeBlocks(block, c);
}

int HQarnData::PutLongRecord(const uint8_t* key, size_t key_length, const uint8_t* body, uint32_t body_length,
                             int32_t block) {
    ClearHint();
    if (!key_length) key_length = KeyLen(key);
    uint32_t blocks = LongRecordBlocks(key_length, body_length, block_size_);
    if (!FlushFor(&buffer_, block)) return -1;
    uint8_t* img = buffer_.Alloc(block, static_cast<uint16_t>(kLongFormFlag | blocks));
    if (!img) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    ::PutLongRecord(img + 2, body[body_length], key, key_length, body, body_length);
    ++record_count_;
    return buffer_.MarkDirty(block);
}

int32_t HQarnData::ReplaceLongRecord(const uint8_t* key, size_t key_length, const uint8_t* body,
                                     uint32_t body_length, int32_t block) {
    if (ReadBlock(block) < 0) return -1;
    const uint32_t have = buffer_.BlockCount();
    const uint32_t need = LongRecordBlocks(key_length, body_length, block_size_);
    if (need > have) {
        block = GrowBlock(block, have, static_cast<uint16_t>(kLongFormFlag | need), false);
        if (block < 0) return -1;
    } else if (need < have) {
        FreeBlocks(block + static_cast<int32_t>(need), have - need);
    }
    if (PutLongRecord(key, key_length, body, body_length, block) < 0) return -1;
    --record_count_;
    return block;
}

int32_t HQarnData::NewDataBlock(uint16_t count_word) {
    ClearHint();
    uint32_t blocks = (count_word & 0x7FFF) ? (count_word & 0x7FFF) : 1;
    if (!buffer_.Flush()) return -1;
    int32_t block = AllocBlocks(blocks);
    if (block < 0) return -1;
    if (!buffer_.Alloc(block, count_word)) {
        set_error(kDicErrNoMemory);
        FreeBlocks(block, blocks);
        return -1;
    }
    if (WriteBlock(buffer_, block) < 0) {
        FreeBlocks(block, blocks);
        return -1;
    }
    buffer_.set_dirty(false);
    return block;
}

int HQarnData::SplitBlock(const uint8_t* key, const uint8_t* body, uint32_t body_length, QarnBlockPos* pos,
                          bool insert, const SplitRequest* request, QarnIndex* index, int entry) {
    ClearHint();
    if (ReadBlock(pos->block) < 0) return -1;
    TDataBuf* b = &buffer_;
    const int32_t block = pos->block;
    const uint32_t old_count = b->BlockCount();
    // The records after the pending change, with their full keys.
    if (!split_) split_ = std::make_unique<SplitScratch>();
    using Rec = SplitRecord;
    std::vector<Rec>& recs = split_->recs;
    std::vector<uint8_t>& keys = split_->keys;
    recs.clear();
    keys.clear();
    // The bodies are read from the buffer's image, which stays as it is
    // until both halves are built.
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint8_t full[kMaxKeyBytes + 1] = {0};
    size_t full_length = 0;
    uint32_t offset = 2;
    size_t new_key_length = KeyLen(key);
    auto add_new = [&]() {
        recs.push_back(Rec{static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(new_key_length),
                           body[body_length], body, body_length, true, 0});
        keys.insert(keys.end(), key, key + new_key_length + 1);
    };
    bool placed = false;
    for (;;) {
        Head h;
        int r = ReadHead(img, size, offset, full_length, &h);
        if (r < 0) {
            set_error(kDicErrDamaged);
            return -1;
        }
        if (request && insert && !placed && offset == static_cast<uint32_t>(pos->offset)) {
            add_new();
            placed = true;
        }
        if (r == 0) break;
        std::memcpy(full + h.prefix, img + offset + 4, h.suffix_length + 1);
        full_length = h.prefix + h.suffix_length;
        Rec rec{static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(full_length), h.attribute,
                img + offset + 5 + h.suffix_length, h.n - h.suffix_length - 1, false, offset};
        if (request && !insert && offset == static_cast<uint32_t>(pos->offset)) {
            rec.attribute = body[body_length];
            rec.body = body;
            rec.body_length = body_length;
            rec.is_new = true;
        }
        recs.push_back(rec);
        keys.insert(keys.end(), full, full + full_length + 1);
        offset += 4 + h.n;
    }
    // Offsets in the layout after the change.
    std::vector<DivList2>& plan = split_->plan;
    plan.resize(recs.size());
    uint32_t at = 2;
    for (size_t j = 0; j < recs.size(); ++j) {
        uint32_t prefix = j == 0 ? 0
                                 : static_cast<uint32_t>(std::min<size_t>(
                                       255, CommonPrefixLength(&keys[recs[j - 1].key_at], recs[j - 1].key_length,
                                                               &keys[recs[j].key_at], recs[j].key_length)));
        plan[j] = DivList2{recs[j].old_offset, at, prefix, recs[j].is_new};
        at += 4 + recs[j].key_length - prefix + 1 + recs[j].body_length;
    }
    size_t split = 0;
    if (request) {
        uint32_t best = 0;
        for (size_t j = 1; j < plan.size(); ++j) {
            uint32_t fill = (plan[j].new_offset + 2) % block_size_;
            if (fill >= best) {
                best = fill;
                split = j;
            }
        }
    } else {
        for (size_t j = 1; j < plan.size(); ++j)
            if (plan[j].old_offset == static_cast<uint32_t>(pos->offset)) split = j;
    }
    if (split == 0) {
        set_error(kDicErrDamaged);
        return -1;
    }
    BlockImageBuilder& first = split_->first;
    BlockImageBuilder& second = split_->second;
    first.Reset(block_size_);
    second.Reset(block_size_);
    // Where the change falls at or after the split point (an append, as an
    // import in key order makes them), the records of the first half stand
    // in the image as the half stores them: they are taken as they are,
    // once their keys are seen to ascend, and only the second half is
    // coded anew.
    size_t changed = recs.size();
    for (size_t j = 0; j < recs.size() && changed == recs.size(); ++j)
        if (recs[j].is_new) changed = j;
    size_t built_from = 0;
    if (split <= changed) {
        for (size_t j = 0; j < split; ++j) {
            const bool ascends = j == 0 || KeyCompare(&keys[recs[j - 1].key_at], &keys[recs[j].key_at]) < 0;
            if (recs[j].key_length == 0 || !ascends) {
                set_error(kDicErrDamaged);
                return -1;
            }
        }
        first.AddStored(img + 2, plan[split].new_offset - 2, &keys[recs[split - 1].key_at]);
        built_from = split;
    }
    for (size_t j = built_from; j < recs.size(); ++j) {
        BlockImageBuilder& into = j < split ? first : second;
        if (!into.Add(&keys[recs[j].key_at], recs[j].attribute, recs[j].body, recs[j].body_length)) {
            set_error(kDicErrDamaged);
            return -1;
        }
    }
    const std::vector<uint8_t>& first_image = first.FinishInPlace();
    const std::vector<uint8_t>& second_image = second.FinishInPlace();
    uint32_t f = ReadLE16(first_image.data());
    uint32_t s = ReadLE16(second_image.data());
    // The buffer keeps the half with the new record, where the next change
    // most likely falls. With the new record in the first half, the second
    // half goes straight to the file and the first becomes the block's
    // image; otherwise the first half goes to the file and the second stays
    // in the buffer to be written with the changes that follow (its run was
    // not written yet; the flush of the layers covers it).
    bool new_in_second = false;
    for (size_t j = split; j < recs.size(); ++j) new_in_second = new_in_second || recs[j].is_new;
    // A second half that stays in the buffer takes the blocks the first
    // half gives up, where they are enough or the block ends the file (it
    // then grows by the rest): an append's split leaves no hole behind the
    // first half, which a compaction would close by moving the blocks
    // after it (a copy of the second half, each split). Nothing of it
    // reaches the file before the first half's count word does, so a
    // failure leaves the block whole on the disk.
    const uint32_t freed = f < old_count ? old_count - f : 0;
    const bool in_tail = new_in_second && freed > 0 &&
                         (s <= freed || static_cast<uint32_t>(block) + old_count == data_blocks_);
    const uint32_t grown = in_tail && s > freed ? s - freed : 0;
    int32_t n;
    if (!in_tail) {
        n = AllocRun(s, true);
    } else if (grown > 0 && AppendBlocks(grown, false) != block + static_cast<int32_t>(old_count)) {
        n = -1;
    } else {
        n = block + static_cast<int32_t>(f);
    }
    if (n < 0) return -1;
    auto give_back = [&]() {
        if (in_tail && grown == 0) return;
        CoverDataArea();
        if (in_tail)
            FreeBlocks(block + static_cast<int32_t>(old_count), grown);
        else
            FreeBlocks(n, s);
    };
    if (!new_in_second && WriteAt(n, second_image.data(), static_cast<uint32_t>(second_image.size()), 0) < 0) {
        give_back();
        return -1;
    }
    if (index->Insert(entry + 1, static_cast<uint32_t>(n), &keys[recs[split].key_at]) < 0) {
        give_back();
        return -1;
    }
    // The first half replaces the block, which may have to grow or shrink.
    int32_t target = block;
    if (f > old_count) {
        target = GrowBlock(block, old_count, static_cast<uint16_t>(f), false);
        if (target < 0) {
            index->Delete(entry + 1);
            give_back();
            return -1;
        }
    }
    if (new_in_second) {
        if (WriteAt(target, first_image.data(), static_cast<uint32_t>(first_image.size()), 0) < 0) {
            index->Delete(entry + 1);
            give_back();
            return -1;
        }
        // The buffer's image of the block is out of date now.
        buffer_.set_dirty(false);
        buffer_.set_current_block(-1);
        if ((PutBlock(n, second_image.data(), s) < 0 || buffer_.MarkDirty(n) < 0) &&
            WriteAt(n, second_image.data(), static_cast<uint32_t>(second_image.size()), 0) < 0) {
            CoverDataArea();
            return -1;
        }
    } else if (PutBlock(target, first_image.data(), f) < 0 || buffer_.MarkDirty(target) < 0) {
        index->Delete(entry + 1);
        give_back();
        return -1;
    }
    const uint32_t kept = in_tail ? std::min(f + s, old_count) : f;
    if (kept < old_count) FreeBlocks(block + static_cast<int32_t>(kept), old_count - kept);
    if (target != block) index->SetBlock(entry, static_cast<uint32_t>(target));
    if (recs[0].is_new && insert) index->SetKey(entry, &keys[recs[0].key_at]);
    if (request && insert) ++record_count_;
    pos->block = target;
    return 0;
}

int HQarnData::PrevRecord(TDataBuf* b, int32_t* offset, uint8_t* key) {
    if (*offset <= 2) return 0;
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t at = 2;
    size_t length = 0;
    Head h;
    while (ReadHead(img, size, at, length, &h) == 1) {
        std::memcpy(key + h.prefix, img + at + 4, h.suffix_length + 1);
        length = h.prefix + h.suffix_length;
        if (at + 4 + h.n >= static_cast<uint32_t>(*offset)) {
            *offset = static_cast<int32_t>(at);
            return 1;
        }
        at += 4 + h.n;
    }
    return 0;
}

int32_t HQarnData::LastRecord(TDataBuf* b, uint8_t* key) {
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t at = 2;
    int32_t last = 0;
    size_t length = 0;
    Head h;
    key[0] = 0;
    while (ReadHead(img, size, at, length, &h) == 1) {
        std::memcpy(key + h.prefix, img + at + 4, h.suffix_length + 1);
        length = h.prefix + h.suffix_length;
        last = static_cast<int32_t>(at);
        at += 4 + h.n;
    }
    return last;
}

bool HQarnData::KeyAt(TDataBuf* b, uint8_t* key, int32_t offset) {
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    uint32_t at = 2;
    size_t length = 0;
    Head h;
    while (at <= static_cast<uint32_t>(offset) && ReadHead(img, size, at, length, &h) == 1) {
        std::memcpy(key + h.prefix, img + at + 4, h.suffix_length + 1);
        length = h.prefix + h.suffix_length;
        if (at == static_cast<uint32_t>(offset)) return true;
        at += 4 + h.n;
    }
    return false;
}

int32_t HQarnData::NextRecord(TDataBuf* b, int32_t offset, uint8_t* key) {
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    Head h;
    size_t length = KeyLen(key);
    if (ReadHead(img, size, static_cast<uint32_t>(offset), kMaxKeyBytes, &h) != 1) return -1;
    uint32_t at = static_cast<uint32_t>(offset) + 4 + h.n;
    int r = ReadHead(img, size, at, length, &h);
    if (r < 0) {
        set_error(kDicErrDamaged);
        return -1;
    }
    if (r == 0) return 0;
    std::memcpy(key + h.prefix, img + at + 4, h.suffix_length + 1);
    return static_cast<int32_t>(at);
}

bool HQarnData::IsEmptyBlock(TDataBuf* b) {
    const uint8_t* img = b->image();
    if (!img) return true;
    if (b->IsLongForm()) return b->ImageBytes() < 6 || ReadLE32(img + 2) == 0;
    return ReadLE16(img + 2) == 0;
}

int HQarnData::IsLongBlock(int32_t block) {
    int32_t word = buffer_.GetCountWord(block);
    if (word < 0) {
        set_error(kDicErrRead);
        return -1;
    }
    return (word & 0x8000) ? 1 : 0;
}
