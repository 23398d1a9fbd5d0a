/*
 * Checks the AES block functions, the buffer-level ciphers and their padding buffer against known
 * results. Single blocks are compared with published vectors, whole buffers with what OpenSSL
 * computes for the same key text and zero-padded data. Encryption needs a key schedule from
 * AesSetEncryptKey and decryption one from AesSetDecryptKey. The buffer classes take their data on
 * construction and the key text only when Encrypt or Decrypt is called. Padding zeros are not
 * removed on decryption, so callers get the padded size back.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/aes.h"

namespace {

std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> out;
    // Reads two digits at a time, so "0a1" yields the single byte 0x0a and the odd digit is
    // dropped; a non-hex pair makes std::stoul throw.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// The example vectors of FIPS-197 appendix C, one per key size.
TEST(AesBlock, Fips197Vectors) {
    const struct {
        int bits;
        const char* key;
        const char* cipher;
    } cases[] = {
        {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        const std::vector<uint8_t> key = FromHex(c.key);
        AesKeySchedule enc, dec;
        ASSERT_TRUE(AesSetEncryptKey(key.data(), c.bits, &enc));
        ASSERT_TRUE(AesSetDecryptKey(key.data(), c.bits, &dec));
        uint8_t out[16], back[16];
        ASSERT_TRUE(AesEncryptBlock(enc, plain.data(), out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), FromHex(c.cipher)) << c.bits;
        ASSERT_TRUE(AesDecryptBlock(dec, out, back));
        EXPECT_EQ(std::vector<uint8_t>(back, back + 16), plain) << c.bits;
    }
}

TEST(AesBlock, RejectsOtherSizesAndRoundCounts) {
    const uint8_t key[32] = {};
    AesKeySchedule ks;
    EXPECT_FALSE(AesSetEncryptKey(key, 64, &ks));
    // AES uses 10, 12 or 14 rounds, so 11 fits no key size and both block functions must refuse
    // it.
    ks.rounds = 11;
    uint8_t block[16] = {};
    EXPECT_FALSE(AesEncryptBlock(ks, block, block));
    EXPECT_FALSE(AesDecryptBlock(ks, block, block));
}

// What the server-side peers compute: AES-256-ECB without padding over the
// zero-padded data, the key being the zero-padded key text.
std::vector<uint8_t> OpenSslEcb(const std::string& key_text, const std::vector<uint8_t>& padded) {
    uint8_t key[32] = {};
    // The size plus one takes in the terminating NUL, and 32 caps the copy: "k" becomes one byte
    // and 31 zeros, while a longer text gives just its first 32 bytes.
    std::memcpy(key, key_text.c_str(), std::min<size_t>(key_text.size() + 1, 32));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
    // With padding on, OpenSSL would append a block of its own and the lengths would no longer
    // agree. With it off, the input must be a whole number of 16-byte blocks.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<uint8_t> out(padded.size() + 16);
    int n = 0, m = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, padded.data(), static_cast<int>(padded.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

TEST(AesCipher, SizesPaddingAndAgreementWithOpenSsl) {
    const std::string key = "shared-dictionary key text that is longer than 32";
    // Lengths on both sides of a block boundary, the empty input included.
    for (size_t n : {0u, 1u, 15u, 16u, 30u, 32u, 100u}) {
        std::vector<uint8_t> data(n);
        for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        TAesEncrypt enc(data.data(), n);
        const uint8_t* cipher = enc.Encrypt(key.c_str());
        ASSERT_NE(cipher, nullptr);
        // Encryption pads even full blocks: 0 and 15 give 16, 16 and 30 give 32, 32 gives 48, 100
        // gives 112. The size is therefore greater than n in each case.
        EXPECT_EQ(enc.Size(), (n + 16) / 16 * 16) << n;
        std::vector<uint8_t> padded = data;
        padded.resize(enc.Size(), 0);
        EXPECT_EQ(std::vector<uint8_t>(cipher, cipher + enc.Size()), OpenSslEcb(key, padded)) << n;

        TAesDecrypt dec(cipher, enc.Size());
        const uint8_t* plain = dec.Decrypt(key.c_str());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(dec.Size(), enc.Size());
        EXPECT_EQ(std::vector<uint8_t>(plain, plain + dec.Size()), padded) << "data, then its zeros";
    }
    const uint8_t block[32] = {};
    EXPECT_EQ(TAesEncrypt(block, 32).Size(), 48u);
    EXPECT_EQ(TAesEncrypt(block, 30).Size(), 32u);
    // Decryption just rounds up to whole blocks, so 17 gives 32, and a size that is already a
    // multiple stays as it is.
    EXPECT_EQ(TAesDecrypt(block, 17).Size(), 32u);
}

TEST(AesCipher, ShortKeyTextsAndWrongKeys) {
    const char text[] = "entry text";
    // sizeof counts the terminating NUL, so 11 bytes go in and one 16-byte block comes out.
    TAesEncrypt enc(text, sizeof text);
    const uint8_t* cipher = enc.Encrypt("k");
    std::vector<uint8_t> padded(text, text + sizeof text);
    padded.resize(enc.Size(), 0);
    EXPECT_EQ(std::vector<uint8_t>(cipher, cipher + enc.Size()), OpenSslEcb("k", padded));

    TAesDecrypt wrong(cipher, enc.Size());
    const uint8_t* other = wrong.Decrypt("K");
    // Nothing in the result tells a wrong key: Decrypt returns a buffer of other bytes, and
    // callers must judge the contents themselves.
    ASSERT_NE(other, nullptr) << "another key is not a failure";
    EXPECT_NE(std::memcmp(other, text, sizeof text), 0);
}

TEST(AesCipher, EqualBlocksEncryptEqually) {
    uint8_t data[32];
    std::memset(data, 'A', sizeof data);
    TAesEncrypt enc(data, sizeof data);
    const uint8_t* c = enc.Encrypt("key");
    // In ECB each block is encrypted independently, so two blocks of the same letter give the same
    // 16 bytes.
    EXPECT_EQ(std::memcmp(c, c + 16, 16), 0);
    // Reading at offset 32 is within bounds because 32 bytes of data are padded to 48.
    EXPECT_NE(std::memcmp(c, c + 32, 16), 0) << "the added zero block differs";
}

TEST(CryptoBuffer, PaddingAndSet) {
    TCryptoDataBuffer b(20, 16, 16);
    EXPECT_EQ(b.PaddedLength(), 32u);
    // A length of -1 takes the text up to its NUL.
    b.Set("abc", -1);
    EXPECT_EQ(std::memcmp(b.Data(), "abc\0\0", 5), 0);
    // The buffer holds 20 bytes, so 25 are cut to 20. The source has the character '0' at index
    // 20, which makes a copy running past the length visible as a non-zero byte.
    b.Set("0123456789012345678901234", 25);
    EXPECT_EQ(b.Data()[19], '9');
    EXPECT_EQ(b.Data()[20], 0) << "only the length is copied; the tail stays zero";
    b.Clear();
    EXPECT_EQ(b.Data()[0], 0);
    // With a block size of 0 there is no rounding, and the padded length is the length itself.
    TCryptoDataBuffer unblocked(5, 0, 0);
    EXPECT_EQ(unblocked.PaddedLength(), 5u);
}

}  // namespace
