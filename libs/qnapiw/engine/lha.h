// The LHA block codec of the legacy record codec: one byte buffer becomes
// one self-contained block (an 18-byte header of our own, then an -lh6-
// stream: LZSS over a 32 KiB window, matches of 3 to 256 bytes, static
// Huffman coding in blocks) and back. The decoder also reads -lh0-
// (stored), -lh4- and -lh5- data and the 20-byte header form.
// docs/dictionary-format-legacy.md gives the header table.
//
// Safety: every call keeps its state (bit buffer, tables, window, counts)
// on its own, so calls may run on several threads at once. The decoder
// never writes past the capacity its caller gives: a header that claims
// more (extension bytes included), a 20-byte header with extension bytes or
// whose two size fields disagree, code-length tables that do not form a
// complete prefix code, and a stream that keeps reading past its packed
// size are refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qnapiw {

inline constexpr size_t kLhaHeaderSize = 18;

// CRC-16 as LHA keeps it (polynomial 0xA001, reflected, initial `crc`).
uint16_t LhaCrc16(const uint8_t* data, size_t length, uint16_t crc = 0);

// Compresses `length` bytes into `out` (room for `capacity` bytes); true
// with the block's size in *out_size. False when the block would not be
// smaller than the data (the caller stores the data as it is) or does not
// fit `capacity`.
bool LhaCompress(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* out_size);

// The uncompressed size a block's header announces (the u32 at offset 11);
// 0 for fewer than 15 bytes.
uint32_t LhaStoredSize(const uint8_t* block, size_t length);

// Expands a block of `length` bytes into `out` (room for `capacity`
// bytes); true with the bytes written in *out_size. False for a damaged or
// unknown header, a size over `capacity`, damaged data or a CRC mismatch;
// what was written then is of no use.
bool LhaDecompress(const uint8_t* block, size_t length, uint8_t* out, size_t capacity, size_t* out_size);

}  // namespace qnapiw
