/*
 * Computes AES on single blocks with lookup tables that are built at compile time. The key
 * functions expand a key into round keys, and the block functions pick the round loop compiled for
 * the schedule's round count. Decryption runs the same kind of loop as encryption, which works
 * only with the reversed and transformed round keys of AesSetDecryptKey. A schedule does not
 * record its direction, so the wrong kind still answers true but gives wrong bytes.
 */
#include "foundation/aes_block.h"

namespace {

// Multiplies by x in the AES field: when the top bit is shifted out, 0x1B reduces the result back
// to 8 bits, so 0x80 becomes 0x1B.
constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add product in the same field, adding by XOR. Mul(0x80, 3) takes 0x80 for bit 0,
// doubles it to 0x1B and takes that for bit 1: 0x80 ^ 0x1B = 0x9B.
constexpr uint8_t Mul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint32_t Word(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
}

constexpr uint32_t Ror8(uint32_t w) { return (w >> 8) | (w << 24); }

struct Tables {
    uint8_t sbox[256];
    uint8_t inv_sbox[256];
    uint32_t te[4][256];
    uint32_t td[4][256];
};

constexpr Tables MakeTables() {
    Tables t{};
    for (int x = 0; x < 256; ++x) {
        // Multiplicative inverse as x^254, then the affine map.
        uint8_t inv = 1;
        // The nonzero field elements form a group of order 255, so x^254 is the inverse of x.
        for (int k = 0; k < 254; ++k) inv = Mul(inv, static_cast<uint8_t>(x));
        if (x == 0) inv = 0;
        uint8_t s = inv;
        // XORs in the inverse rotated left by 1 to 4 bits; the cast drops what the shift pushes
        // past bit 7. For x = 1: 0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 = 0x1F, and with 0x63 the entry
        // is 0x7C.
        for (int k = 1; k < 5; ++k) s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
        s ^= 0x63;
        t.sbox[x] = s;
        t.inv_sbox[s] = static_cast<uint8_t>(x);
    }
    // A second loop, because inv_sbox is filled in the order of the S-box values and is complete
    // only when the first has ended.
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.sbox[x];
        const uint8_t i = t.inv_sbox[x];
        // One entry joins the S-box and the column mix for one byte. For x = 0, s is 0x63 and the
        // word is C6 63 63 A5; the next table holds it rotated to A5 C6 63 63, for a byte one row
        // lower.
        t.te[0][x] = Word(Mul(s, 2), s, s, Mul(s, 3));
        t.td[0][x] = Word(Mul(i, 14), Mul(i, 9), Mul(i, 13), Mul(i, 11));
        for (int r = 1; r < 4; ++r) {
            t.te[r][x] = Ror8(t.te[r - 1][x]);
            t.td[r][x] = Ror8(t.td[r - 1][x]);
        }
    }
    return t;
}

constexpr Tables kT = MakeTables();

// Words are big-endian: the first byte of a column is the top byte, which the s >> 24 lookups rely
// on.
inline uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

inline void Store(uint8_t* p, uint32_t w) {
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

inline uint32_t SubWord(uint32_t w) {
    return Word(kT.sbox[w >> 24], kT.sbox[(w >> 16) & 0xFF], kT.sbox[(w >> 8) & 0xFF], kT.sbox[w & 0xFF]);
}

template <int kRounds>
void Encrypt(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2], s3 = Load(in + 12) ^ rk[3];
    const auto& te = kT.te;
#pragma GCC unroll 16
    for (int r = 1; r < kRounds; ++r) {
        const uint32_t* k = rk + 4 * r;
        // The row shift lies in the choice of columns: output column 0 takes its bytes from
        // columns 0, 1, 2 and 3, column 1 from 1, 2, 3 and 0. Each new column needs all four old
        // ones, so the results wait in t0 to t3 until the round is done.
        const uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^ te[3][s3 & 0xFF] ^ k[0];
        const uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^ te[3][s0 & 0xFF] ^ k[1];
        const uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^ te[3][s1 & 0xFF] ^ k[2];
        const uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^ te[3][s2 & 0xFF] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint32_t* k = rk + 4 * kRounds;
    const uint8_t* sb = kT.sbox;
    // The last round has no column mix, so it uses the plain S-box. The input was loaded
    // completely before this first store, which is what lets in and out be the same block.
    Store(out, Word(sb[s0 >> 24], sb[(s1 >> 16) & 0xFF], sb[(s2 >> 8) & 0xFF], sb[s3 & 0xFF]) ^ k[0]);
    Store(out + 4, Word(sb[s1 >> 24], sb[(s2 >> 16) & 0xFF], sb[(s3 >> 8) & 0xFF], sb[s0 & 0xFF]) ^ k[1]);
    Store(out + 8, Word(sb[s2 >> 24], sb[(s3 >> 16) & 0xFF], sb[(s0 >> 8) & 0xFF], sb[s1 & 0xFF]) ^ k[2]);
    Store(out + 12, Word(sb[s3 >> 24], sb[(s0 >> 16) & 0xFF], sb[(s1 >> 8) & 0xFF], sb[s2 & 0xFF]) ^ k[3]);
}

template <int kRounds>
void Decrypt(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2], s3 = Load(in + 12) ^ rk[3];
    const auto& td = kT.td;
#pragma GCC unroll 16
    for (int r = 1; r < kRounds; ++r) {
        const uint32_t* k = rk + 4 * r;
        // The rows shift the other way here, so column 0 takes its bytes from columns 0, 3, 2 and
        // 1.
        const uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF] ^ k[0];
        const uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF] ^ k[1];
        const uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF] ^ k[2];
        const uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint32_t* k = rk + 4 * kRounds;
    const uint8_t* ib = kT.inv_sbox;
    Store(out, Word(ib[s0 >> 24], ib[(s3 >> 16) & 0xFF], ib[(s2 >> 8) & 0xFF], ib[s1 & 0xFF]) ^ k[0]);
    Store(out + 4, Word(ib[s1 >> 24], ib[(s0 >> 16) & 0xFF], ib[(s3 >> 8) & 0xFF], ib[s2 & 0xFF]) ^ k[1]);
    Store(out + 8, Word(ib[s2 >> 24], ib[(s1 >> 16) & 0xFF], ib[(s0 >> 8) & 0xFF], ib[s3 & 0xFF]) ^ k[2]);
    Store(out + 12, Word(ib[s3 >> 24], ib[(s2 >> 16) & 0xFF], ib[(s1 >> 8) & 0xFF], ib[s0 & 0xFF]) ^ k[3]);
}

}  // namespace

bool AesSetEncryptKey(const uint8_t* key, int bits, AesKeySchedule* ks) {
    if (!key || !ks || (bits != 128 && bits != 192 && bits != 256)) return false;
    const int nk = bits / 32;
    const int rounds = nk + 6;
    // 256 bits give nk = 8, 14 rounds and 60 words, exactly the size of rk; 128 bits give 10
    // rounds and 44 words.
    const int words = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i) ks->rk[i] = Load(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        uint32_t t = ks->rk[i - 1];
        if (i % nk == 0) {
            t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t{rcon} << 24);
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            t = SubWord(t);
        }
        ks->rk[i] = ks->rk[i - nk] ^ t;
    }
    ks->rounds = rounds;
    return true;
}

bool AesSetDecryptKey(const uint8_t* key, int bits, AesKeySchedule* ks) {
    if (!AesSetEncryptKey(key, bits, ks)) return false;
    // The round count is even, so the middle group stays in place: with 14 rounds, groups 0 to 6
    // trade places with 14 to 8 and group 7 does not move.
    const int rounds = ks->rounds;
    // Round keys in reverse order...
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) {
            const uint32_t t = ks->rk[i + k];
            ks->rk[i + k] = ks->rk[j + k];
            ks->rk[j + k] = t;
        }
    // ...and InvMixColumns on all but the first and last.
    const uint8_t* sb = kT.sbox;
    for (int i = 4; i < 4 * rounds; ++i) {
        const uint32_t w = ks->rk[i];
        // The td tables undo the S-box before they mix, so passing each byte through sb first
        // cancels that and leaves the inverse column mix alone. Decrypt needs it because it adds
        // the round key after the mix.
        ks->rk[i] = kT.td[0][sb[w >> 24]] ^ kT.td[1][sb[(w >> 16) & 0xFF]] ^ kT.td[2][sb[(w >> 8) & 0xFF]] ^
                    kT.td[3][sb[w & 0xFF]];
    }
    return true;
}

bool AesEncryptBlock(const AesKeySchedule& ks, const uint8_t in[16], uint8_t out[16]) {
    // A schedule that was never set has 0 rounds and ends in the default case.
    switch (ks.rounds) {
    case 10: Encrypt<10>(ks.rk, in, out); return true;
    case 12: Encrypt<12>(ks.rk, in, out); return true;
    case 14: Encrypt<14>(ks.rk, in, out); return true;
    default: return false;
    }
}

bool AesDecryptBlock(const AesKeySchedule& ks, const uint8_t in[16], uint8_t out[16]) {
    switch (ks.rounds) {
    case 10: Decrypt<10>(ks.rk, in, out); return true;
    case 12: Decrypt<12>(ks.rk, in, out); return true;
    case 14: Decrypt<14>(ks.rk, in, out); return true;
    default: return false;
    }
}
