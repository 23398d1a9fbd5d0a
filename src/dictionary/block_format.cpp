/*
 * Turns keyed records into block images and back, storing a key as the count of bytes it shares
 * with the key before it plus the rest. Reading and writing therefore both carry the previous full
 * key as state, and records only make sense in sequence. The builder collects records behind a
 * reserved count word, and closing the image adds the end mark, the zero fill and the block count.
 * The walker rebuilds each full key in its own buffer, while the views it hands out point into the
 * image.
 */
#include "dictionary/block_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Testing a[n] alone for NUL is enough: where b ends first, its NUL differs from a's byte.
size_t SharedPrefixCount(const uint8_t* a, const uint8_t* b) {
    size_t n = 0;
    while (n < 255 && a[n] && a[n] == b[n]) ++n;
    return n;
}

size_t CommonPrefixLength(const uint8_t* a, size_t a_length, const uint8_t* b, size_t b_length) {
    // Eight bytes a step: the keys of a large import share long prefixes
    // (a headword's variants, its numbered senses), and a byte a step made
    // the prefix coding's cost grow with them.
    const size_t most = std::min(a_length, b_length);
    size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n + 8 <= most; n += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            // In little-endian order the lowest set bit of the XOR lies in the first differing
            // byte: 19 trailing zeros give 19 / 8 = 2, so n + 2 bytes match.
            if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
        }
    }
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

BlockRecordWalker::BlockRecordWalker(const uint8_t* image, size_t image_bytes) : image_(image), size_(image_bytes) {}

// Every -1 is returned before the key or offset changes, so the walker stays on the damaged record
// until Seek moves it.
int BlockRecordWalker::Next(RecordView* out) {
    if (size_ < 2 || offset_ + 2 > size_) return 0;
    uint32_t n = ReadLE16(image_ + offset_);
    if (n == 0) return 0;
    // Only the length word is known to be inside the image so far; this covers the rest of the
    // 4-byte head and the n bytes after it.
    if (n < 1 || uint64_t{offset_} + 4 + n > size_) return -1;
    uint8_t prefix = image_[offset_ + 2];
    // The first record has no key before it, so its count must be 0.
    if (prefix > key_length_) return -1;
    const uint8_t* suffix = image_ + offset_ + 4;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, n));
    if (!nul) return -1;
    size_t suffix_length = static_cast<size_t>(nul - suffix);
    if (prefix + suffix_length > kMaxKeyBytes) return -1;
    // key_ still holds the previous key, so only its tail is replaced: after "card", prefix 3 and
    // suffix "t" give "cart".
    std::memcpy(key_ + prefix, suffix, suffix_length);
    key_length_ = prefix + suffix_length;
    key_[key_length_] = 0;
    if (out) {
        out->offset = offset_;
        out->length = n;
        out->prefix = prefix;
        out->attribute = image_[offset_ + 3];
        out->suffix = suffix;
        out->suffix_length = static_cast<uint32_t>(suffix_length);
        out->body = nul + 1;
        out->body_length = n - static_cast<uint32_t>(suffix_length) - 1;
        out->next_offset = offset_ + 4 + n;
    }
    offset_ += 4 + n;
    return 1;
}

void BlockRecordWalker::Seek(uint32_t offset, const uint8_t* key, size_t key_length) {
    offset_ = offset;
    key_length_ = key_length < kMaxKeyBytes ? key_length : kMaxKeyBytes;
    if (key_length_) std::memcpy(key_, key, key_length_);
    key_[key_length_] = 0;
}

// Reads from the start of the image and leaves offset_ alone, but replaces the current key.
int BlockRecordWalker::LongRecord(RecordView* out) {
    // count word, 32-bit n, zero byte, attribute, key NUL body, 32-bit 0.
    if (size_ < 8) return -1;
    uint32_t n = ReadLE32(image_ + 2);
    if (n < 1 || uint64_t{n} + 8 > size_) return -1;
    const uint8_t* key = image_ + 8;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(key, 0, n));
    if (!nul) return -1;
    size_t key_length = static_cast<size_t>(nul - key);
    if (key_length > kMaxKeyBytes) return -1;
    std::memcpy(key_, key, key_length);
    key_length_ = key_length;
    key_[key_length] = 0;
    if (out) {
        out->offset = 2;
        out->length = n;
        out->prefix = image_[6];
        out->attribute = image_[7];
        out->suffix = key;
        out->suffix_length = static_cast<uint32_t>(key_length);
        out->body = nul + 1;
        out->body_length = n - static_cast<uint32_t>(key_length) - 1;
        out->next_offset = 8 + n;
    }
    return 1;
}

// n must fit 16 bits and dst must have room for 4 + n bytes; neither is checked here.
size_t PutRecord(uint8_t* dst, uint8_t prefix, uint8_t attribute, const uint8_t* suffix, size_t suffix_length,
                 const uint8_t* body, uint32_t body_length) {
    uint32_t n = static_cast<uint32_t>(suffix_length + 1 + body_length);
    WriteLE16(dst, n);
    dst[2] = prefix;
    dst[3] = attribute;
    if (suffix_length) std::memcpy(dst + 4, suffix, suffix_length);
    dst[4 + suffix_length] = 0;
    if (body_length) std::memcpy(dst + 5 + suffix_length, body, body_length);
    return 4 + n;
}

size_t PutLongRecord(uint8_t* dst, uint8_t attribute, const uint8_t* key, size_t key_length, const uint8_t* body,
                     uint32_t body_length) {
    uint32_t n = static_cast<uint32_t>(key_length + 1 + body_length);
    WriteLE32(dst, n);
    dst[4] = 0;
    dst[5] = attribute;
    std::memcpy(dst + 6, key, key_length);
    dst[6 + key_length] = 0;
    if (body_length) std::memcpy(dst + 7 + key_length, body, body_length);
    WriteLE32(dst + 6 + n, 0);
    // 6 head bytes, n and the closing 4; with the count word that is the key and body plus 13, as
    // LongRecordBlocks reckons.
    return 10 + n;
}

bool BlockImageBuilder::Add(const uint8_t* key, uint8_t attribute, const uint8_t* body, uint32_t body_length) {
    size_t key_length = KeyLen(key);
    if (key_length == 0 || key_length > kMaxKeyBytes) return false;
    size_t prefix = 0;
    if (!previous_.empty()) {
        // The keys ascend: past their common prefix the new key goes on
        // with a higher byte, or the previous key ends there.
        const size_t previous_length = previous_.size() - 1;
        prefix = CommonPrefixLength(previous_.data(), previous_length, key, key_length);
        // After "cart", "car" fails the first test and "card" the second, while "carts" passes
        // with prefix 4.
        if (prefix == key_length || (prefix < previous_length && key[prefix] < previous_[prefix])) return false;
        // Capped only after the order test, which needs the true first difference. With 300 shared
        // bytes, 255 are counted and the other 45 go into the suffix.
        prefix = std::min<size_t>(prefix, 255);
    }
    size_t n = key_length - prefix + 1 + body_length;
    if (n > 0xFFFF) return false;
    size_t at = bytes_.size();
    bytes_.resize(at + 4 + n);
    PutRecord(bytes_.data() + at, static_cast<uint8_t>(prefix), attribute, key + prefix, key_length - prefix, body,
              body_length);
    previous_.assign(key, key + key_length + 1);
    return true;
}

void BlockImageBuilder::AddStored(const uint8_t* records, size_t length, const uint8_t* last_key) {
    bytes_.insert(bytes_.end(), records, records + length);
    previous_.assign(last_key, last_key + KeyLen(last_key) + 1);
}

void BlockImageBuilder::Reset(uint32_t block_size) {
    block_size_ = block_size;
    // Room for the count word, which CloseImage fills in.
    bytes_.assign(2, 0);
    previous_.clear();
}

namespace {

// The end mark, the zero fill to whole blocks and the block count.
void CloseImage(std::vector<uint8_t>& image, uint32_t block_size) {
    // Added before rounding up, so the mark always fits: with 4096-byte blocks, 4094 bytes close
    // as one block and 4095 as two.
    image.push_back(0);
    image.push_back(0);
    size_t blocks = (image.size() + block_size - 1) / block_size;
    image.resize(blocks * block_size, 0);
    WriteLE16(image.data(), static_cast<uint32_t>(blocks));
}

}  // namespace

// Closes a copy, so more records can still be added afterwards.
std::vector<uint8_t> BlockImageBuilder::Finish() {
    std::vector<uint8_t> image = bytes_;
    CloseImage(image, block_size_);
    return image;
}

const std::vector<uint8_t>& BlockImageBuilder::FinishInPlace() {
    CloseImage(bytes_, block_size_);
    return bytes_;
}
