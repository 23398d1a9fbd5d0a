#include "dictionary/temp_buff.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TempBuff, HoldsAtMost64Blocks) {
    TempBuff parked;
    uint8_t block[4] = {2, 0x80, 7, 7};
    for (int i = 0; i < 64; ++i) ASSERT_EQ(parked.Add(block, i, 4), 1);
    EXPECT_EQ(parked.Add(block, 64, 4), 0);
    EXPECT_EQ(parked.Count(), 64);
    EXPECT_EQ(parked.BlockUnits(3), 2u);  // bit 15 (32-bit lengths) ignored
    EXPECT_EQ(parked.BlockUnits(99), 0u);
}

TEST(TempBuff, TakeAnswersTheFirstParkedCopy) {
    TempBuff parked;
    uint8_t first[2] = {1, 0}, second[2] = {3, 0};
    parked.Add(first, 5, 2);
    parked.Add(second, 5, 2);
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> got(parked.Take(5, &length));
    ASSERT_TRUE(got);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(parked.BlockUnits(5), 3u);
    int32_t number = 0;
    got.reset(parked.TakeFirst(&number, &length));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(parked.TakeFirst(&number, &length), nullptr);
}

TEST(BitCount, CountsSetBits) {
    EXPECT_EQ(BitCount(0), 0);
    EXPECT_EQ(BitCount(0xFFFFFFFFu), 32);
    EXPECT_EQ(BitCount(0x80000001u), 2);
}

}  // namespace
