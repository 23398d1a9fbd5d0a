// The record layout inside a data block: the normal form (16-bit lengths,
// keys coded against the previous record by a shared-prefix count) and the
// long form (one record with a 32-bit length). BlockRecordWalker reads the
// records of an image with every length, prefix count and terminator checked
// against the bytes that remain; BlockImageBuilder writes records in the
// normal form. docs/dictionary-format.md gives the byte tables.
//
// Threads: stateless apart from the walker/builder object itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/dic_bytes.h"

// Bit 15 of the count word: the block holds one long-form record.
inline constexpr uint16_t kLongFormFlag = 0x8000;
// An encoded body of this many bytes or more goes into the long form.
inline constexpr uint32_t kLongFormBody = 64496;

// Common prefix of two keys as a shared-prefix count (a byte: at most 255).
size_t SharedPrefixCount(const uint8_t* a, const uint8_t* b);
// The number of leading bytes two keys of the given lengths (NULs not
// counted) have in common, uncapped; reads no byte past either length.
size_t CommonPrefixLength(const uint8_t* a, size_t a_length, const uint8_t* b, size_t b_length);

struct RecordView {
    uint32_t offset = 0;        // image offset of the record head
    uint32_t length = 0;        // n: bytes after the head
    uint8_t prefix = 0;         // shared-prefix count
    uint8_t attribute = 0;
    const uint8_t* suffix = nullptr;
    uint32_t suffix_length = 0; // without the NUL
    const uint8_t* body = nullptr;
    uint32_t body_length = 0;
    uint32_t next_offset = 0;   // image offset of the next record head
};

class BlockRecordWalker {
public:
    // `image` holds `image_bytes` bytes of the block, count word included;
    // the walk starts at offset 2.
    BlockRecordWalker(const uint8_t* image, size_t image_bytes);

    // 1 with the next record, 0 at the end mark (or the end of the image),
    // -1 with kDicErrDamaged when a length, prefix count or key runs past
    // what the block holds or a full key passes 1024 bytes.
    int Next(RecordView* out);
    // The long-form record of the block; 1, or -1 when damaged.
    int LongRecord(RecordView* out);

    // Goes on at `offset` as if the record before it had the full key `key`
    // (at most kMaxKeyBytes are taken): salvage readers restart here behind
    // a damaged record.
    void Seek(uint32_t offset, const uint8_t* key, size_t key_length);

    // Full key of the last record read, NUL-terminated.
    const uint8_t* key() const { return key_; }
    size_t key_length() const { return key_length_; }
    uint32_t offset() const { return offset_; }

private:
    const uint8_t* image_;
    size_t size_;
    uint32_t offset_ = 2;
    uint8_t key_[kMaxKeyBytes + 1] = {0};
    size_t key_length_ = 0;
};

// Writes one normal-form record at `dst`; answers its size (head included).
size_t PutRecord(uint8_t* dst, uint8_t prefix, uint8_t attribute, const uint8_t* suffix, size_t suffix_length,
                 const uint8_t* body, uint32_t body_length);
// Writes a long-form record (after the count word) with its closing 32-bit
// 0; answers the bytes written.
size_t PutLongRecord(uint8_t* dst, uint8_t attribute, const uint8_t* key, size_t key_length, const uint8_t* body,
                     uint32_t body_length);
// Physical blocks a long-form record needs.
inline uint32_t LongRecordBlocks(size_t key_length, uint32_t body_length, uint32_t block_size) {
    uint64_t bytes = uint64_t{key_length} + body_length + 13;
    return static_cast<uint32_t>((bytes + block_size - 1) / block_size);
}

// Builds the image of a normal-form block from records in ascending key
// order: count word, records, end mark, zero fill to whole blocks.
class BlockImageBuilder {
public:
    explicit BlockImageBuilder(uint32_t block_size) : block_size_(block_size) { bytes_.assign(2, 0); }
    // Empty again, for blocks of `block_size` (the room stays).
    void Reset(uint32_t block_size);
    // false (and nothing added) when the key is empty, longer than 1024
    // bytes or not above the previous key, or the body passes 16-bit lengths.
    bool Add(const uint8_t* key, uint8_t attribute, const uint8_t* body, uint32_t body_length);
    // Appends, to an empty builder, `length` bytes of records as a block
    // image stores them from its first record on (each coded against the
    // one before, the first with its whole key), whose last key is
    // `last_key`; the caller has checked them.
    void AddStored(const uint8_t* records, size_t length, const uint8_t* last_key);
    // The finished image; its count word holds the block count.
    std::vector<uint8_t> Finish();
    // The same image made in the builder's own room, which takes no more
    // records until Reset; valid until then.
    const std::vector<uint8_t>& FinishInPlace();

private:
    uint32_t block_size_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> previous_;
};
