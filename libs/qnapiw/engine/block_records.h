// The records inside a legacy data block, for every generation below 5:
// a 3-byte head (u16 L, shared-prefix count), the key suffix and its NUL,
// then the body with its attribute byte first; a u16 0 ends the records.
// Generation 4 puts a block word before them (records start at 2) and has
// huge-record blocks (one record with a 32-bit length); generations 2 and 3
// start at 0. docs/dictionary-format-legacy.md gives the tables.
//
// ReadRecord checks every length, prefix count and key against the bytes
// that remain, so a damaged block is an answer (-1), never an over-read.
// BlockEditor changes the records of one image in place (insert, replace,
// erase, with the shared-prefix coding of the neighbour kept right) and
// lays a list of whole records out again for splits.
//
// Threads: stateless apart from the objects themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/legacy_layout.h"

namespace qnapiw {

inline constexpr uint32_t kHead = 3;
inline constexpr uint32_t kHugeHead = 5;

struct RecordRef {
    uint32_t offset = 0;       // record head
    uint32_t length = 0;       // L
    uint8_t prefix = 0;
    uint32_t suffix_at = 0;
    uint32_t suffix_length = 0;
    uint32_t body_at = 0;
    uint32_t body_length = 0;  // attribute byte included
    uint32_t next = 0;         // offset of the following head
};

// A key being rebuilt record by record.
struct KeyBuf {
    uint8_t bytes[kMaxKey + 1] = {0};
    size_t length = 0;
    void Set(const uint8_t* k, size_t n);
    std::string str() const { return std::string(reinterpret_cast<const char*>(bytes), length); }
};

// Reads the record at `offset` of image[0, size) after the record whose
// key `key` holds (rebuilt to this record's key). 1 read, 0 at the end mark
// (or the image's end), -1 damaged.
int ReadRecord(const uint8_t* img, uint32_t size, uint32_t offset, KeyBuf* key, RecordRef* r);
// The one record of a huge-record block (at offset 2). 1, or -1 damaged.
int ReadHugeRecord(const uint8_t* img, uint32_t size, KeyBuf* key, RecordRef* r);

uint32_t CommonPrefix(const uint8_t* a, size_t an, const uint8_t* b, size_t bn);

struct WholeRecord {
    std::string key;
    std::string body;
};

// The records of an image with their whole keys; false when damaged.
bool CollectRecords(const uint8_t* img, uint32_t size, uint32_t start, std::vector<WholeRecord>* out,
                    std::vector<uint32_t>* offsets = nullptr);
// Bytes the records take laid out from a block's start (prefix-coded, no
// end mark).
uint32_t LaidOutSize(const std::vector<WholeRecord>& records, size_t from, size_t to);
// Lays records [from, to) out at img + start; answers the end offset.
uint32_t LayOut(uint8_t* img, uint32_t start, const std::vector<WholeRecord>& records, size_t from, size_t to);
// A huge record at offset 2 of img: answers its size from offset 2.
uint32_t PutHugeRecord(uint8_t* img, const uint8_t* key, size_t key_length, const uint8_t* body, size_t length);
inline uint64_t HugeRecordBytes(size_t key_length, size_t body_length) {
    return 2 + uint64_t{kHugeHead} + key_length + 1 + body_length + 4;
}

class BlockEditor {
public:
    BlockEditor(uint8_t* img, uint32_t size, uint32_t start) : img_(img), size_(size), start_(start) {}

    // The end mark's offset, walking from the record boundary `from` (the
    // records start when 0); -1 when damaged.
    int64_t End(uint32_t from = 0) const;
    int Count() const;
    // Inserts before the record at `offset` (the end mark: at the end),
    // whose key is `next_key`; the record before shares `prev_shared`
    // bytes with the new key. 0 done, -2 with *growth the bytes missing, -1
    // damaged.
    // `known_end`, when not negative, is the end mark's offset as the
    // caller knows it (the walk to find it is saved).
    int Insert(uint32_t offset, uint32_t prev_shared, const KeyBuf& next_key, const uint8_t* key, size_t key_length,
               const uint8_t* body, uint32_t body_length, uint32_t* growth, int64_t known_end = -1);
    // The end mark's offset after the last change that succeeded.
    int64_t last_end() const { return last_end_; }
    // The body of the record at `offset`; 0, -2 (*growth), -1.
    int Replace(uint32_t offset, const uint8_t* body, uint32_t body_length, uint32_t* growth);
    // Erases the record at `offset` (its key `key`); 0 or -1.
    int Erase(uint32_t offset, const KeyBuf& key);

private:
    uint8_t* img_;
    uint32_t size_;
    uint32_t start_;
    int64_t last_end_ = -1;
};

}  // namespace qnapiw
