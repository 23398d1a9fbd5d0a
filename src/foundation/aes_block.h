// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys:
// key schedules and single-block encryption and decryption.
// Table-driven: the round tables are computed at compile time from the
// field arithmetic of the standard.
//
// A schedule is plain data; functions keep no state and are safe from any
// thread.
#pragma once

#include <cstdint>

struct AesKeySchedule {
    uint32_t rk[60];  // 4 * (rounds + 1) words are used
    int rounds = 0;   // 10, 12 or 14
};

// bits: 128, 192 or 256. Answer false for any other size.
bool AesSetEncryptKey(const uint8_t* key, int bits, AesKeySchedule* ks);
// The schedule of the equivalent inverse cipher.
bool AesSetDecryptKey(const uint8_t* key, int bits, AesKeySchedule* ks);
// Answer false (and write nothing) when the schedule's round count is not
// 10, 12 or 14. `in` and `out` may be the same block.
bool AesEncryptBlock(const AesKeySchedule& ks, const uint8_t in[16], uint8_t out[16]);
bool AesDecryptBlock(const AesKeySchedule& ks, const uint8_t in[16], uint8_t out[16]);
