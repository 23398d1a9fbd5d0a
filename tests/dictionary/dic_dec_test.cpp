// The decompressor of stored areas: raw areas are copied, deflated ones
// expand to exactly their stated length, and every length an area states
// is bounded before it is used. The damage table runs each broken area
// into a destination sized exactly to its limit, so that AddressSanitizer
// sees any write or read past what the area and the caller gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "compressed_distribution.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"

namespace {

std::vector<uint8_t> Text(size_t n) {
    std::vector<uint8_t> t;
    const std::string words = "alpha beta gamma delta apple applet applied ";
    while (t.size() < n) t.push_back(static_cast<uint8_t>(words[t.size() % words.size()]));
    return t;
}

TEST(TDicDec, ARawAreaIsCopiedAsItIs) {
    TDicDec dec;
    ASSERT_TRUE(dec.usable());
    // Bytes no inflate would take: only a copy gives them back.
    const std::vector<uint8_t> bytes = {0xFF, 0xFE, 0x00, 0x07, 0x41};
    std::vector<uint8_t> area(4 + bytes.size() + 3, 0xEE);  // 3 bytes: the rest of the run
    WriteLE32(area.data(), TDicDec::kRawArea | 5);
    std::copy(bytes.begin(), bytes.end(), area.begin() + 4);
    std::vector<uint8_t> out(5);
    ASSERT_EQ(dec.Expand(area.data(), area.size(), out.data(), out.size()), 5u);
    EXPECT_EQ(out, bytes);
}

TEST(TDicDec, ADeflatedBlockExpandsToItsLengthAndEndsInAZeroWord) {
    TDicDec dec;
    const std::vector<uint8_t> text = Text(3000);
    std::vector<uint8_t> stored = distribution::StoreArea(text.data(), text.size());
    ASSERT_EQ(stored[3] & 0x80, 0) << "the text should deflate";
    EXPECT_EQ(TDicDec::GetHeader(stored.data()), text.size());
    std::vector<uint8_t> block(3 * 1024, 0);
    WriteLE16(block.data(), 3);  // the count word: 3 blocks
    std::copy(stored.begin(), stored.end(), block.begin() + 2);
    const uint32_t size = TDicDec::ExpandedSize(block.data(), block.size(), 1024);
    ASSERT_EQ(size, text.size() + 4);
    std::vector<uint8_t> image(size + 10, 0xAA);
    ASSERT_EQ(dec.ExpandBlock(block.data(), block.size(), image.data(), image.size()), text.size());
    EXPECT_TRUE(std::equal(text.begin(), text.end(), image.begin() + 2));
    EXPECT_EQ(ReadLE16(image.data() + 2 + text.size()), 0);
    EXPECT_EQ(image[size], 0xAA) << "nothing written behind the terminator";
    // The same decompressor serves the next area.
    const std::vector<uint8_t> other = Text(100);
    std::vector<uint8_t> second = distribution::StoreArea(other.data(), other.size());
    std::vector<uint8_t> out(100);
    EXPECT_EQ(dec.Expand(second.data(), second.size(), out.data(), out.size()), 100u);
    EXPECT_EQ(out, other);
}

constexpr size_t kText = 2000;

// A broken area: built from a sound deflated one of `kText` bytes, expanded
// into `room` bytes.
struct BrokenArea {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t room = kText;
};

TEST(TDicDec, EveryBrokenAreaFailsInsideItsBuffers) {
    const std::vector<uint8_t> text = Text(kText);
    const std::vector<uint8_t> sound = distribution::StoreArea(text.data(), text.size());
    const uint32_t compressed = ReadLE32(sound.data() + 4);
    ASSERT_EQ(sound.size(), 8 + compressed);
    auto set_length = [](std::vector<uint8_t>& a, uint32_t v) { WriteLE32(a.data(), v); };
    auto set_compressed = [](std::vector<uint8_t>& a, uint32_t v) { WriteLE32(a.data() + 4, v); };
    const std::vector<BrokenArea> table = {
        // The room follows the stated length: the stream itself must end there.
        {"expanded length too large", [&](auto& a) { set_length(a, kText + 1); }, kText + 1},
        {"expanded length too small", [&](auto& a) { set_length(a, kText - 1); }},
        {"expanded length past the limit", [&](auto& a) { set_length(a, 0x7FFFFFFF); }},
        {"expanded length past 1032 times the input", [&](auto& a) {
             set_compressed(a, 1);
             set_length(a, 1033);
         }},
        {"expanded length 0", [&](auto& a) { set_length(a, 0); }},
        {"compressed length too large, inside the run", [&](auto& a) {
             a.insert(a.end(), 16, 0);
             set_compressed(a, compressed + 16);
         }},
        {"compressed length past the run", [&](auto& a) { set_compressed(a, compressed + 1); }},
        {"compressed length too small", [&](auto& a) { set_compressed(a, compressed - 1); }},
        {"compressed length 0", [&](auto& a) { set_compressed(a, 0); }},
        {"stream cut short", [&](auto& a) {
             a.resize(8 + compressed / 2);
             set_compressed(a, compressed / 2);
         }},
        {"stream longer than stated", [&](auto& a) {
             const std::vector<uint8_t> more = Text(kText + 500);
             a = distribution::StoreArea(more.data(), more.size());
             set_length(a, kText);
         }},
        {"stream bytes garbled", [&](auto& a) {
             for (size_t i = 8; i < a.size(); i += 7) a[i] ^= 0x5A;
         }},
        {"raw length past the run", [&](auto& a) {
             a.assign(4 + 10, 'r');
             set_length(a, TDicDec::kRawArea | 11);
         }},
        {"raw length past the limit", [&](auto& a) {
             a.assign(4 + kText + 1, 'r');
             set_length(a, TDicDec::kRawArea | (kText + 1));
         }},
        {"raw length 0", [&](auto& a) { set_length(a, TDicDec::kRawArea); }},
        {"area shorter than its header", [&](auto& a) { a.resize(6); }},
    };
    TDicDec dec;
    for (const BrokenArea& b : table) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> area = sound;
        b.damage(area);
        // Exactly the bytes the area has and the room the caller has.
        std::unique_ptr<uint8_t[]> in(new uint8_t[area.size()]);
        std::memcpy(in.get(), area.data(), area.size());
        std::unique_ptr<uint8_t[]> out(new uint8_t[b.room]);
        EXPECT_EQ(dec.Expand(in.get(), area.size(), out.get(), b.room), 0u);
    }
    // Sound again after all of them.
    std::vector<uint8_t> out(kText);
    EXPECT_EQ(dec.Expand(sound.data(), sound.size(), out.data(), out.size()), kText);
    EXPECT_EQ(out, text);
}

TEST(TDicDec, ABlockBufferIsBoundedByThe0x7FFFBlocksOfARun) {
    // Enough input for deflate to reach that far.
    std::vector<uint8_t> block(2 + 8 + 40000, 0);
    WriteLE32(block.data() + 6, 40000);
    // 0x7FFF blocks hold the count word, the expansion and the terminator.
    WriteLE32(block.data() + 2, 0x7FFF * 1024 - 4);
    EXPECT_EQ(TDicDec::ExpandedSize(block.data(), block.size(), 1024), 0x7FFFu * 1024);
    WriteLE32(block.data() + 2, 0x7FFF * 1024 - 3);
    EXPECT_EQ(TDicDec::ExpandedSize(block.data(), block.size(), 1024), 0u);
    EXPECT_EQ(TDicDec::ExpandedSize(block.data(), 1, 1024), 0u);
}

}  // namespace
