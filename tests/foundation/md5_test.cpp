/*
 * Compares an MD5 implementation with known digests and with OpenSSL. Each text goes through
 * MD5Init, zero or more MD5Update calls and MD5Final, after which the digest stands in the
 * context; how the text is cut into pieces must not change it.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "foundation/md5.h"

namespace {

std::string DigestHex(const MD5_CTX& ctx) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t b : ctx.digest) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

std::string Md5(const std::string& text, bool byte_by_byte) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    // Single bytes make the context carry a partly filled block between calls. An empty text gets
    // no MD5Update call here, but one of length 0 below.
    if (byte_by_byte)
        for (char c : text) MD5Update(&ctx, &c, 1);
    else
        MD5Update(&ctx, text.data(), text.size());
    MD5Final(&ctx);
    return DigestHex(ctx);
}

TEST(Md5, Rfc1321VectorsInOneCallAndByteByByte) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5(c.text, false), c.digest) << c.text;
        EXPECT_EQ(Md5(c.text, true), c.digest) << c.text;
    }
}

// Padding needs at least 9 bytes, so 55 bytes still fit one 64-byte block and 56 need a second;
// the lengths cross this step at 56, 120 and 184.
TEST(Md5, AgreesWithOpenSslAroundThePadBoundary) {
    // Lengths around 56 mod 64, fed in uneven pieces.
    for (size_t n = 50; n < 200; ++n) {
        std::string text(n, '\0');
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 37 + n);
        MD5_CTX ctx;
        MD5Init(&ctx);
        // The last piece is the rest: 50 bytes go in as seven pieces of 7 and one of 1.
        for (size_t i = 0; i < n; i += 7) MD5Update(&ctx, text.data() + i, n - i < 7 ? n - i : 7);
        MD5Final(&ctx);
        unsigned char expected[16];
        unsigned int len = 0;
        ASSERT_EQ(EVP_Digest(text.data(), n, expected, &len, EVP_md5(), nullptr), 1);
        EXPECT_EQ(0, std::memcmp(ctx.digest, expected, 16)) << n;
    }
}

}  // namespace
