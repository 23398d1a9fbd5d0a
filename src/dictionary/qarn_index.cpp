/*
 * Loads the index area of a dictionary file into paged entries, answers lookups on them and writes
 * them back with 2-byte or 4-byte block numbers. Open takes the geometry from the header and calls
 * the virtual Load, which passes the area through ParseSome into pages_; Write goes the other way
 * through WriteForm. A stored number is the real block number plus base_, so a shift of the data
 * area can move base_ instead of the entries. Edits detach the pages from the file area, mark the
 * index dirty and take a new version. Close writes pending changes, while the destructor only
 * frees.
 */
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

// The area is read and written this many bytes at a time.
constexpr size_t kPieceBytes = size_t{256} << 10;

// Copies the number out because entries need not be aligned. The result still includes base_,
// which callers subtract.
uint32_t BlockOf(const uint8_t* entry) {
    uint32_t block;
    std::memcpy(&block, entry, 4);
    return block;
}

// Page source callback: `context` is the FileBuf given to SetSource, and a short read counts as a
// failure.
bool ReadFromFile(void* context, int64_t offset, uint32_t length, uint8_t* out) {
    return static_cast<FileBuf*>(context)->ReadAt(offset, out, length) == static_cast<int32_t>(length);
}

}  // namespace

QarnIndex::~QarnIndex() { FreeEntries(); }

namespace {
std::atomic<uint64_t> g_index_versions{0};
}  // namespace

// The counter is shared by the whole process, so a memo taken from one index cannot match another.
// The first version handed out is 1.
void QarnIndex::NewVersion() {
    version_.store(g_index_versions.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void QarnIndex::FreeEntries() {
    NewVersion();
    pages_.Clear();
    base_ = 0;
}

int QarnIndex::Open(DicHeader* header) {
    FreeEntries();
    header_ = header;
    area_size_ = uint32_t{header->IndexBlocks()} * header->BlockSize();
    area_offset_ = header->IndexAreaOffset();
    used_bytes_ = 0;
    if (Load() < 0) {
        // Only the damage and type errors reach the caller as they are; any other load failure is
        // reported as kDicErrNoMemory2.
        if (error() != kDicErrDamaged && error() != kDicErrType) set_error(kDicErrNoMemory2);
        FreeEntries();
        return -1;
    }
    dirty_ = false;
    return 0;
}

bool QarnIndex::ParseSome(const std::vector<uint8_t>& image, size_t* at, int number_bytes, uint64_t data_blocks,
                          int64_t image_offset, bool* cut) {
    const uint8_t* p = image.data() + *at;
    const uint8_t* end = image.data() + image.size();
    *cut = false;
    // An entry is a little-endian number, the key and a NUL: with 2-byte numbers, 05 00 'a' 'b' 00
    // is block 5 with key "ab". At least one byte must follow the number before the key can be
    // examined.
    while (end - p > number_bytes) {
        uint32_t block = number_bytes == 2 ? ReadLE16(p) : ReadLE32(p);
        const uint8_t* key = p + number_bytes;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(key, 0, static_cast<size_t>(end - key)));
        if (!nul) {
            *cut = true;
            break;
        }
        size_t key_length = static_cast<size_t>(nul - key);
        // An empty key ends the index: the rest of the image is skipped, and `*cut` stays false so
        // that LoadEntries stops reading.
        if (key_length == 0) {
            *at = image.size();
            return true;
        }
        if (key_length > kMaxKeyBytes || (block >= data_blocks && !accept_outside_)) {
            set_error(kDicErrDamaged);
            return false;
        }
        // The file offset of the entry goes along so that its page can later be read from the area
        // again.
        if (!pages_.Append(block, key, key_length, image_offset + (p - image.data()))) {
            set_error(kDicErrNoMemory2);
            return false;
        }
        // Counts the 4-byte form whatever was read: number, key and NUL, so "ab" takes 7.
        used_bytes_ += static_cast<int64_t>(key_length) + 5;
        p = nul + 1;
    }
    // An image used up exactly also counts as cut, because the next piece may hold more entries.
    if (end - p <= number_bytes) *cut = true;
    *at = static_cast<size_t>(p - image.data());
    return true;
}

int QarnIndex::LoadEntries(bool compressed, int number_bytes) {
    NewVersion();
    used_bytes_ = 0;
    base_ = 0;
    pages_.Clear();
    if (area_size_ == 0 || !file_) return 0;
    uint64_t readable = area_size_;
    int64_t size = file_->Size();
    // A negative size leaves the header's area size as the only bound.
    if (size >= 0) {
        uint64_t available = static_cast<uint64_t>(size) > area_offset_ ? static_cast<uint64_t>(size) - area_offset_ : 0;
        readable = std::min<uint64_t>(readable, available);
    }
    if (file_->Seek(static_cast<int64_t>(area_offset_)) != 0) return -1;
    // Blocks the data area holds: the header's count, or what the file
    // really holds behind the index when that is more (a header not yet
    // rewritten after the last change).
    uint64_t data_blocks = header_ ? header_->DataBlocks() : 0;
    if (header_ && file_ && header_->BlockSize()) {
        uint64_t start = header_->DataAreaOffset();
        if (size > 0 && static_cast<uint64_t>(size) > start)
            data_blocks = std::max<uint64_t>(data_blocks, (static_cast<uint64_t>(size) - start + header_->BlockSize() - 1) /
                                                              header_->BlockSize());
    }
    std::vector<uint8_t> image;
    size_t at = 0;
    bool cut = false;
    if (compressed) {
        image.resize(static_cast<size_t>(readable));
        int32_t got = readable ? file_->Read(image.data(), static_cast<uint32_t>(readable)) : 0;
        if (got < 0) return -1;
        image.resize(static_cast<size_t>(got));
        if (image.empty()) return 0;
        if (!decompressor_) {
            set_error(kDicErrType);
            return -1;
        }
        const uint32_t block_size = header_ && header_->BlockSize() ? header_->BlockSize() : 1024;
        // The expanded length is bounded by a limit derived from the block size before memory is
        // taken for it; zero is treated as damage.
        const uint32_t length = TDicDec::ExpandedLength(image.data(), image.size(), TDicDec::IndexLimit(block_size));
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
        if (decompressor_->Expand(image.data(), image.size(), expanded.data(), expanded.size()) != length) {
            set_error(kDicErrDamaged);
            return -1;
        }
        // Expanded entries have no plain copy in the file, so no page source is set and the image
        // offset is 0.
        return ParseSome(expanded, &at, number_bytes, data_blocks, 0, &cut) ? pages_.Count() : -1;
    }
    // A piece at a time: what the last piece left of an entry is kept for
    // the next one.
    // Pages still as loaded are read from the area again when they are
    // needed, instead of being kept in the spill file.
    pages_.SetSource(&ReadFromFile, file_, number_bytes);
    uint64_t left = readable;
    int64_t image_offset = static_cast<int64_t>(area_offset_);
    while (left > 0) {
        // Drops the parsed bytes and moves image_offset by the same amount, so it remains the file
        // offset of image[0]. If 262140 of 262144 bytes were parsed, 4 stay in front of the next
        // piece.
        image.erase(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(at));
        image_offset += static_cast<int64_t>(at);
        at = 0;
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, kPieceBytes));
        size_t old = image.size();
        image.resize(old + want);
        int32_t got = file_->Read(image.data() + old, static_cast<uint32_t>(want));
        if (got < 0) return -1;
        image.resize(old + static_cast<size_t>(got));
        // A short read means the file ended, so no further piece is asked for.
        left = static_cast<size_t>(got) < want ? 0 : left - want;
        if (!ParseSome(image, &at, number_bytes, data_blocks, image_offset, &cut)) return -1;
        if (!cut) break;  // the empty key that ends the entries
    }
    if (pages_.failed()) {
        set_error(kDicErrRead);
        return -1;
    }
    return pages_.Count();
}

int QarnIndex::Load() { return LoadEntries(header_ && header_->IsIndexCompressed(), 2); }

int HQarnIndex::Load() {
    if (!header_ || !header_->WideIndex()) return QarnIndex::Load();
    // In a wide index the compression mark counts only together with the distribution flag;
    // otherwise the area is read as plain.
    bool compressed = header_->IsIndexCompressed() && (header_->TypeFlags() & DicHeader::kTypeDistribution);
    return LoadEntries(compressed, 4);
}

void QarnIndex::Close() {
    if (file_ && file_->IsOpen()) WriteIfDirty();
    FreeEntries();
}

// True means that a write was tried, not that it succeeded; after a failed one the index is still
// dirty.
bool QarnIndex::WriteIfDirty() {
    if (!dirty_) return false;
    Write();
    return true;
}

bool QarnIndex::Detach() {
    if (pages_.Detach()) return true;
    set_error(kDicErrRead);
    return false;
}

int QarnIndex::WriteForm(int number_bytes) {
    // The area is written over: pages must no longer be read from it.
    if (!Detach()) return -1;
    // The first pass adds up the exact size, so an index that does not fit is refused before a
    // byte of the area is overwritten. Key "abc" takes 6 bytes in the 2-byte form.
    uint64_t total = 0;
    pages_.ForEach([&](const uint8_t* entry) {
        total += static_cast<uint64_t>(number_bytes) + KeyLen(entry + 4) + 1;
        return true;
    });
    if (pages_.failed()) {
        // A page of the index could not be read back: the area keeps what
        // it holds rather than an index with entries lost.
        set_error(kDicErrRead);
        return -1;
    }
    if (total > area_size_) {
        // Never spill into the data area behind the index.
        set_error(kDicErrLimit);
        return -1;
    }
    // Up to four zero bytes follow the entries, fewer when less room is left: 2 if the entries
    // take 1022 of 1024 bytes, none if they fill the area.
    size_t terminator = static_cast<size_t>(std::min<uint64_t>(4, area_size_ - total));
    if (!file_ || file_->Seek(static_cast<int64_t>(area_offset_)) != 0) return -1;
    std::vector<uint8_t> piece;
    piece.reserve(kPieceBytes + kMaxKeyBytes + 8);
    bool ok = true;
    // Once a write has failed, `ok` stays false, which also stops the ForEach below and makes the
    // final put() fail.
    auto put = [&]() {
        if (ok && !piece.empty() && file_->Write(piece.data(), static_cast<uint32_t>(piece.size())) < 0) ok = false;
        piece.clear();
        return ok;
    };
    pages_.ForEach([&](const uint8_t* entry) {
        uint8_t number[4];
        // Little-endian order puts the low bytes first, so the first two are the whole number up
        // to 0xFFFF. HQarnIndex::Write checks for larger ones beforehand.
        WriteLE32(number, BlockOf(entry) - base_);
        piece.insert(piece.end(), number, number + number_bytes);
        const uint8_t* key = entry + 4;
        piece.insert(piece.end(), key, key + KeyLen(key) + 1);
        return piece.size() < kPieceBytes || put();
    });
    piece.insert(piece.end(), terminator, 0);
    if (!put() || pages_.failed()) {
        if (pages_.failed()) set_error(kDicErrRead);
        return -1;
    }
    // The area is plain now: the header that follows must not say otherwise.
    if (header_) header_->ClearIndexCompression();
    dirty_ = false;
    return 0;
}

int QarnIndex::Write() { return WriteForm(2); }

int HQarnIndex::Write() { return WriteForm(NeedsWideNumbers() ? 4 : 2); }

bool HQarnIndex::NeedsWideNumbers() const {
    bool wide = false;
    pages_.ForEach([&](const uint8_t* entry) {
        wide = BlockOf(entry) - base_ > 0xFFFF;
        return !wide;
    });
    return wide;
}

uint32_t QarnIndex::Block(int entry) const { return pages_.StoredAt(entry) - base_; }

const uint8_t* QarnIndex::Key(int entry) const {
    // Two keys of one thread are often compared; a page another thread
    // brings in may send the entry's page to the spill file meanwhile.
    thread_local uint8_t copies[kKeyCopies][kMaxKeyBytes + 8];
    thread_local unsigned next = 0;
    // The four buffers are used in turn. Each holds the 4-byte number, the key and its NUL, and
    // the caller gets the address past the number.
    uint8_t* copy = copies[next++ % kKeyCopies];
    pages_.CopyAt(entry, copy);
    return copy + 4;
}

void QarnIndex::SetBlock(int entry, uint32_t block) {
    NewVersion();
    Detach();
    pages_.SetStored(entry, block + base_);
    dirty_ = true;
}

// `blocks` is a signed count in unsigned form. With base_ 5 and a stored 20 (block 15), a shift of
// 3 makes base_ 8 and the block 12. A shift of -7 exceeds the base, so 2 is added to the stored
// numbers and base_ becomes 0: 22, which is 15 + 7.
void QarnIndex::ShiftBlocks(uint32_t blocks) {
    NewVersion();
    Detach();
    // Every number goes down by `blocks`: the base takes the change, the
    // stored numbers and the owner map stay. Only a move the other way past
    // the base rewrites the numbers.
    uint32_t up = static_cast<uint32_t>(-static_cast<int64_t>(static_cast<int32_t>(blocks)));
    if (static_cast<int32_t>(blocks) >= 0 || base_ >= up) {
        base_ += blocks;
    } else {
        pages_.AddToAll(up - base_);
        base_ = 0;
    }
    dirty_ = true;
}

int QarnIndex::Find(const uint8_t* key) const {
    // Lookups of an ordered run of keys (an import, a walk) land on the
    // entry of the last lookup or the next one; two comparisons confirm it.
    int hint = last_found_.load(std::memory_order_relaxed);
    const int count = Count();
    // The answer is the last entry whose key is not greater than `key`. With keys b, f, m and hint
    // 0, looking up g passes b and returns 1, since m is greater. A stale hint does no harm: it is
    // checked against the count and the current keys, and -1 skips the loop.
    for (int at = hint; at >= 0 && at <= hint + 1 && at < count; ++at) {
        if (pages_.CompareAt(at, key) > 0) break;
        if (at + 1 == count || pages_.CompareAt(at + 1, key) > 0) {
            if (at != hint) last_found_.store(at, std::memory_order_relaxed);
            return at;
        }
    }
    int found = pages_.Search(key);
    last_found_.store(found, std::memory_order_relaxed);
    return found;
}

// `entry` may equal Count() to append. The caller must pass the position that keeps the keys
// ascending; the order is not checked here.
int QarnIndex::Insert(int entry, uint32_t block, const uint8_t* key) {
    NewVersion();
    size_t length = KeyLen(key);
    if (entry < 0 || entry > Count()) return -1;
    // The total must stay below the area size: with 1000 of 1024 bytes used, a 15-byte key is
    // accepted and a 16-byte key refused.
    if (used_bytes_ + static_cast<int64_t>(length) + 8 >= area_size_) {
        set_error(kDicErrLimit);
        return -1;
    }
    if (!Detach()) return -1;
    if (!pages_.Insert(entry, block + base_, key, length)) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    used_bytes_ += static_cast<int64_t>(length) + 8;
    dirty_ = true;
    return 0;
}

int QarnIndex::SetKey(int entry, const uint8_t* key) {
    NewVersion();
    if (entry < 0 || entry >= Count()) return -1;
    // The old length has to be taken before Replace overwrites the key.
    size_t old_length = KeyLen(Key(entry));
    size_t length = KeyLen(key);
    if (used_bytes_ + static_cast<int64_t>(length) - static_cast<int64_t>(old_length) >= area_size_) {
        set_error(kDicErrLimit);
        return -1;
    }
    if (!Detach()) return -1;
    if (!pages_.Replace(entry, key, length)) {
        set_error(kDicErrNoMemory2);
        return -1;
    }
    used_bytes_ = std::max<int64_t>(0, used_bytes_ - static_cast<int64_t>(old_length) - 8) + static_cast<int64_t>(length) + 8;
    dirty_ = true;
    return 0;
}

int QarnIndex::Delete(int entry) {
    NewVersion();
    if (entry < 0 || entry >= Count()) return -1;
    if (!Detach()) return -1;
    // The key is read before Erase, after which `entry` no longer names it.
    used_bytes_ = std::max<int64_t>(0, used_bytes_ - static_cast<int64_t>(KeyLen(Key(entry))) - 8);
    pages_.Erase(entry);
    dirty_ = true;
    return 0;
}

// Matches the test in Insert: a key fits when it is shorter than this result, for example under 16
// bytes with 1000 of 1024 used.
uint32_t QarnIndex::FreeBytes() const {
    int64_t free = static_cast<int64_t>(area_size_) - used_bytes_ - 8;
    return free > 0 ? static_cast<uint32_t>(free) : 0;
}

// The pages look up stored numbers, so base_ is added first.
int QarnIndex::FindBlock(uint32_t block) const { return pages_.FindStored(block + base_); }

bool QarnIndex::CanGrow(uint32_t blocks) const {
    uint32_t bs = header_ && header_->BlockSize() ? header_->BlockSize() : 1024;
    // The area must stay below 65536 blocks; the 64-bit sum keeps a huge `blocks` from wrapping
    // past the test.
    return uint64_t{area_size_ / bs} + blocks < 65536;
}

// Moves the end of the area, and with it the start of the data area. Growing by 2 turns data block
// 9 into 7, so no entry may still name one of the blocks taken over. A negative count shrinks the
// area and raises the numbers.
void QarnIndex::Resize(int32_t blocks) {
    NewVersion();
    Detach();
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_size_ = static_cast<uint32_t>(static_cast<int64_t>(area_size_) + int64_t{blocks} * bs);
    ShiftBlocks(static_cast<uint32_t>(blocks));
}

// The area keeps its size, so its end and the data area behind it move along and the block numbers
// drop by `blocks`.
void QarnIndex::MoveForward(uint32_t blocks) {
    NewVersion();
    Detach();
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_offset_ += uint64_t{blocks} * bs;
    ShiftBlocks(blocks);
}

void QarnIndex::MoveBack(uint32_t blocks) {
    NewVersion();
    Detach();
    uint32_t bs = header_ ? header_->BlockSize() : 1024;
    area_offset_ -= uint64_t{blocks} * bs;
    // The size grows by what the offset lost, so the end stays put and block numbers need no
    // shift. That is why dirty_ is set here and not through ShiftBlocks.
    area_size_ += blocks * bs;
    dirty_ = true;
}
