// Reading the records of a damaged data block: the walk goes on behind a
// damaged record when the records after it still read cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/block_salvage.h"
#include "dictionary/dic_bytes.h"

namespace {

// Keys "apple00" ... with bodies "body<i>"; record offsets in `heads`.
std::vector<uint8_t> MakeBlock(int count, std::vector<uint32_t>* heads) {
    BlockImageBuilder builder(1024);
    for (int i = 0; i < count; ++i) {
        char key[16], body[16];
        std::snprintf(key, sizeof key, "apple%02d", i);
        std::snprintf(body, sizeof body, "body%d", i);
        EXPECT_TRUE(builder.Add(reinterpret_cast<const uint8_t*>(key), 0,
                                reinterpret_cast<const uint8_t*>(body), static_cast<uint32_t>(std::strlen(body))));
    }
    std::vector<uint8_t> image = builder.Finish();
    BlockRecordWalker walker(image.data(), image.size());
    RecordView view;
    while (walker.Next(&view) > 0) heads->push_back(view.offset);
    return image;
}

std::vector<std::string> Keys(const std::vector<uint8_t>& image, const char* upper, int* resynced) {
    SalvageWalker walker(image.data(), image.size(), reinterpret_cast<const uint8_t*>(upper));
    std::vector<std::string> keys;
    RecordView view;
    while (walker.Next(&view) > 0) {
        std::string key(reinterpret_cast<const char*>(walker.key()));
        std::string body(reinterpret_cast<const char*>(view.body), view.body_length);
        EXPECT_EQ(body, "body" + std::to_string(std::stoi(key.substr(5)))) << key;
        keys.push_back(key);
    }
    *resynced = walker.resynced();
    return keys;
}

struct SalvageCase {
    const char* name;
    int damaged;          // record whose head is broken, -1 none
    bool break_key;       // also its key (no NUL left in the block)
    const char* upper;
    int kept;             // records read of 6
    int resynced;
};

const SalvageCase kCases[] = {
    {"Healthy", -1, false, nullptr, 6, 0},
    {"FirstLengthBroken", 0, false, nullptr, 5, 1},
    {"MiddleLengthBroken", 3, false, nullptr, 5, 1},
    {"LastLengthBroken", 5, false, nullptr, 5, 0},
    // Without the damaged record's key the records behind it cannot be
    // decoded: the rest of the block is given up.
    {"KeyOfTheDamagedRecordLost", 3, true, nullptr, 3, 0},
    // Records at or above the next block's first key are not this block's.
    {"UpperBoundRefusesTheResync", 3, false, "apple04", 3, 0},
};

class Salvage : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(Salvage, KeepsEveryRecordThatStillReads) {
    const SalvageCase& c = GetParam();
    std::vector<uint32_t> heads;
    std::vector<uint8_t> image = MakeBlock(6, &heads);
    if (c.damaged >= 0) {
        uint32_t at = heads[c.damaged];
        WriteLE16(image.data() + at, 0xFFF0);
        if (c.break_key) {
            // The key suffix and everything behind it up to the end lose
            // their zero bytes.
            for (size_t i = at + 4; i < image.size(); ++i)
                if (image[i] == 0) image[i] = 'z';
        }
    }
    int resynced = 0;
    std::vector<std::string> keys = Keys(image, c.upper, &resynced);
    EXPECT_EQ(static_cast<int>(keys.size()), c.kept);
    EXPECT_EQ(resynced, c.resynced);
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    if (c.damaged >= 0) {
        for (const std::string& k : keys) EXPECT_NE(k, "apple0" + std::to_string(c.damaged));
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Salvage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
