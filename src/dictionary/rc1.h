// The "rc1" field compressor: a 20-byte stream header followed by blocks of
// at most 8192 input bytes, each coded on its own with a table of byte
// frequencies (Elias-gamma codes) and a carry-less range coder (32-bit low
// and range, renormalising at 2^24 and 2^16) ending in eight end symbols.
//
// Every block ends with the last four bytes of the coder's low value, so
// that a decoder needs no byte beyond the block: decoding depends on the
// stream alone. Decoders read only the bytes they are given (a block's own
// length, the stream's length) and never write past their output.
//
// Threads: stateless; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kRc1HeaderSize = 20;
inline constexpr uint32_t kRc1BlockSize = 8192;

// Compresses n bytes into `out` (room for `capacity` bytes). 1 with the
// stream length (blocks total + 20) in *stream_length, or 0 when compression
// does not pay: the early-abort rule, or output that would pass `capacity`.
int Rc1Compress(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity, uint32_t* stream_length);

// Decompresses a stream of `length` bytes into `out` (room for `capacity`).
// 1 with the decoded count, or 0 when the header is short or untagged, a
// block runs past the stream, the output would not hold the data, or a block
// does not decode to its share of the uncompressed length.
int Rc1Decompress(const uint8_t* stream, uint32_t length, uint8_t* out, uint32_t capacity, uint32_t* decoded);

// The uncompressed length a stream's header claims; false when the header
// is short or untagged.
bool Rc1StreamLength(const uint8_t* stream, uint32_t length, uint32_t* uncompressed);

// Codes 1-8192 bytes as one block into `out` (room for `capacity`); the
// bytes written, or 0 when they would not fit.
uint32_t Rc1EncodeBlock(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity);

// Decodes one coded block of `length` bytes into at most `capacity` bytes:
// the bytes decoded, or -1 when the block is malformed or would decode more.
int32_t Rc1DecodeBlock(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t capacity);
