/*
 * Runs a TDataBuf over the in-memory MemoryBlocks store and checks it from two sides: the buffer's
 * own state, and what reached the store. Every test builds a fresh store and calls Init with that
 * store's block size before using the buffer in any other way. The store's written_blocks list
 * shows when a write happens, which is how write-through and cache mode are told apart.
 */
#include "dictionary/data_buf.h"

#include <gtest/gtest.h>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"

namespace {

TEST(TDataBuf, CountWordZeroAllocatesOneBlock) {
    MemoryBlocks blocks(1024, 4);
    TDataBuf buf(&blocks);
    ASSERT_TRUE(buf.Init(1024));
    // A count word of 0 still stands for one block, so the image is 1 * 1024 bytes.
    ASSERT_NE(buf.Alloc(3, 0), nullptr);
    EXPECT_EQ(buf.capacity(), 1u);
    EXPECT_EQ(buf.current_block(), 3);
    EXPECT_EQ(buf.ImageBytes(), 1024u);
}

TEST(TDataBuf, ReserveKeepsALargerImage) {
    MemoryBlocks blocks(1024, 8);
    TDataBuf buf(&blocks);
    buf.Init(1024);
    buf.Alloc(1, 3);
    uint8_t* image = buf.image();
    // Three blocks are already held and one is asked for, so the same pointer comes back and the
    // capacity stays 3. The word at the start of the image follows the request, 1, not the
    // capacity.
    EXPECT_EQ(buf.Reserve(5, 1), image);
    EXPECT_EQ(buf.capacity(), 3u);
    EXPECT_EQ(ReadLE16(image), 1);
    EXPECT_NE(buf.Reserve(5, 4), nullptr);
    EXPECT_EQ(buf.capacity(), 4u);
}

TEST(TDataBuf, WriteThroughWritesAtOnceAndCacheModeWhenAnotherBlockIsMarked) {
    MemoryBlocks blocks(1024, 16);
    TDataBuf buf(&blocks);
    buf.Init(1024);
    buf.Alloc(7, 1);
    ASSERT_EQ(buf.MarkDirty(7), 0);
    EXPECT_EQ(blocks.written_blocks, std::vector<int32_t>{7});

    blocks.written_blocks.clear();
    buf.SetCacheMode(1);
    buf.Alloc(7, 1);
    ASSERT_EQ(buf.MarkDirty(7), 0);
    EXPECT_TRUE(blocks.written_blocks.empty());
    // The buffer has one image, so marking block 9 while 7 is still pending pushes 7 out first.
    // Block 9 then waits for Flush.
    ASSERT_EQ(buf.MarkDirty(9), 0);
    EXPECT_EQ(blocks.written_blocks, std::vector<int32_t>{7});
    ASSERT_TRUE(buf.Flush());
    EXPECT_EQ(blocks.written_blocks, (std::vector<int32_t>{7, 9}));
    EXPECT_FALSE(buf.dirty());
}

TEST(TDataBuf, FailedFlushLeavesTheImageDirty) {
    MemoryBlocks blocks(1024, 4);
    TDataBuf buf(&blocks);
    buf.Init(1024);
    buf.SetCacheMode(1);
    buf.Alloc(2, 1);
    buf.MarkDirty(2);
    blocks.fail_writes = true;
    EXPECT_FALSE(buf.Flush());
    EXPECT_TRUE(buf.dirty());
}

TEST(TDataBuf, CountWordComesFromTheImageOrTheFile) {
    MemoryBlocks blocks(1024, 4);
    WriteLE16(blocks.At(2), 0x8003);
    TDataBuf buf(&blocks);
    buf.Init(1024);
    // Nothing has been allocated yet, so the word can only come from the store.
    EXPECT_EQ(buf.GetCountWord(2), 0x8003);
    buf.Alloc(1, 2);
    EXPECT_EQ(buf.GetCountWord(1), 2);
    buf.SetBlockCount(5);
    EXPECT_EQ(buf.count_word(), 5);
    buf.SetHead(0x8001, 1);
    buf.SetBlockCount(3);
    EXPECT_EQ(buf.count_word(), 0x8003);  // bit 15 kept
    EXPECT_TRUE(buf.WriteCountWord(3, 0x0007));
    EXPECT_EQ(ReadLE16(blocks.At(3)), 7);
    EXPECT_EQ(buf.GetCountWord(9), -1);  // past the blocks: the read comes short
    buf.ShiftBlocks(0, 1024);
    EXPECT_EQ(buf.current_block(), 0);
}

}  // namespace
