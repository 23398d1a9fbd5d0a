// MD5 message digest (RFC 1321), computed incrementally over byte ranges.
// Used for checksums in dictionary files; not for security.
//
// A context is used by one thread at a time; the functions keep no other
// state.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5_CTX {
    uint32_t i[2];         // bit count, low word first
    uint32_t buf[4];       // state A, B, C, D
    uint8_t in[64];        // input gathered towards the next block
    uint8_t digest[16];    // filled by MD5Final
};

void MD5Init(MD5_CTX* ctx);
void MD5Update(MD5_CTX* ctx, const void* bytes, size_t n);
// Pads, compresses the last block and writes ctx->digest.
void MD5Final(MD5_CTX* ctx);
// Compresses one 64-byte block into the state.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);
