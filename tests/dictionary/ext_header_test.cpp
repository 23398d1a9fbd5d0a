/*
 * Checks the named items of a header area in memory and in stored form. Set fills an array,
 * Serialize lays it out as bytes padded to a multiple of 1024, and Parse reads such bytes back.
 * Parse must also accept cut and altered areas without reporting items larger than its input.
 */
#include "dictionary/ext_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dic_test_util.h"

namespace {

TEST(THeaderArray, ItemsSerialiseAsLengthNameNulValue) {
    THeaderArray items;
    ASSERT_TRUE(items.Set("qarn-txd-type", K("3"), 1));
    ASSERT_TRUE(items.Set("qarn-txd-time", K("1234"), 4));
    std::vector<uint8_t> area = items.Serialize();
    ASSERT_EQ(area.size(), 1024u);
    // The length word counts the name, its NUL and the value, but not itself: 13 + 1 + 1 = 15 for
    // the first item, 13 + 1 + 4 = 18 for the second.
    EXPECT_EQ(Hex(area.data(), 16), "0f007161726e2d7478642d7479706500");
    EXPECT_EQ(Hex(area.data() + 16, 1), "33");
    EXPECT_EQ(Hex(area.data() + 17, 20), "12007161726e2d7478642d74696d650031323334");
    EXPECT_EQ(Hex(area.data() + 37, 4), "00000000");  // end mark, then zeros
    EXPECT_EQ(items.StoredSize(), 17u + 20 + 2);
}

TEST(THeaderArray, AreaSizeRoundsUpTo1024) {
    THeaderArray items;
    EXPECT_EQ(items.AreaSize(), 0u);
    // One item of 1022 bytes with its length word, then the end mark: 1024.
    std::vector<uint8_t> value(1019, 'v');
    ASSERT_TRUE(items.Set("a", value.data(), 1018));
    EXPECT_EQ(items.StoredSize(), 1024u);
    EXPECT_EQ(items.AreaSize(), 1024u);
    // One more value byte makes 1025 stored bytes, so the area grows by a whole 1024.
    ASSERT_TRUE(items.Set("a", value.data(), 1019));
    EXPECT_EQ(items.AreaSize(), 2048u);
}

TEST(THeaderArray, GetFindsValuesBySetReplacesThem) {
    THeaderArray items;
    items.Set("name", K("first"), 5);
    items.Set("name", K("second value"), 12);
    EXPECT_EQ(items.Count(), 1);
    uint32_t n = 0;
    const uint8_t* v = items.Get("name", &n);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(n, 12u);
    // The string compare needs a NUL behind the value, which the reported length of 12 leaves out.
    EXPECT_STREQ(reinterpret_cast<const char*>(v), "second value");
    EXPECT_EQ(items.Get("nam"), nullptr);
    EXPECT_EQ(items.Get("names"), nullptr);
}

TEST(THeaderArray, ParseRoundTripsAndStopsAtTheAreaEnd) {
    THeaderArray items;
    items.Set("x", K("1"), 1);
    items.Set("long-name", K("value"), 5);
    std::vector<uint8_t> area = items.Serialize();
    THeaderArray back;
    ASSERT_TRUE(back.Parse(area.data(), area.size()));
    EXPECT_EQ(back.Serialize(), area);
    // Damaged lengths and cut areas never read past the bytes given.
    ForEachTruncation(std::vector<uint8_t>(area.begin(), area.begin() + 30), [](const std::vector<uint8_t>& cut) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[cut.size() + 1]);
        if (!cut.empty()) std::memcpy(exact.get(), cut.data(), cut.size());
        THeaderArray a;
        EXPECT_TRUE(a.Parse(exact.get(), cut.size()));
        for (int i = 0; i < a.Count(); ++i) EXPECT_LE(a.Item(i).length + 2u, cut.size());
    });
    ForEachBitFlip(area, 24, [](const std::vector<uint8_t>& bad) {
        THeaderArray a;
        EXPECT_TRUE(a.Parse(bad.data(), bad.size()));
        // The 2 allows for the end mark, which StoredSize counts even if the items fill the area
        // to its last byte.
        EXPECT_LE(a.StoredSize(), bad.size() + 2);
    });
}

}  // namespace
