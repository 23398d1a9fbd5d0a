/*
 * Pins the byte layout of data blocks by building images, comparing them with hex written by hand
 * and walking them again. In the normal form BlockImageBuilder takes keys in ascending order,
 * drops the bytes shared with the previous key, and Finish closes the image; BlockRecordWalker
 * rebuilds the full keys one record at a time, so its calls must run from the first record on. The
 * long form gives one large record a run of blocks and is written by PutLongRecord behind a count
 * word set by hand. The last test feeds cut and altered images to the walker, which must stop
 * within the bytes given.
 */
#include "dictionary/block_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dic_test_util.h"

namespace {

TEST(BlockFormat, TwoRecordsShareTheirPrefix) {
    BlockImageBuilder builder(64);
    // n counts the key bytes kept, their terminator and the body, but not the prefix and attribute
    // bytes: 6 + 2 = 8 here. The next record keeps only "t" and its zero, so n is 2 + 1 = 3.
    ASSERT_TRUE(builder.Add(K("apple"), 0x03, K("\xb1\xb2"), 2));
    ASSERT_TRUE(builder.Add(K("applet"), 0x10, K("\xc1"), 1));
    std::vector<uint8_t> image = builder.Finish();
    ASSERT_EQ(image.size(), 64u);
    // count word 1; "apple": n = 8, prefix 0, attribute 3, "apple\0", body;
    // "applet": n = 3, prefix 5, attribute 0x10, "t\0", body; end mark.
    EXPECT_EQ(Hex(image.data(), 23), "0100" "0800" "00" "03" "617070" "6c6500" "b1b2" "0300" "05" "10" "7400" "c1" "0000");
    BlockRecordWalker walk(image.data(), image.size());
    RecordView r;
    ASSERT_EQ(walk.Next(&r), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(walk.key()), "apple");
    EXPECT_EQ(r.body_length, 2u);
    ASSERT_EQ(walk.Next(&r), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(walk.key()), "applet");
    EXPECT_EQ(r.prefix, 5);
    EXPECT_EQ(r.attribute, 0x10);
    EXPECT_EQ(Hex(r.body, r.body_length), "c1");
    EXPECT_EQ(walk.Next(&r), 0);
}

TEST(BlockFormat, KeysDifferingInTheFirstByteShareNothing) {
    EXPECT_EQ(SharedPrefixCount(K("apple"), K("banana")), 0u);
    std::string a(400, 'x'), b = a + "y";
    EXPECT_EQ(SharedPrefixCount(K(a.c_str()), K(b.c_str())), 255u);  // one byte holds the count
    BlockImageBuilder builder(1024);
    ASSERT_TRUE(builder.Add(K(a.c_str()), 0, nullptr, 0));
    // Both keys share 400 bytes but the prefix byte stops at 255, so this record stores the other
    // 145 again, then "y" and the zero. The walk below must join them to the full key.
    ASSERT_TRUE(builder.Add(K(b.c_str()), 0, nullptr, 0));
    EXPECT_FALSE(builder.Add(K(a.c_str()), 0, nullptr, 0));  // not ascending
    std::vector<uint8_t> image = builder.Finish();
    BlockRecordWalker walk(image.data(), image.size());
    ASSERT_EQ(walk.Next(nullptr), 1);
    ASSERT_EQ(walk.Next(nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(walk.key())), b);
}

// The word-wide prefix count against the byte loop: a difference in each
// byte of a word and past it, one key ending inside the other, and keys as
// long as a key may be; the builder's order check rests on it too.
TEST(BlockFormat, CommonPrefixAgreesWithTheByteCount) {
    std::string base(kMaxKeyBytes, 'k');
    // The letters run from a to w, so the '~' put in below differs at every position. A period of
    // 23 keeps neighbouring 8-byte words from being equal, which would hide a comparison of the
    // wrong word.
    for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>('a' + i % 23);
    for (size_t length : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}, size_t{300}, kMaxKeyBytes}) {
        std::string a = base.substr(0, length);
        for (size_t at = 0; at <= length; ++at) {
            std::string b = a.substr(0, at);  // a prefix of a
            size_t expected = at;
            if (at < length) {
                b += static_cast<char>(a[at] == '~' ? '}' : '~');  // differs at `at`, then goes on
                b += a.substr(at + 1);
            }
            size_t bytes = 0;
            while (bytes < a.size() && bytes < b.size() && a[bytes] == b[bytes]) ++bytes;
            ASSERT_EQ(bytes, expected);
            EXPECT_EQ(CommonPrefixLength(K(a.c_str()), a.size(), K(b.c_str()), b.size()), expected) << length << " " << at;
            EXPECT_EQ(CommonPrefixLength(K(b.c_str()), b.size(), K(a.c_str()), a.size()), expected);
            EXPECT_EQ(SharedPrefixCount(K(a.c_str()), K(b.c_str())), std::min<size_t>(expected, 255));
            if (at == length) continue;  // the same key
            // The builder takes them in ascending order only.
            const bool a_first = a < b;
            BlockImageBuilder builder(4096);
            ASSERT_TRUE(builder.Add(K((a_first ? a : b).c_str()), 0, nullptr, 0));
            EXPECT_FALSE(builder.Add(K((a_first ? a : b).c_str()), 0, nullptr, 0));
            // A prefix of the key just added sorts before it and is refused, like the repeated key
            // above. Neither refusal may change the builder: the next Add must succeed and the
            // image must hold two records.
            EXPECT_FALSE(builder.Add(K((a_first ? a : b).substr(0, at).c_str()), 0, nullptr, 0));
            ASSERT_TRUE(builder.Add(K((a_first ? b : a).c_str()), 0, nullptr, 0));
            std::vector<uint8_t> image = builder.Finish();
            BlockRecordWalker walk(image.data(), image.size());
            RecordView r;
            ASSERT_EQ(walk.Next(&r), 1);
            ASSERT_EQ(walk.Next(&r), 1);
            EXPECT_EQ(r.prefix, std::min<size_t>(at, 255));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(walk.key())), a_first ? b : a);
        }
    }
}

TEST(BlockFormat, LongFormRecord) {
    std::vector<uint8_t> body(70000, 0x42);
    uint32_t blocks = LongRecordBlocks(5, static_cast<uint32_t>(body.size()), 1024);
    // The 13 are the count word (2), length (4), zero byte, attribute, key terminator and closing
    // zero (4). That makes 70018 bytes, or 69 blocks of 1024.
    EXPECT_EQ(blocks, (5u + 70000 + 13 + 1023) / 1024);
    std::vector<uint8_t> image(size_t(blocks) * 1024, 0);
    WriteLE16(image.data(), kLongFormFlag | blocks);
    size_t n = PutLongRecord(image.data() + 2, 0x15, K("great"), 5, body.data(), static_cast<uint32_t>(body.size()));
    EXPECT_EQ(n + 2, 5u + 70000 + 13);
    // The length is 0x11176 = 70006: the key with its terminator (6) and the body (70000), without
    // the two bytes that follow the length.
    EXPECT_EQ(Hex(image.data() + 2, 14), "76110100" "00" "15" "677265617400" "4242");
    BlockRecordWalker walk(image.data(), image.size());
    RecordView r;
    ASSERT_EQ(walk.LongRecord(&r), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(walk.key()), "great");
    EXPECT_EQ(r.body_length, 70000u);
    EXPECT_EQ(r.attribute, 0x15);
    WriteLE32(image.data() + 2, static_cast<uint32_t>(image.size()));  // length past the block
    EXPECT_EQ(walk.LongRecord(&r), -1);
}

TEST(BlockFormat, DamagedBlocksAreReportedNotOverrun) {
    BlockImageBuilder builder(64);
    builder.Add(K("alpha"), 1, K("xyz"), 3);
    builder.Add(K("alps"), 2, K("q"), 1);
    builder.Add(K("beta"), 3, nullptr, 0);
    std::vector<uint8_t> image = builder.Finish();
    auto walk_all = [](const std::vector<uint8_t>& bytes) {
        // The copy has exactly the size of the input, so a memory checker can see a read even one
        // byte past the end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
        if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
        BlockRecordWalker walk(exact.get(), bytes.size());
        RecordView r;
        int steps = 0, got;
        while ((got = walk.Next(&r)) == 1) {
            EXPECT_LE(r.next_offset, bytes.size());
            EXPECT_LE(walk.key_length(), 1024u);
            // Each record takes at least four bytes for its length, prefix and attribute, so a
            // 64-byte image cannot hold 64 of them; getting here means the walk stands still.
            if (++steps >= 64) {
                ADD_FAILURE() << "walk does not end";
                break;
            }
        }
        // Called whatever the count word says and its result ignored: the long-form reader too
        // must stay inside arbitrary bytes.
        walk.LongRecord(&r);
        return got;
    };
    // The three records and the end mark take 33 bytes, so the first 40 cover all of them and a
    // little padding.
    ForEachTruncation(std::vector<uint8_t>(image.begin(), image.begin() + 40), walk_all);
    ForEachBitFlip(image, 40, walk_all);
    std::vector<uint8_t> bad = image;
    bad[2] = 0xFF;  // first length far past the block
    EXPECT_EQ(walk_all(bad), -1);
    bad = image;
    bad[4] = 3;  // first record claims a shared prefix
    EXPECT_EQ(walk_all(bad), -1);
}

}  // namespace
