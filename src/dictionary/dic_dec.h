// TDicDec: the decompressor of distribution dictionaries, which store their
// index area as one stored area and each data block's bytes after its count
// word as another (docs/dictionary-format.md, "Stored areas"). A stored area
// starts with a 32-bit header: bit 31 set, the area is raw and bits 0-30
// give its length; clear, the header is the expanded length, a 32-bit
// compressed length follows and then that many bytes of raw deflate
// (RFC 1951, no zlib or gzip wrapper), expanded with zlib's raw inflate.
//
// Every length read from an area is bounded before it is used: a raw length
// by the bytes that follow the header, a compressed length by the area less
// its 8 header bytes, an expanded length by the caller's limit and by 1032
// times the compressed length (deflate expands no further). A stream must end
// at exactly the stated expanded length and use exactly the stated input.
// Anything else fails the area (the caller's error 31), never reading or
// writing outside the buffers given.
//
// Ownership: the data layer of a distribution keeps one while the file is
// open; the index layer borrows it for its load.
// Threads: not synchronised (one inflate stream): the data layer expands
// under its read lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct z_stream_s;

class TDicDec {
public:
    static constexpr uint32_t kRawArea = 0x80000000u;
    // Deflate's largest expansion of its input.
    static constexpr uint64_t kMaxRatio = 1032;
    // The longest expansion a data block may have: its buffer holds the
    // count word, the expansion and a 16-bit terminator in 0x7FFF blocks.
    static uint64_t DataLimit(uint32_t block_size) { return 0x7FFFull * block_size - 4; }
    // The longest expansion of the index area (65535 blocks).
    static uint64_t IndexLimit(uint32_t block_size) { return 65535ull * block_size; }

    // Opens the inflate stream; a failure writes "unzip raw open error: %d"
    // to the debug monitor and leaves the decompressor unusable.
    TDicDec();
    ~TDicDec();
    TDicDec(const TDicDec&) = delete;
    TDicDec& operator=(const TDicDec&) = delete;

    bool usable() const { return stream_ != nullptr; }

    // The area's header: the expanded length of a compressed area.
    static uint32_t GetHeader(const uint8_t* area);
    // The bytes the area expands to, checked against its `area_bytes` and
    // `limit` as above; 0 for a damaged area (an empty one included).
    static uint32_t ExpandedLength(const uint8_t* area, size_t area_bytes, uint64_t limit);
    // The size a data-block buffer needs for the stored area that starts 2
    // bytes into `block` (`block_bytes` read): its count word, the checked
    // expanded length and a 16-bit terminator; 0 when the area is damaged.
    static uint32_t ExpandedSize(const uint8_t* block, size_t block_bytes, uint32_t block_size);

    // Expands the area into `dest` (room for `dest_room` bytes, which bounds
    // the expansion): a raw area is copied without inflating. The bytes
    // written, 0 on failure ("unzip raw buffer error: %d" with inflate's
    // answer goes to the debug monitor for a stream that fails).
    uint32_t Expand(const uint8_t* area, size_t area_bytes, uint8_t* dest, size_t dest_room);
    // Expand of the area 2 bytes into the block read from the file, into
    // `dest` 2 bytes in (behind its count word), then a 16-bit zero; the
    // expanded bytes, 0 on failure.
    uint32_t ExpandBlock(const uint8_t* block, size_t block_bytes, uint8_t* dest, size_t dest_bytes);

private:
    std::unique_ptr<z_stream_s> stream_;
};
