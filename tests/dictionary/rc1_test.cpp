/*
 * Drives the Rc1 coder through whole streams and through single blocks, and compares the results
 * with the input, with fixed bytes or with an expected refusal. Input comes from seeded
 * generators, so a failure repeats with the same data. Compress makes a stream, Blocks walks its
 * length-prefixed parts so that one block can be handed to Rc1DecodeBlock, and Decompress takes
 * the whole path back, including the length query that sizes the output. Both helpers turn a
 * refusal into an empty vector or false, which the tests must check before they index into the
 * result.
 */
#include "dictionary/rc1.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"

namespace {

std::vector<uint8_t> TextLike(size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "dictionary ", "entry ", "of ", "a ", "word ", "and ", "its ", "meaning, "};
    std::mt19937 gen(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[gen() % 9];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    // The last word usually overshoots, so it is cut wherever n falls, even in the middle.
    v.resize(n);
    return v;
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// A capacity of 0 stands for the input size plus 1024 bytes, room for the header and tables when
// the input is tiny. An empty result means the coder refused; a real stream has at least its
// 20-byte header.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& in, size_t capacity = 0) {
    std::vector<uint8_t> out(capacity ? capacity : in.size() + 1024);
    uint32_t n = 0;
    if (Rc1Compress(in.data(), static_cast<uint32_t>(in.size()), out.data(), static_cast<uint32_t>(out.size()), &n) != 1)
        return {};
    out.resize(n);
    return out;
}

// Offsets and lengths of the coded blocks of a stream.
std::vector<std::pair<size_t, uint32_t>> Blocks(const std::vector<uint8_t>& s) {
    std::vector<std::pair<size_t, uint32_t>> blocks;
    // Blocks start after the 20-byte header, each behind a 16-bit length that does not count
    // itself. With a length of 100 at 20, the data starts at 22 and the next length stands at 122.
    size_t pos = 20;
    while (pos + 2 <= s.size()) {
        uint32_t d = ReadLE16(s.data() + pos);
        blocks.emplace_back(pos + 2, d);
        pos += 2 + d;
    }
    return blocks;
}

bool Decompress(const std::vector<uint8_t>& s, std::vector<uint8_t>* out) {
    uint32_t original = 0;
    if (!Rc1StreamLength(s.data(), static_cast<uint32_t>(s.size()), &original)) return false;
    // The length comes from the stream itself, so a flipped high bit could ask for gigabytes;
    // above 16 MiB the stream counts as refused.
    if (original > (1u << 24)) return false;
    out->assign(original, 0);
    uint32_t decoded = 0;
    // Exactly-sized copy, so that any read past the stream is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[s.size()]);
    std::memcpy(exact.get(), s.data(), s.size());
    if (Rc1Decompress(exact.get(), static_cast<uint32_t>(s.size()), out->data(), original, &decoded) != 1) return false;
    return decoded == original;
}

TEST(Rc1, HeaderLayout) {
    std::vector<uint8_t> s = Compress(TextLike(1000, 1));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(Hex(s.data(), 8), "1400000072633100");
    // The total at offset 8 covers the blocks with their length prefixes but not the header.
    EXPECT_EQ(ReadLE32(s.data() + 8), s.size() - 20);
    EXPECT_EQ(ReadLE32(s.data() + 12), 1000u);
    EXPECT_EQ(ReadLE32(s.data() + 16), 8192u);
}

TEST(Rc1, RoundTripsAtBlockBoundaries) {
    for (size_t n : {1u, 2u, 100u, 8191u, 8192u, 8193u, 16384u, 30000u}) {
        std::vector<uint8_t> in = TextLike(n, static_cast<uint32_t>(n));
        std::vector<uint8_t> s = Compress(in);
        ASSERT_FALSE(s.empty()) << n;
        // Division rounded up: 8192 gives 16383 / 8192 = 1, and 8193 gives 16384 / 8192 = 2.
        size_t expected_blocks = (n + 8191) / 8192;
        EXPECT_EQ(Blocks(s).size(), expected_blocks) << n;
        std::vector<uint8_t> out;
        ASSERT_TRUE(Decompress(s, &out)) << n;
        EXPECT_EQ(out, in) << n;
    }
}

TEST(Rc1, SecondBlockOf8193BytesHoldsOneByte) {
    std::vector<uint8_t> in = TextLike(8193, 5);
    std::vector<uint8_t> s = Compress(in);
    auto blocks = Blocks(s);
    ASSERT_EQ(blocks.size(), 2u);
    uint8_t out[16];
    // The buffer has room for 16 bytes, so a result of 1 shows that the count comes from the block
    // and not from the space offered.
    EXPECT_EQ(Rc1DecodeBlock(s.data() + blocks[1].first, blocks[1].second, out, sizeof out), 1);
    EXPECT_EQ(out[0], in.back());
}

TEST(Rc1, EqualBytesGiveOneLongCodeInTheTable) {
    std::vector<uint8_t> in(8192, 0x41);
    uint8_t block[1024];
    uint32_t d = Rc1EncodeBlock(in.data(), 8192, block, sizeof block);
    // The table takes 65 + 17 + 190 = 272 bits, which is 34 bytes, and coded data must follow it.
    // Each entry is a count plus one, so an absent value costs a single 1 bit, and 256 stands for
    // 8192 scaled down to 255.
    ASSERT_GT(d, 34u);
    // 65 one-bit codes, gamma(256) in 17 bits for 0x41, 190 one-bit codes.
    EXPECT_EQ(Hex(block, 34), std::string(16, 'f') + "80403f" + std::string(46, 'f'));
    std::vector<uint8_t> out(8192);
    EXPECT_EQ(Rc1DecodeBlock(block, d, out.data(), 8192), 8192);
    EXPECT_EQ(out, in);
}

TEST(Rc1, EvenCountsAreKeptUnscaled) {
    std::vector<uint8_t> in;
    for (int r = 0; r < 32; ++r)
        for (int v = 0; v < 256; ++v) in.push_back(static_cast<uint8_t>(v));
    uint8_t block[16384];
    uint32_t d = Rc1EncodeBlock(in.data(), 8192, block, sizeof block);
    // Each value occurs 32 times and is stored as 33 in 11 bits, so the table fills 256 * 11 / 8 =
    // 352 bytes. The first 16 bits, 00000100 00100000, are the two bytes compared below.
    ASSERT_GT(d, 352u);
    // gamma(33) = 00000 100001, for every value.
    EXPECT_EQ(Hex(block, 2), "0420");
    std::vector<uint8_t> out(8192);
    EXPECT_EQ(Rc1DecodeBlock(block, d, out.data(), 8192), 8192);
    EXPECT_EQ(out, in);
}

// The coder's last bytes are written, so a short last block decodes the same
// whatever bytes follow it, even for a decoder that reads on past its end.
TEST(Rc1, OneByteLastBlockDependsOnItsOwnBytesOnly) {
    std::vector<uint8_t> in = TextLike(8193, 9);
    std::vector<uint8_t> s = Compress(in);
    auto blocks = Blocks(s);
    ASSERT_EQ(blocks.size(), 2u);
    // Starts behind the block's length prefix, since Rc1DecodeBlock takes the coded bytes alone.
    std::vector<uint8_t> last(s.begin() + static_cast<long>(blocks[1].first), s.end());
    for (uint8_t fill : {0x00, 0xFF, 0x5A, 0xA5}) {
        std::vector<uint8_t> followed = last;
        followed.insert(followed.end(), 16, fill);
        uint8_t out[8] = {0};
        int32_t got = Rc1DecodeBlock(followed.data(), static_cast<uint32_t>(followed.size()), out, sizeof out);
        ASSERT_EQ(got, 1) << int(fill);
        EXPECT_EQ(out[0], in.back()) << int(fill);
        std::vector<uint8_t> stream = s;
        // The header's block total is left as it was, so the added bytes lie outside the blocks
        // and must not disturb the decoding.
        stream.insert(stream.end(), 16, fill);
        std::vector<uint8_t> whole;
        ASSERT_TRUE(Decompress(stream, &whole));
        EXPECT_EQ(whole, in);
    }
    // The same block without its last four bytes (the coder's final low
    // value) decodes by whatever follows it.
    std::vector<uint8_t> unflushed(last.begin(), last.end() - 4);
    std::set<int> results;
    for (uint8_t fill : {0x00, 0xFF, 0x5A, 0xA5}) {
        std::vector<uint8_t> followed = unflushed;
        followed.insert(followed.end(), 16, fill);
        uint8_t out[8] = {0};
        int32_t got = Rc1DecodeBlock(followed.data(), static_cast<uint32_t>(followed.size()), out, sizeof out);
        // A single decoded byte is kept as its value; a count of 0 becomes -1 and a count of 2
        // becomes -3, apart from any byte value. Two different entries are enough to show that the
        // fill decided the outcome.
        results.insert(got == 1 ? out[0] : -1 - got);
    }
    EXPECT_GT(results.size(), 1u);
}

TEST(Rc1, GivesUpOnDataThatDoesNotShrink) {
    // 20000 random bytes: the first block codes to more than 3614 bytes.
    std::vector<uint8_t> noise = Random(20000, 3);
    // Twice the input size, so that the refusal below cannot come from a full buffer.
    std::vector<uint8_t> out(40000);
    uint32_t n = 0;
    EXPECT_EQ(Rc1Compress(noise.data(), 20000, out.data(), 40000, &n), 0);
    // 16384 bytes never give up by that rule...
    std::vector<uint8_t> smaller = Random(16384, 4);
    EXPECT_EQ(Rc1Compress(smaller.data(), 16384, out.data(), 40000, &n), 1);
    // ...but do when the output would pass its buffer.
    EXPECT_EQ(Rc1Compress(smaller.data(), 16384, out.data(), 16384, &n), 0);
}

TEST(Rc1, RejectsBadHeaders) {
    std::vector<uint8_t> s = Compress(TextLike(3000, 2));
    std::vector<uint8_t> out(3000);
    uint32_t decoded = 0;
    // One byte short of a complete header.
    EXPECT_EQ(Rc1Decompress(s.data(), 19, out.data(), 3000, &decoded), 0);
    std::vector<uint8_t> bad = s;
    bad[5] = 'x';
    EXPECT_EQ(Rc1Decompress(bad.data(), static_cast<uint32_t>(bad.size()), out.data(), 3000, &decoded), 0);
    bad = s;
    // The right total is the size less 20, so this one claims 20 bytes too many.
    WriteLE32(bad.data() + 8, static_cast<uint32_t>(bad.size()));  // blocks total past the stream
    EXPECT_EQ(Rc1Decompress(bad.data(), static_cast<uint32_t>(bad.size()), out.data(), 3000, &decoded), 0);
    bad = s;
    WriteLE32(bad.data() + 12, 5000);  // more than the output holds
    EXPECT_EQ(Rc1Decompress(bad.data(), static_cast<uint32_t>(bad.size()), out.data(), 3000, &decoded), 0);
    // The untouched stream passes with the same buffer, so the refusals above come from the damage
    // alone.
    EXPECT_EQ(Rc1Decompress(s.data(), static_cast<uint32_t>(s.size()), out.data(), 3000, &decoded), 1);
}

TEST(Rc1, DamagedStreamsNeverOverrun) {
    // 9000 bytes make two blocks, of 8192 and 808 bytes, so the damage can also meet a second
    // length and table.
    std::vector<uint8_t> in = TextLike(9000, 11);
    std::vector<uint8_t> s = Compress(in);
    int accepted = 0;
    // Damage may still decode to the full length with wrong bytes, so acceptance is only counted
    // and the content is not compared. What matters is that no read or write leaves the buffers,
    // which Decompress sizes exactly.
    auto check = [&](const std::vector<uint8_t>& bad) {
        std::vector<uint8_t> out;
        if (Decompress(bad, &out)) ++accepted;
    };
    ForEachBitFlip(s, 120, check);  // header, block length, frequency table, first coded bytes
    ForEachTruncation(s, check);
    SUCCEED() << accepted << " damaged streams still decoded to their full length";
}

}  // namespace
