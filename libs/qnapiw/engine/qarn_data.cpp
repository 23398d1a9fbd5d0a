/*
 * Holds one data block of an open dictionary in a buffer and tracks which units are free. After
 * Open, a caller picks a block with Load or NewBlock, edits image() and calls MarkChanged, which
 * writes at once or leaves the write to a later Flush in deferred mode. QarnData does its own file
 * access and keeps its own free list, while HQarnData overrides the same calls and hands them to
 * the shared block layer in blocks_. The free list is built on first need, and Close writes it
 * back after the changed block. Failures return -1 or null and leave their code in the error cell
 * shared with the engine.
 */
#include "engine/qarn_data.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "dictionary/file_buf.h"

namespace qnapiw {

// ------------------------------------------------------ generations 2, 3

QarnData::QarnData(int* error, FileBuf* file) : error_(error), file_(file) {}
QarnData::~QarnData() = default;

int QarnData::Open(const uint8_t* h, uint64_t data_start) {
    Layout l = LayoutOf(ReadLE16(h + kVersionField), ReadLE16(h + kUnitField));
    unit_ = l.unit;
    multi_ = l.multi_unit;
    data_start_ = data_start;
    words_ = ReadLE32(h + kWords);
    data_units_ = ReadLE16(h + kDataUnits16);
    // Read as signed, so the end mark 0xFFFF becomes -1 (no free unit) and a head of 5 stays 5.
    int16_t head = static_cast<int16_t>(ReadLE16(h + kFreeHead16));
    free_head_ = head < 0 ? -1 : head;
    try {
        img_.assign(unit_, 0);
    } catch (const std::bad_alloc&) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    // No block value is negative, so -1 makes the first Load read the file even for value 0.
    loaded_ = -1;
    return 0;
}

int QarnData::Close() {
    int rc = Flush();
    // The chain is written even when the flush failed; either failure makes the result -1.
    if (WriteFreeChain() < 0) rc = -1;
    return rc;
}

int32_t QarnData::ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) {
    // `block` is a unit number here, not an index value with span bits. With units of 1024 bytes,
    // block 3 and offset 2 lie at data_start_ + 3074, reckoned in 64 bits.
    int32_t got = file_->ReadAt(static_cast<int64_t>(data_start_ + uint64_t(block) * unit_ + offset), buffer, length);
    if (got < 0) set_error(kDicErrRead);
    return got;
}

int32_t QarnData::WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) {
    return file_->WriteAt(static_cast<int64_t>(data_start_ + uint64_t(block) * unit_ + offset), buffer, length);
}

// Refuses each call: this layer writes from its own vector through WriteLoaded, not from a
// TDataBufFile.
int QarnData::WriteBlock(TDataBufFile&, int32_t) { return -1; }

int QarnData::WriteLoaded() {
    if (loaded_ < 0) return 0;
    // UnitOf strips the span bits and the image covers the whole span, so value 0x2005 writes
    // three units from unit 5 on.
    if (WriteAt(static_cast<int32_t>(UnitOf(static_cast<uint32_t>(loaded_))), img_.data(), image_size(), 0) < 0) {
        if (error() != kDicErrWrite) set_error(kDicErrRead);
        return -1;
    }
    // Cleared after a successful write alone, so a later Flush tries again after a failure.
    changed_ = false;
    return 0;
}

int QarnData::Load(uint32_t value) {
    // loaded_ is 64 bits wide, so its empty mark -1 equals no 32-bit value.
    if (loaded_ == value) return 0;
    // A deferred change exists in img_ alone and must reach the file before the buffer is used
    // again. If that write fails, the old block stays loaded and marked.
    if (deferred_ && changed_ && WriteLoaded() < 0) return -1;
    uint32_t first = UnitOf(value), span = SpanOf(value);
    // The whole span must lie inside the data area: with 10 data units, value 0x2008 needs units 8
    // to 10, and 8 + 3 > 10 refuses it.
    if (uint64_t{first} + span > data_units_) {
        set_error(kDicErrDamaged);
        return -1;
    }
    // Forgotten before the read, so a failed or short read can't leave a half-filled image that
    // passes for a loaded block.
    loaded_ = -1;
    changed_ = false;
    img_.assign(size_t{span} * unit_, 0);
    int32_t got = ReadAt(static_cast<int32_t>(first), img_.data(), image_size(), 0);
    if (got < 0) return -1;
    if (static_cast<uint32_t>(got) != image_size()) {
        set_error(kDicErrDamaged);
        return -1;
    }
    loaded_ = value;
    return 0;
}

int QarnData::MarkChanged() {
    changed_ = true;
    return deferred_ ? 0 : WriteLoaded();
}

int QarnData::Flush() { return changed_ ? WriteLoaded() : 0; }

void QarnData::SetDeferred(bool deferred) {
    // A pending change goes out before the mode drops, because Load writes a changed block in
    // deferred mode alone.
    if (deferred_) Flush();
    deferred_ = deferred;
}

int QarnData::WalkFreeChain(int32_t head, bool wide, EmptyList* list) {
    int32_t unit = head;
    int32_t last = -1;
    while (unit >= 0 && !(!wide && unit == 0xFFFF)) {
        // The chain ascends inside the data area: anything else is damage
        // (a loop included), never a walk without end.
        if (unit <= last || static_cast<uint32_t>(unit) >= data_units()) {
            set_error(kDicErrDamaged);
            return -1;
        }
        // A free unit starts with a zero 16-bit word, followed by the number of the next free unit
        // in 16 bits, or 32 bits in the wide form.
        uint8_t link[6];
        int32_t got = ReadAt(unit, link, 6, 0);
        if (got < 0) return -1;
        // A short read or a unit whose first word isn't zero ends the walk without an error; units
        // registered so far stay in the list.
        if (got < 6 || ReadLE16(link) != 0) break;
        if (list) list->Register(unit, 1);
        last = unit;
        unit = wide ? static_cast<int32_t>(ReadLE32(link + 2)) : ReadLE16(link + 2);
        if (!wide && unit == 0xFFFF) break;
    }
    return 0;
}

EmptyList* QarnData::FreeList() {
    if (free_) return free_.get();
    // Built aside and kept in free_ once the whole chain has been walked, so a damaged chain never
    // leaves a partial list behind.
    auto list = std::make_unique<EmptyList>();
    if (free_head_ >= 0 && WalkFreeChain(free_head_, false, list.get()) < 0) return nullptr;
    list->Normalize();
    free_ = std::move(list);
    return free_.get();
}

int64_t QarnData::NewBlock(uint32_t span, bool) {
    if (span > 1 && !multi_) {
        set_error(kErrTooLong);
        return -1;
    }
    // The index word has four bits for span - 1, which makes 16 units the most it can name.
    if (span > 16) {
        set_error(kErrTooLong);
        return -1;
    }
    // The new block takes over img_, so a pending change of the old one must be written first.
    if (Flush() < 0) return -1;
    EmptyList* list = FreeList();
    if (!list) return -1;
    // Free units are used first; without a fitting run the block goes behind the last data unit.
    int32_t first = list->HasRuns() ? list->Allocate(static_cast<int32_t>(span)) : -1;
    bool appended = false;
    if (first < 0) {
        if (data_units_ + span > kMaxUnits23) {
            set_error(kDicErrLimit);
            return -1;
        }
        first = static_cast<int32_t>(data_units_);
        appended = true;
    }
    // Two units from unit 7 on give 7 | (1 << 12) = 0x1007.
    uint32_t value = static_cast<uint32_t>(first) | ((span - 1) << 12);
    img_.assign(size_t{span} * unit_, 0);
    loaded_ = value;
    if (appended) data_units_ += span;
    if (WriteLoaded() < 0) {
        // A failed write undoes the allocation: appended units leave the count again, reused ones
        // return to the free list.
        if (appended) data_units_ -= span;
        else list->Register(first, static_cast<int32_t>(span));
        loaded_ = -1;
        set_error(kDicErrWrite);
        return -1;
    }
    return value;
}

int QarnData::FreeLoaded() {
    if (loaded_ < 0) return 0;
    EmptyList* list = FreeList();
    if (!list) return -1;
    list->Register(static_cast<int32_t>(UnitOf(static_cast<uint32_t>(loaded_))),
                   static_cast<int32_t>(SpanOf(static_cast<uint32_t>(loaded_))));
    loaded_ = -1;
    // Any pending change is dropped, as writing it later would overwrite units that are free by
    // now.
    changed_ = false;
    return 0;
}

int QarnData::FreeValue(uint32_t value) {
    // The loaded block must go through FreeLoaded, or the buffer would go on holding units that
    // are free.
    if (loaded_ == value) return FreeLoaded();
    EmptyList* list = FreeList();
    if (!list) return -1;
    list->Register(static_cast<int32_t>(UnitOf(value)), static_cast<int32_t>(SpanOf(value)));
    return 0;
}

int QarnData::WriteFreeChain() {
    // Without a list in memory no unit was taken or freed here, so the chain in the file still
    // holds.
    if (!free_) return 0;
    int32_t first = -1;
    if (SaveFreeChain(*this, *free_, &first, error_) < 0) return -1;
    free_head_ = first;
    return 0;
}

int32_t QarnData::FreeHead() {
    if (!free_) return free_head_;
    free_->Normalize();
    return free_->FirstStart();
}

// ------------------------------------------------------------ generation 4

HQarnData::HQarnData(int* error, FileBuf* file) : QarnData(error, file), blocks_(error, file) {}
HQarnData::~HQarnData() = default;

int HQarnData::Open(const uint8_t* h, uint64_t data_start) {
    unit_ = ReadLE16(h + kUnitField);
    multi_ = true;
    data_start_ = data_start;
    words_ = ReadLE32(h + kWords);
    std::memset(layer_header_.bytes(), 0, DicHeader::kSize);
    std::memcpy(layer_header_.bytes(), h, kHeaderSize);
    // The shared layer reads a generation-5 header: these fields stand at
    // the same offsets in the working form; the rest is of no use to it.
    std::memset(layer_header_.bytes() + kKept200, 0, 8);
    if (blocks_.Open(&layer_header_) < 0) return -1;
    data_units_ = blocks_.data_blocks();
    free_head_ = blocks_.first_free();
    chain_checked_ = false;
    // Matches deferred_ = false below; SetDeferred keeps the two in step afterwards.
    blocks_.buffer()->SetCacheMode(0);
    deferred_ = false;
    read_buf_.reset();
    if (file_->read_only()) {
        read_buf_.reset(blocks_.NewBuffer());
        if (!read_buf_) {
            set_error(kDicErrNoMemory2);
            return -1;
        }
    }
    return 0;
}

int HQarnData::Close() {
    int rc = Flush();
    if (WriteFreeChain() < 0) rc = -1;
    // The reader's buffer came from blocks_, so it goes before that layer closes.
    read_buf_.reset();
    blocks_.Close();
    return rc;
}

EmptyList* HQarnData::Free() {
    if (!chain_checked_ && !blocks_.HasFreeList()) {
        // This walk registers nothing and just checks the links; the shared layer builds its own
        // list afterwards. Once that list is in memory, the chain in the file is no longer
        // consulted.
        if (WalkFreeChain(blocks_.first_free(), true, nullptr) < 0) return nullptr;
        chain_checked_ = true;
    }
    return blocks_.FreeList();
}

int HQarnData::Load(uint32_t value) {
    TDataBuf* b = cur();
    if (b->current_block() == static_cast<int32_t>(value) && b->image()) return 0;
    if (blocks_.ReadBlock(static_cast<int32_t>(value), read_buf_.get(), false) < 0) return -1;
    // An index entry never names a free unit.
    if (b->count_word() == 0) {
        b->Invalidate();
        set_error(kDicErrDamaged);
        return -1;
    }
    return 0;
}

uint32_t HQarnData::image_size() const {
    TDataBuf* b = cur();
    return b->image() ? b->ImageBytes() : 0;
}

int64_t HQarnData::loaded() const {
    TDataBuf* b = cur();
    return b->image() ? b->current_block() : -1;
}

bool HQarnData::huge() const { return cur()->IsLongForm(); }

uint32_t HQarnData::loaded_span() const { return cur()->BlockCount(); }

int HQarnData::MarkChanged() {
    // Changes use the shared layer's buffer, not cur(), which may be the reader's buffer of a
    // read-only file.
    TDataBuf* b = blocks_.buffer();
    if (b->MarkDirty(b->current_block()) < 0) {
        // A code already set below is kept, as it tells more than a general write error.
        if (error() == 0) set_error(kDicErrWrite);
        return -1;
    }
    return 0;
}

int HQarnData::Flush() {
    if (!blocks_.buffer()->Flush()) {
        if (error() == 0) set_error(kDicErrWrite);
        return -1;
    }
    return 0;
}

void HQarnData::SetDeferred(bool deferred) {
    deferred_ = deferred;
    blocks_.buffer()->SetCacheMode(deferred ? 1 : 0);
}

int64_t HQarnData::NewBlock(uint32_t span, bool huge) {
    // Bit 15 of the count word marks a huge-record block, leaving 15 bits for the span: a huge
    // block of 3 units gets 0x8003.
    if (span == 0 || span > 0x7FFF) {
        set_error(kErrTooLong);
        return -1;
    }
    if (!Free()) return -1;
    int32_t v = blocks_.NewDataBlock(static_cast<uint16_t>(span | (huge ? 0x8000 : 0)));
    return v < 0 ? -1 : v;
}

int HQarnData::FreeLoaded() {
    TDataBuf* b = blocks_.buffer();
    int32_t v = b->current_block();
    if (v < 0) return 0;
    if (!Free()) return -1;
    uint32_t span = b->BlockCount();
    // Unmarked before the units are freed, so that the buffer doesn't write the old contents over
    // them later.
    b->set_dirty(false);
    blocks_.FreeBlocks(v, span);
    return 0;
}

int HQarnData::FreeValue(uint32_t value) {
    if (loaded() == value) return FreeLoaded();
    if (!Free()) return -1;
    blocks_.FreeBlock(static_cast<int32_t>(value));
    return 0;
}

int HQarnData::WriteFreeChain() {
    if (!blocks_.HasFreeList()) return 0;
    return blocks_.DropFreeList();
}

int32_t HQarnData::FreeHead() {
    if (!blocks_.HasFreeList()) return blocks_.first_free();
    EmptyList* list = blocks_.FreeList();
    list->Normalize();
    return list->FirstStart();
}

uint32_t HQarnData::SpanOf(uint32_t value) const {
    int32_t w = const_cast<::HQarnData&>(blocks_).buffer()->GetCountWord(static_cast<int32_t>(value));
    // Drops the huge mark (0x8003 gives 3) and falls back to one unit when the word can't be read
    // or holds no span.
    return w > 0 && (w & 0x7FFF) ? static_cast<uint32_t>(w & 0x7FFF) : 1;
}

// The block may end up at another unit, so the caller must store the returned value in the index
// entry, as Overflow does.
int64_t HQarnData::Grow(uint32_t span) {
    TDataBuf* b = blocks_.buffer();
    if (span > 0x7FFF) {
        set_error(kDicErrLimit);
        return -1;
    }
    if (!Free()) return -1;
    int32_t v = blocks_.GrowBlock(b->current_block(), b->BlockCount(),
                                  static_cast<uint16_t>(span | (b->count_word() & 0x8000)), true);
    if (v < 0) return -1;
    return v;
}

void HQarnData::GiveBackTail(uint32_t span) {
    TDataBuf* b = blocks_.buffer();
    if (span >= b->BlockCount() || !Free()) return;
    blocks_.ShrinkBlock(b->current_block(), span);
    // The shorter span goes into the image with the huge mark kept; callers follow up with
    // MarkChanged.
    WriteLE16(b->image(), span | (b->count_word() & 0x8000));
}

}  // namespace qnapiw
