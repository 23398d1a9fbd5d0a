// MD5 after RFC 1321. Words are read and written little-endian byte by
// byte, so the result does not depend on the host's byte order.
#include "foundation/md5.h"

#include <cstring>

namespace {

// s must lie in 1 to 31, because shifting a 32-bit value by 32 is undefined; the table below stays
// within 4 to 23.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t Load32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Sine-derived constants and shifts of the 64 steps.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// The row is the round, the column the step's place within its group of four.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = Load32(block + 4 * k);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t f;
        int g;
        // g selects the message word. The multipliers 5, 3 and 7 are odd, so each round uses all
        // 16 words once in its own order; step 17, for example, takes word (5 * 17 + 1) & 15 = 6.
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = step; break;
        case 1: f = (d & b) | (~d & c); g = (5 * step + 1) & 15; break;
        case 2: f = b ^ c ^ d; g = (3 * step + 5) & 15; break;
        default: f = c ^ (b | ~d); g = (7 * step) & 15; break;
        }
        // The old d is kept for a, and b is computed last because it still needs the old a; f was
        // taken before the registers moved.
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kT[step] + x[g], kShift[round][step & 3]);
        a = t;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Init(MD5_CTX* ctx) {
    ctx->i[0] = ctx->i[1] = 0;
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    std::memset(ctx->in, 0, sizeof ctx->in);
    std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void MD5Update(MD5_CTX* ctx, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // The fill level of the buffer comes from the bit count, so it must be read before the count
    // grows: 800 bits are 100 bytes, which leaves 36 waiting.
    size_t used = (ctx->i[0] >> 3) & 0x3F;
    // The 64-bit sum carries from the low word into the high one.
    const uint64_t bits = (uint64_t{ctx->i[1]} << 32 | ctx->i[0]) + uint64_t{n} * 8;
    ctx->i[0] = static_cast<uint32_t>(bits);
    ctx->i[1] = static_cast<uint32_t>(bits >> 32);
    while (n > 0) {
        const size_t take = n < 64 - used ? n : 64 - used;
        std::memcpy(ctx->in + used, p, take);
        used += take;
        p += take;
        n -= take;
        if (used == 64) {
            MD5Transform(ctx->buf, ctx->in);
            used = 0;
        }
    }
}

void MD5Final(MD5_CTX* ctx) {
    uint8_t length[8];
    // The length is saved first, because the padding goes through MD5Update and would be counted
    // as well.
    Store32(length, ctx->i[0]);
    Store32(length + 4, ctx->i[1]);
    const size_t used = (ctx->i[0] >> 3) & 0x3F;
    static const uint8_t kPadding[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes waiting it adds 53; with
    // 60 it adds 60, filling this block and 56 bytes of the next. At least one byte, the 0x80, is
    // added.
    MD5Update(ctx, kPadding, used < 56 ? 56 - used : 120 - used);
    MD5Update(ctx, length, 8);
    for (int k = 0; k < 4; ++k) Store32(ctx->digest + 4 * k, ctx->buf[k]);
}
