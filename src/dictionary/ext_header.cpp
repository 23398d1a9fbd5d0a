/*
 * Keeps the extended header's named values as raw items and converts them to and from the file's
 * area image. Load reads as much of the area as the file holds and hands it to Parse; Set replaces
 * or appends one item; Serialize lays the items out again in stored order. The name is not stored
 * apart: lookups find it in front of the item's first zero byte.
 */
#include "dictionary/ext_header.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "dictionary/file_buf.h"

namespace {

bool MakeItem(const uint8_t* bytes, uint32_t length, THeaderItem* item) {
    item->bytes.reset(new (std::nothrow) uint8_t[length + 2]);
    if (!item->bytes) return false;
    if (length) std::memcpy(item->bytes.get(), bytes, length);
    item->bytes[length] = 0;
    item->bytes[length + 1] = 0;
    item->length = length;
    return true;
}

// An item without a zero byte is all name, so its whole length is answered.
size_t NameLength(const THeaderItem& item) {
    const void* nul = std::memchr(item.bytes.get(), 0, item.length);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - item.bytes.get()) : item.length;
}

}  // namespace

int THeaderArray::Find(const char* name) const {
    size_t n = std::strlen(name);
    for (int i = 0; i < Count(); ++i) {
        const THeaderItem& item = items_[static_cast<size_t>(i)];
        if (NameLength(item) == n && std::memcmp(item.bytes.get(), name, n) == 0) return i;
    }
    return -1;
}

const uint8_t* THeaderArray::Get(const char* name, uint32_t* out_length) const {
    int i = Find(name);
    if (i < 0) return nullptr;
    const THeaderItem& item = items_[static_cast<size_t>(i)];
    size_t n = NameLength(item);
    // Name, NUL and value share the length: "AB", NUL, "xyz" has length 6 and n 2, so the value is
    // 6 - 2 - 1 = 3 bytes. An item without a NUL has an empty value, and the pointer below then
    // lands on the two zero bytes that MakeItem adds.
    uint32_t value_length = item.length > n ? static_cast<uint32_t>(item.length - n - 1) : 0;
    if (out_length) *out_length = value_length;
    return item.bytes.get() + std::min<size_t>(n + 1, item.length);
}

bool THeaderArray::Set(const char* name, const uint8_t* value, uint32_t value_length) {
    size_t n = std::strlen(name);
    uint64_t length = n + 1 + uint64_t{value_length};
    if (length > 0xFFFF) return false;
    // The new item is complete before the old one is replaced, so `value` may point into the item
    // being set, and a failed allocation in MakeItem leaves the list as it was.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    std::memcpy(bytes.data(), name, n);
    bytes[n] = 0;
    if (value_length) std::memcpy(bytes.data() + n + 1, value, value_length);
    THeaderItem item;
    if (!MakeItem(bytes.data(), static_cast<uint32_t>(length), &item)) return false;
    int i = Find(name);
    if (i >= 0)
        items_[static_cast<size_t>(i)] = std::move(item);
    else
        items_.push_back(std::move(item));
    return true;
}

bool THeaderArray::Parse(const uint8_t* area, size_t size) {
    items_.clear();
    size_t pos = 0;
    // pos never passes size, because each accepted item fits in what is left; the unsigned
    // difference therefore cannot wrap.
    while (size - pos >= 2) {
        uint32_t length = ReadLE16(area + pos);
        if (length == 0) break;
        if (length > size - pos - 2) break;  // the item would run past the area
        THeaderItem item;
        if (!MakeItem(area + pos + 2, length, &item)) return false;
        items_.push_back(std::move(item));
        pos += 2 + length;
    }
    return true;
}

int THeaderArray::Load(FileBuf& file, uint64_t offset, uint32_t size) {
    items_.clear();
    if (size == 0) return 0;
    uint64_t readable = size;
    int64_t file_size = file.Size();
    // Limits the allocation to what the file holds, so a damaged size field does not ask for a
    // huge buffer. When the file size is unknown, the full size is tried.
    if (file_size >= 0) readable = std::min<uint64_t>(readable, file_size > static_cast<int64_t>(offset) ? file_size - offset : 0);
    std::vector<uint8_t> area;
    try {
        area.resize(static_cast<size_t>(readable));
    } catch (const std::bad_alloc&) {
        return kDicErrNoMemory;
    }
    if (file.Seek(static_cast<int64_t>(offset)) != 0) return kDicErrRead;
    int32_t got = readable ? file.Read(area.data(), static_cast<uint32_t>(readable)) : 0;
    if (got < 0) return kDicErrRead;
    return Parse(area.data(), static_cast<size_t>(got)) ? 0 : kDicErrNoMemory;
}

uint32_t THeaderArray::StoredSize() const {
    if (items_.empty()) return 0;
    uint32_t sum = 2;
    for (const auto& item : items_) sum += item.length + 2;
    return sum;
}

// A stored size of 1024 stays 1024, 1025 becomes 2048 and 0 stays 0.
uint32_t THeaderArray::AreaSize() const { return (StoredSize() + 1023) / 1024 * 1024; }

std::vector<uint8_t> THeaderArray::Serialize() const {
    std::vector<uint8_t> area(AreaSize(), 0);
    size_t pos = 0;
    for (const auto& item : items_) {
        WriteLE16(area.data() + pos, item.length);
        std::memcpy(area.data() + pos + 2, item.bytes.get(), item.length);
        pos += 2 + item.length;
    }
    return area;  // the zero length and the padding are already zero
}
