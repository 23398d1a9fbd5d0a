#include "dictionary/qarn_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"

namespace {

constexpr int kArrayStep = 256;
constexpr uint32_t kMaxHeaderEntries = 0x7FFF00;
// Block numbers the owner map covers: the data area never holds more blocks
// (0x200000); a larger number only comes from a damaged index and is left to
// the scan.
constexpr uint32_t kMaxOwnedBlock = 0x400000;

uint32_t BlockOf(const uint8_t* entry) {
    uint32_t block;
    std::memcpy(&block, entry, 4);
    return block;
}

uint8_t* NewEntry(uint32_t block, const uint8_t* key, size_t key_length) {
    auto* e = new (std::nothrow) uint8_t[key_length + 8];
    if (!e) return nullptr;
    std::memcpy(e, &block, 4);
    std::memcpy(e + 4, key, key_length);
    e[4 + key_length] = 0;
    return e;
}

}  // namespace

SimpleAllocator::SimpleAllocator(size_t size) : block_(new (std::nothrow) uint8_t[size ? size : 1]), size_(size) {}

uint8_t* SimpleAllocator::Alloc(size_t n) {
    if (!block_ || n > size_ - next_) return nullptr;
    uint8_t* p = block_ + next_;
    next_ += n;
    handed_out_ += n;
    return p;
}

QarnIndex::~QarnIndex() { FreeEntries(); }

void QarnIndex::FreeEntries() {
    if (entries_) {
        for (int i = 0; i < count_; ++i)
            if (!arena_ || !arena_->Owns(entries_[i])) delete[] entries_[i];
        std::free(entries_);
    }
    entries_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    arena_.reset();
    owner_.clear();
    owner_.shrink_to_fit();
    base_ = 0;
    shared_owners_ = 0;
}

void QarnIndex::Link(uint8_t* entry) {
    uint32_t slot = BlockOf(entry);
    if (slot >= kMaxOwnedBlock) {
        ++shared_owners_;
        return;
    }
    if (slot >= owner_.size()) owner_.resize(std::max<size_t>(slot + 1, owner_.size() * 3 / 2), nullptr);
    if (owner_[slot])
        ++shared_owners_;
    else
        owner_[slot] = entry;
}

void QarnIndex::Unlink(const uint8_t* entry) {
    uint32_t slot = BlockOf(entry);
    if (slot < owner_.size() && owner_[slot] == entry)
        owner_[slot] = nullptr;
    else
        --shared_owners_;
}

void QarnIndex::RebuildOwners() {
    std::fill(owner_.begin(), owner_.end(), nullptr);
    shared_owners_ = 0;
    for (int i = 0; i < count_; ++i) Link(entries_[i]);
}

int QarnIndex::PositionOf(const uint8_t* entry) const {
    // Keys ascend, so the entry's own key finds it; equal keys (a damaged
    // index) are searched around, any other disorder by a scan.
    int at = Find(entry + 4);
    if (entries_[at] == entry) return at;
    for (int i = at - 1; i >= 0 && KeyCompare(Key(i), entry + 4) == 0; --i)
        if (entries_[i] == entry) return i;
    for (int i = at + 1; i < count_ && KeyCompare(Key(i), entry + 4) == 0; ++i)
        if (entries_[i] == entry) return i;
    for (int i = 0; i < count_; ++i)
        if (entries_[i] == entry) return i;
    return -1;
}

bool QarnIndex::GrowArray(int new_capacity) {
    // The array moves by 256 entries at a time; realloc lets the C library
    // move a large array's pages instead of copying every pointer again at
    // each step, which made a bulk import's index growth quadratic.
    auto* grown = static_cast<uint8_t**>(std::realloc(entries_, sizeof(uint8_t*) * static_cast<size_t>(new_capacity)));
    if (!grown) return false;
    entries_ = grown;
    capacity_ = new_capacity;
    return true;
}

int QarnIndex::Open(DicHeader* header) {
    FreeEntries();
    header_ = header;
    area_size_ = uint32_t{header->IndexBlocks()} * header->BlockSize();
    area_offset_ = header->IndexAreaOffset();
    uint32_t wanted = header->IndexEntries();
    if (wanted == 0 || wanted > kMaxHeaderEntries) wanted = kArrayStep;
    // Every entry takes at least 4 bytes of the area, so a header that
    // claims more entries than the area can hold does not size the array.
    uint32_t room = area_size_ / 4 + 1;
    if (wanted > room) wanted = std::max<uint32_t>(room, kArrayStep);
    used_bytes_ = 0;
    count_ = 0;
    if (!GrowArray(static_cast<int>(wanted))) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    if (Load() < 0) {
        if (error() != kDicErrDamaged && error() != kDicErrType) set_error(kDicErrNoMemory2);
        FreeEntries();
        return -1;
    }
    dirty_ = false;
    return 0;
}

int QarnIndex::ReadImage(bool compressed, std::vector<uint8_t>* image) {
    image->clear();
    if (area_size_ == 0 || !file_) return 0;
    uint64_t readable = area_size_;
    int64_t size = file_->Size();
    if (size >= 0) {
        uint64_t available = static_cast<uint64_t>(size) > area_offset_ ? static_cast<uint64_t>(size) - area_offset_ : 0;
        readable = std::min<uint64_t>(readable, available);
    }
    if (file_->Seek(static_cast<int64_t>(area_offset_)) != 0) return -1;
    image->resize(static_cast<size_t>(readable));
    int32_t got = readable ? file_->Read(image->data(), static_cast<uint32_t>(readable)) : 0;
    if (got < 0) return -1;
    image->resize(static_cast<size_t>(got));
    if (compressed && image->size() > 0) {
        if (!decompressor_) {
            set_error(kDicErrType);
            return -1;
        }
        const uint32_t block_size = header_ && header_->BlockSize() ? header_->BlockSize() : 1024;
        const uint32_t length = TDicDec::ExpandedLength(image->data(), image->size(), TDicDec::IndexLimit(block_size));
        if (length == 0) {
            set_error(kDicErrDamaged);
            return -1;
        }
        std::vector<uint8_t> expanded;
        try {
            expanded.resize(length);
        } catch (const std::bad_alloc&) {
            set_error(kDicErrNoMemory2);
            return -1;
        }
        if (decompressor_->Expand(image->data(), image->size(), expanded.data(), expanded.size()) != length) {
            set_error(kDicErrDamaged);
            return -1;
        }
        image->swap(expanded);
    }
    return 0;
}

int QarnIndex::ParseEntries(const std::vector<uint8_t>& image, int number_bytes) {
    count_ = 0;
    used_bytes_ = 0;
    base_ = 0;
    RebuildOwners();
    // The 16-bit form needs 2 more bytes an entry to widen the numbers.
    // Every entry takes at least 4 bytes of the image, which bounds how far
    // the array may grow past a header count that is too small.
    size_t most_entries = std::max(static_cast<size_t>(capacity_), image.size() / 4 + 1);
    size_t arena_size = image.size() + (number_bytes == 2 ? 2 * most_entries : 0);
    arena_ = std::make_unique<SimpleAllocator>(arena_size);
    if (!arena_->ok()) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    const uint8_t* p = image.data();
    const uint8_t* end = p + image.size();
    // Blocks the data area holds: the header's count, or what the file
    // really holds behind the index when that is more (a header not yet
    // rewritten after the last change).
    uint64_t data_blocks = header_ ? header_->DataBlocks() : 0;
    if (header_ && file_ && header_->BlockSize()) {
        int64_t size = file_->Size();
        uint64_t start = header_->DataAreaOffset();
        if (size > 0 && static_cast<uint64_t>(size) > start)
            data_blocks = std::max<uint64_t>(data_blocks, (static_cast<uint64_t>(size) - start + header_->BlockSize() - 1) /
                                                              header_->BlockSize());
    }
    while (end - p > number_bytes) {
        uint32_t block = number_bytes == 2 ? ReadLE16(p) : ReadLE32(p);
        const uint8_t* key = p + number_bytes;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(key, 0, static_cast<size_t>(end - key)));
        if (!nul) break;  // the area ends inside this entry
        size_t key_length = static_cast<size_t>(nul - key);
        if (key_length == 0) break;
        if (key_length > kMaxKeyBytes || (block >= data_blocks && !accept_outside_)) {
            set_error(kDicErrDamaged);
            return -1;
        }
        // A header that counts fewer entries than the area holds must not
        // lose the later blocks (the next index write would drop them).
        if (count_ == capacity_ && !GrowArray(capacity_ + kArrayStep)) {
            set_error(kDicErrNoMemory2);
            return -1;
        }
        uint8_t* e = arena_->Alloc(key_length + 5);
        if (!e) {
            set_error(kDicErrNoMemory2);
            return -1;
        }
        std::memcpy(e, &block, 4);
        std::memcpy(e + 4, key, key_length + 1);
        entries_[count_++] = e;
        Link(e);
        used_bytes_ += static_cast<int64_t>(key_length) + 5;
        p = nul + 1;
    }
    return count_;
}

int QarnIndex::Load() {
    std::vector<uint8_t> image;
    if (ReadImage(header_ && header_->IsIndexCompressed(), &image) < 0) return -1;
    if (image.size() <= 2) {
        count_ = 0;
        used_bytes_ = 0;
        base_ = 0;
        RebuildOwners();
        return 0;
    }
    return ParseEntries(image, 2);
}

int HQarnIndex::Load() {
    if (!header_ || !header_->WideIndex()) return QarnIndex::Load();
    std::vector<uint8_t> image;
    bool compressed = header_->IsIndexCompressed() && (header_->TypeFlags() & DicHeader::kTypeDistribution);
    if (ReadImage(compressed, &image) < 0) return -1;
    if (image.size() <= 4) {
        count_ = 0;
        used_bytes_ = 0;
        base_ = 0;
        RebuildOwners();
        return 0;
    }
    return ParseEntries(image, 4);
}

void QarnIndex::Close() {
    if (file_ && file_->IsOpen()) WriteIfDirty();
    FreeEntries();
}

bool QarnIndex::WriteIfDirty() {
    if (!dirty_) return false;
    Write();
    return true;
}

int QarnIndex::WriteForm(int number_bytes) {
    std::vector<uint8_t> image;
    image.reserve(static_cast<size_t>(std::max<int64_t>(used_bytes_, 0)) + 4);
    for (int i = 0; i < count_; ++i) {
        uint32_t block = Block(i);
        uint8_t number[4];
        WriteLE32(number, block);
        image.insert(image.end(), number, number + number_bytes);
        const uint8_t* key = Key(i);
        image.insert(image.end(), key, key + KeyLen(key) + 1);
    }
    if (image.size() > area_size_) {
        // Never spill into the data area behind the index.
        set_error(kDicErrLimit);
        return -1;
    }
    size_t terminator = std::min<size_t>(4, area_size_ - image.size());
    image.insert(image.end(), terminator, 0);
    if (!file_ || file_->Seek(static_cast<int64_t>(area_offset_)) != 0) return -1;
    if (!image.empty() && file_->Write(image.data(), static_cast<uint32_t>(image.size())) < 0) return -1;
    // The area is plain now: the header that follows must not say otherwise.
    if (header_) header_->ClearIndexCompression();
    dirty_ = false;
    return 0;
}

int QarnIndex::Write() { return WriteForm(2); }

int HQarnIndex::Write() { return WriteForm(NeedsWideNumbers() ? 4 : 2); }

bool HQarnIndex::NeedsWideNumbers() const {
    for (int i = 0; i < count_; ++i)
        if (Block(i) > 0xFFFF) return true;
    return false;
}

uint32_t QarnIndex::Block(int entry) const { return BlockOf(entries_[entry]) - base_; }

void QarnIndex::SetBlock(int entry, uint32_t block) {
    Unlink(entries_[entry]);
    uint32_t stored = block + base_;
    std::memcpy(entries_[entry], &stored, 4);
    Link(entries_[entry]);
    dirty_ = true;
}

void QarnIndex::ShiftBlocks(uint32_t blocks) {
    // Every number goes down by `blocks`: the base takes the change, the
    // stored numbers and the owner map stay. Only a move the other way past
    // the base rewrites the numbers.
    uint32_t up = static_cast<uint32_t>(-static_cast<int64_t>(static_cast<int32_t>(blocks)));
    if (static_cast<int32_t>(blocks) >= 0 || base_ >= up) {
        base_ += blocks;
    } else {
        for (int i = 0; i < count_; ++i) {
            uint32_t block = Block(i) + up;
            std::memcpy(entries_[i], &block, 4);
        }
        base_ = 0;
        RebuildOwners();
    }
    dirty_ = true;
}

int QarnIndex::Find(const uint8_t* key) const {
    // Lookups of an ordered run of keys (an import, a walk) land on the
    // entry of the last lookup or the next one; two comparisons confirm it.
    int hint = last_found_.load(std::memory_order_relaxed);
    for (int at = hint; at >= 0 && at <= hint + 1 && at < count_; ++at) {
        if (KeyCompare(Key(at), key) > 0) break;
        if (at + 1 == count_ || KeyCompare(key, Key(at + 1)) < 0) {
            if (at != hint) last_found_.store(at, std::memory_order_relaxed);
            return at;
        }
    }
    int found = FindSearch(key);
    last_found_.store(found, std::memory_order_relaxed);
    return found;
}

int QarnIndex::FindSearch(const uint8_t* key) const {
    int lo = 0, hi = count_;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = KeyCompare(key, Key(mid));
        if (c == 0) return mid;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo == 0 ? 0 : lo - 1;
}

int QarnIndex::Insert(int entry, uint32_t block, const uint8_t* key) {
    size_t length = KeyLen(key);
    if (entry < 0 || entry > count_) return -1;
    if (used_bytes_ + static_cast<int64_t>(length) + 8 >= area_size_) {
        set_error(kDicErrLimit);
        return -1;
    }
    if (count_ == capacity_ && !GrowArray(capacity_ + kArrayStep)) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    uint8_t* e = NewEntry(block + base_, key, length);
    if (!e) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    used_bytes_ += static_cast<int64_t>(length) + 8;
    std::memmove(entries_ + entry + 1, entries_ + entry, sizeof(uint8_t*) * static_cast<size_t>(count_ - entry));
    entries_[entry] = e;
    ++count_;
    Link(e);
    dirty_ = true;
    return 0;
}

int QarnIndex::SetKey(int entry, const uint8_t* key) {
    if (entry < 0 || entry >= count_) return -1;
    size_t old_length = KeyLen(Key(entry));
    size_t length = KeyLen(key);
    if (used_bytes_ + static_cast<int64_t>(length) - static_cast<int64_t>(old_length) >= area_size_) {
        set_error(kDicErrLimit);
        return -1;
    }
    uint8_t* e = NewEntry(BlockOf(entries_[entry]), key, length);
    if (!e) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    Unlink(entries_[entry]);
    if (!arena_ || !arena_->Owns(entries_[entry])) delete[] entries_[entry];
    entries_[entry] = e;
    Link(e);
    used_bytes_ = std::max<int64_t>(0, used_bytes_ - static_cast<int64_t>(old_length) - 8) + static_cast<int64_t>(length) + 8;
    dirty_ = true;
    return 0;
}

int QarnIndex::Delete(int entry) {
    if (entry < 0 || entry >= count_) return -1;
    used_bytes_ = std::max<int64_t>(0, used_bytes_ - static_cast<int64_t>(KeyLen(Key(entry))) - 8);
    Unlink(entries_[entry]);
    if (!arena_ || !arena_->Owns(entries_[entry])) delete[] entries_[entry];
    std::memmove(entries_ + entry, entries_ + entry + 1, sizeof(uint8_t*) * static_cast<size_t>(count_ - entry - 1));
    --count_;
    if (count_ < capacity_ - kArrayStep && capacity_ > kArrayStep) GrowArray(capacity_ - kArrayStep);
    dirty_ = true;
    return 0;
}

uint32_t QarnIndex::FreeBytes() const {
    int64_t free = static_cast<int64_t>(area_size_) - used_bytes_ - 8;
    return free > 0 ? static_cast<uint32_t>(free) : 0;
}

int QarnIndex::FindBlock(uint32_t block) const {
    if (shared_owners_ == 0) {
        uint32_t slot = block + base_;
        if (slot >= owner_.size() || !owner_[slot]) return -1;
        return PositionOf(owner_[slot]);
    }
    for (int i = 0; i < count_; ++i)
        if (Block(i) == block) return i;
    return -1;
}

bool QarnIndex::CanGrow(uint32_t blocks) const {
    uint32_t bs = header_ && header_->BlockSize() ? header_->BlockSize() : 1024;
    return uint64_t{area_size_ / bs} + blocks < 65536;
}

void QarnIndex::Resize(int32_t blocks) {
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_size_ = static_cast<uint32_t>(static_cast<int64_t>(area_size_) + int64_t{blocks} * bs);
    ShiftBlocks(static_cast<uint32_t>(blocks));
}

void QarnIndex::MoveForward(uint32_t blocks) {
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_offset_ += uint64_t{blocks} * bs;
    ShiftBlocks(blocks);
}

void QarnIndex::MoveBack(uint32_t blocks) {
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_offset_ -= uint64_t{blocks} * bs;
    area_size_ += blocks * bs;
    dirty_ = true;
}
