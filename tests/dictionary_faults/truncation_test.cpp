// A real dictionary cut short at each of its areas: the read answers an
// error number or the part that is still whole, never a read outside the
// file or a hang.
#include <gtest/gtest.h>

#include <algorithm>

#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "qarn_walk.h"

namespace {

struct Cut {
    const char* where;
    uint64_t at;
    int error;  // expected error, -1 for "5 or the intact part"
};

TEST(DictionaryTruncation, EveryCutGivesAnErrorOrTheIntactPart) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    ASSERT_GT(s.index_blocks.size(), 4u);
    uint32_t last_block = s.index_blocks.back();
    // The long-form record's block is the one of several physical blocks.
    uint32_t long_block = 0;
    for (uint32_t b : s.index_blocks)
        if (s.CountWord(b) & 0x8000) long_block = b;
    ASSERT_GT(s.BlockBytes(long_block), s.block_size);

    const std::vector<Cut> cuts = {
        {"empty file", 0, 19},
        {"inside the banner", 60, 19},
        {"inside the header-size field", 151, 19},
        {"last byte of the header", 1023, 19},
        {"right after the header", 1024, 5},  // the extended header starts at the end
        {"inside the extended header", s.ext_start + 40, -1},
        {"end of the extended header", s.index_start, 5},  // so does the index
        {"inside the first index entry", s.index_start + 3, -1},
        {"middle of the index block", s.index_start + s.block_size / 2, -1},
        {"start of the data area", s.data_start, -1},
        {"middle of the first data block", s.data_start + s.block_size / 2, 5},
        {"middle of the free blocks", s.BlockOffset(s.first_free) + 3, 5},
        {"middle of the long-form block", s.BlockOffset(long_block) + s.BlockBytes(long_block) / 2, 5},
        {"middle of the last data block", s.BlockOffset(last_block) + s.block_size / 2, 5},
        {"before the last byte", s.bytes.size() - 1, 5},
    };
    std::string path = dir.File("cut.dic");
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.where);
        ASSERT_LT(c.at, s.bytes.size());
        WriteBytes(path, std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + static_cast<long>(c.at)));
        WalkOutcome w;
        {
            TimeBound bound(20);
            w = WalkDictionary(ScratchFolder::Wide(path).c_str());
        }
        if (c.error >= 0) {
            EXPECT_EQ(w.error, c.error);
        } else {
            EXPECT_TRUE(w.error == 0 || w.error == 5) << w.error;
        }
        // What was read is a run of the original entries from the start, whole.
        ASSERT_LE(w.records.size(), s.records.size());
        EXPECT_TRUE(std::equal(w.records.begin(), w.records.end(), s.records.begin()));
        EXPECT_LT(w.records.size(), s.records.size());

        // The dictionary object: an error, or entries that are all original.
        QarnWalkOutcome q;
        {
            TimeBound bound(20);
            q = WalkQarn(ScratchFolder::Wide(path).c_str());
        }
        if (c.error >= 0) {
            EXPECT_EQ(q.error, c.error);
        } else {
            EXPECT_TRUE(q.error == 0 || q.error == 5) << q.error;
        }
        for (const WalkedRecord& r : q.records)
            EXPECT_NE(std::find(s.records.begin(), s.records.end(), r), s.records.end()) << r.key;
    }

    std::printf("Truncation cases: %zu\n", cuts.size());

    // The whole file reads completely.
    WriteBytes(path, s.bytes);
    WalkOutcome whole = WalkDictionary(ScratchFolder::Wide(path).c_str());
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.records, s.records);
    EXPECT_EQ(whole.ext_items, 2);
    EXPECT_EQ(whole.free_runs, 1);
    EXPECT_GT(whole.prefix_hits, 0);
    EXPECT_GT(whole.text_hits, 0);
    QarnWalkOutcome q = WalkQarn(ScratchFolder::Wide(path).c_str());
    EXPECT_EQ(q.error, 0);
    EXPECT_EQ(q.records, s.records);
}

// Lengths from 0 to the whole file in steps of 29 bytes, for a file of a
// few blocks: the property above all along, not just at the chosen places.
TEST(DictionaryTruncation, EveryLengthOfASmallFile) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleOptions small;
    small.records = 8;
    small.records_per_block = 3;
    small.free_blocks = 1;
    SampleImage s = MakeSampleImage(dir, small);
    std::string path = dir.File("cut.dic");
    TimeBound bound(60);
    int lengths = 0;
    for (size_t n = 0; n < s.bytes.size(); n += 29, ++lengths) {
        WriteBytes(path, std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + static_cast<long>(n)));
        WalkOutcome w = WalkDictionary(ScratchFolder::Wide(path).c_str());
        ASSERT_TRUE(w.error == 0 || w.error == 5 || w.error == 19) << n << ": " << w.error;
        ASSERT_LE(w.records.size(), s.records.size());
        ASSERT_TRUE(std::equal(w.records.begin(), w.records.end(), s.records.begin())) << n;
        QarnWalkOutcome q = WalkQarn(ScratchFolder::Wide(path).c_str());
        ASSERT_TRUE(q.error == 0 || q.error == 5 || q.error == 19) << n << ": object error " << q.error;
        for (const WalkedRecord& r : q.records)
            ASSERT_NE(std::find(s.records.begin(), s.records.end(), r), s.records.end()) << n << ": " << r.key;
    }
    std::printf("Truncated lengths of the small file: %d\n", lengths);
}

}  // namespace
