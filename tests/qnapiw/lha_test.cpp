// The LHA block codec: round trips, refusals of damaged or oversized
// blocks, and Debian's LHA tools as oracles: our -lh6- streams extract with
// `lha` (lhasa), and -lh5- and -lh6- archives made by `jlha` (jlha-utils)
// decode with our decoder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "engine/lha.h"
#include "legacy_test_util.h"

using namespace qnapiw;

namespace {

// A refusal comes back as *ok false and an empty vector, so callers must look at ok before they
// use the block.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, bool* ok) {
    std::vector<uint8_t> out(data.size() + kLhaHeaderSize);
    size_t n = 0;
    *ok = LhaCompress(data.data(), data.size(), out.data(), out.size(), &n);
    out.resize(*ok ? n : 0);
    return out;
}

bool Decompress(const std::vector<uint8_t>& block, std::vector<uint8_t>* out, size_t capacity) {
    // The 0xEE fill makes bytes that the decoder claims but did not write differ from the expected
    // data. On failure out ends up empty.
    out->assign(capacity, 0xEE);
    size_t n = 0;
    bool ok = LhaDecompress(block.data(), block.size(), out->data(), capacity, &n);
    out->resize(ok ? n : 0);
    return ok;
}

// The checksum is the low byte of the sum of header bytes 2 to 17. Call it after each header edit,
// or the block is refused for its checksum and not for the fault under test. The data after the
// header is not summed.
void Resum(std::vector<uint8_t>& b) {
    b[1] = static_cast<uint8_t>(std::accumulate(b.begin() + 2, b.begin() + 18, 0u));
}

// The same n and seed give the same bytes, and the few repeated words make the text compress well.
// The final cut to n may split a word.
std::vector<uint8_t> Text(size_t n, uint32_t seed) {
    static const char* kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "\x82\xa0\x82\xa2 "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < n) {
        const char* w = kWords[rng() % 6];
        out.insert(out.end(), w, w + strlen(w));
    }
    out.resize(n);
    return out;
}

// The name goes into the shell command unquoted, so pass plain program names.
bool Have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// An LHA archive with one level-0 member whose data is our block's stream.
std::vector<uint8_t> Level0Archive(const std::vector<uint8_t>& block, const std::string& name) {
    // 22 fixed bytes, the name, then the 2-byte CRC: 34 bytes for "member.txt". The size byte
    // leaves out itself and the checksum, giving 32. It is a single byte, so a name may have at
    // most 233 characters.
    std::vector<uint8_t> h(22 + name.size() + 2, 0);
    std::memcpy(h.data() + 2, block.data() + 2, 5);   // method
    std::memcpy(h.data() + 7, block.data() + 7, 8);   // packed and original size
    uint32_t dos_time = (46u << 25) | (1u << 21) | (1u << 16);  // 2026-01-01
    for (int i = 0; i < 4; ++i) h[15 + i] = static_cast<uint8_t>(dos_time >> (8 * i));
    h[19] = 0x20;
    h[20] = 0;  // level 0
    h[21] = static_cast<uint8_t>(name.size());
    std::memcpy(h.data() + 22, name.data(), name.size());
    std::memcpy(h.data() + 22 + name.size(), block.data() + 15, 2);  // CRC
    h[0] = static_cast<uint8_t>(h.size() - 2);
    // The sum runs over the bytes from offset 2 to the end of the header, so it must come after
    // the name and CRC are in place.
    h[1] = static_cast<uint8_t>(std::accumulate(h.begin() + 2, h.end(), 0u));
    std::vector<uint8_t> out = h;
    out.insert(out.end(), block.begin() + kLhaHeaderSize, block.end());
    // A header size of zero ends an LHA archive.
    out.push_back(0);
    return out;
}

// The one member of an archive (level 0 or 2 header) as our block.
std::vector<uint8_t> BlockFromArchive(const std::vector<uint8_t>& a) {
    if (a.size() < 24) return {};
    int level = a[20];
    size_t data_at;
    uint16_t crc;
    // Level 2 gives the whole header size in its first two bytes and has the CRC at 21. Level 0
    // counts from byte 2, hence the + 2, and puts the CRC behind the name, whose length is byte
    // 21.
    if (level == 2) {
        data_at = a[0] | (a[1] << 8);
        crc = static_cast<uint16_t>(a[21] | (a[22] << 8));
    } else {
        data_at = size_t{a[0]} + 2;
        size_t n = a[21];
        crc = static_cast<uint16_t>(a[22 + n] | (a[23 + n] << 8));
    }
    uint32_t packed = a[7] | (a[8] << 8) | (a[9] << 16) | (uint32_t{a[10]} << 24);
    // An archive whose packed size runs past its end gives an empty block, which the caller must
    // check for.
    if (data_at + packed > a.size()) return {};
    std::vector<uint8_t> b(kLhaHeaderSize, 0);
    b[0] = 18;
    // Method and sizes stand at the same offsets in the archive header and in our block, so they
    // are copied as they are. The CRC moves to 15, and byte 17 stays 0 for no extension bytes.
    std::memcpy(b.data() + 2, a.data() + 2, 9);   // method, packed size
    std::memcpy(b.data() + 11, a.data() + 11, 4);  // original size
    b[15] = static_cast<uint8_t>(crc);
    b[16] = static_cast<uint8_t>(crc >> 8);
    Resum(b);
    b.insert(b.end(), a.begin() + static_cast<ptrdiff_t>(data_at), a.begin() + static_cast<ptrdiff_t>(data_at + packed));
    return b;
}

}  // namespace

TEST(Lha, Crc16OfTheCheckString) {
    const char* s = "123456789";
    // 0xBB3D is the published check value of CRC-16/ARC, the CRC that LHA archives use.
    EXPECT_EQ(LhaCrc16(reinterpret_cast<const uint8_t*>(s), 9), 0xBB3D);
}

TEST(Lha, RoundTripsAndRefusesWhatDoesNotShrink) {
    bool ok;
    std::vector<uint8_t> letters(4096, 'a');
    std::vector<uint8_t> block = Compress(letters, &ok);
    ASSERT_TRUE(ok);
    EXPECT_LT(block.size(), 100u);
    EXPECT_EQ(block[0], 18);
    EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 7), "-lh6-");
    EXPECT_EQ(LhaStoredSize(block.data(), block.size()), 4096u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Decompress(block, &back, 4096));
    EXPECT_EQ(back, letters);
    // 40000 and 200000 bytes exceed the 32 KB window of -lh6-, so matches must also work after the
    // window has wrapped. Three bytes cannot shrink, since the header alone is longer.
    for (size_t n : {3u, 100u, 5000u, 40000u, 200000u}) {
        std::vector<uint8_t> text = Text(n, static_cast<uint32_t>(n));
        block = Compress(text, &ok);
        if (n <= 3) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok) << n;
        ASSERT_TRUE(Decompress(block, &back, n)) << n;
        EXPECT_EQ(back, text) << n;
    }
    std::mt19937 rng(7);
    // Random bytes have next to no repeats or skew to code, so the result would not be smaller
    // than the input and the compressor must refuse.
    std::vector<uint8_t> noise(2000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    Compress(noise, &ok);
    EXPECT_FALSE(ok);
}

TEST(Lha, RefusesDamagedAndOversizedBlocks) {
    bool ok;
    std::vector<uint8_t> text = Text(3000, 1);
    std::vector<uint8_t> good = Compress(text, &ok);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> out;
    struct Case { const char* what; std::vector<uint8_t> block; size_t capacity; };
    std::vector<Case> cases;
    {
        auto b = good;
        // Flipping one bit always changes the checksum. Each case starts from a fresh copy of the
        // good block, so one kind of damage is tested at a time.
        b[1] ^= 1;
        cases.push_back({"altered checksum", b, 3000});
    }
    {
        auto b = good;
        b[5] = '7';
        // With the checksum made right again, the method name is what is left to refuse.
        Resum(b);
        cases.push_back({"-lh7-", b, 3000});
    }
    {
        auto b = good;
        // The header stays intact, so this damage can show only while decoding the stream or in
        // the CRC of the result.
        b[40] ^= 0x55;
        cases.push_back({"altered data (CRC)", b, 3000});
    }
    // The block itself is good and claims 3000 bytes. One byte less of room must be refused, not
    // filled with a cut-off result.
    cases.push_back({"a buffer smaller than the claimed size", good, 2999});
    {
        auto b = good;
        b[17] = 4;  // four extension bytes before the data
        Resum(b);
        cases.push_back({"extension bytes past the caller's buffer", b, 3000});
    }
    {
        // The 20-byte form with extension bytes, and with sizes at offsets 11
        // and 12 that disagree.
        std::vector<uint8_t> b(20 + 10, 0);
        b[0] = 20;
        std::memcpy(b.data() + 2, "-lh0-", 5);
        b[8] = 10;   // packed
        b[12] = 10;  // original
        b[18] = 2;   // extension
        // In this form the checksum covers bytes 2 to 6 and 8 to 18. Byte 7 is skipped, and byte
        // 19 is added by the loop and taken off again.
        auto sum20 = [](std::vector<uint8_t>& v) {
            uint32_t s = 0;
            for (int i = 2; i < 7; ++i) s += v[i];
            for (int i = 8; i < 20; ++i) s += v[i];
            s -= v[19];
            v[1] = static_cast<uint8_t>(s);
        };
        sum20(b);
        cases.push_back({"20-byte header with extension bytes", b, 100});
        // Clearing the extension count leaves the sizes as the remaining fault: byte 11 is 0 while
        // byte 12 is 10. The sum covers byte 18, so it is made anew.
        b[18] = 0;
        sum20(b);
        cases.push_back({"20-byte header whose sizes disagree", b, 100});
    }
    {
        auto b = good;
        // The header still claims the full packed size, but only 20 bytes of the stream follow it.
        b.resize(kLhaHeaderSize + 20);  // the stream cut short
        cases.push_back({"a stream cut short", b, 3000});
    }
    for (const Case& c : cases) EXPECT_FALSE(Decompress(c.block, &out, c.capacity)) << c.what;
    // Random damage never writes past the buffer (the sanitizers watch).
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        auto b = good;
        // Only stream bytes are hit, so the header checks pass and the damage reaches the decoder
        // itself. The result is ignored, because a changed byte may by chance get its old value
        // back.
        for (int k = 0; k < 3; ++k) b[kLhaHeaderSize + rng() % (b.size() - kLhaHeaderSize)] = static_cast<uint8_t>(rng());
        Decompress(b, &out, 3000);
    }
}

TEST(Lha, StoredBlockCopies) {
    std::vector<uint8_t> b(kLhaHeaderSize, 0);
    b[0] = 18;
    std::memcpy(b.data() + 2, "-lh0-", 5);
    // Packed and original size must agree in a stored block, here 10 each. The upper bytes of both
    // stay 0 from the fill.
    b[7] = 10;
    b[11] = 10;
    const char* data = "0123456789";
    uint16_t crc = LhaCrc16(reinterpret_cast<const uint8_t*>(data), 10);
    b[15] = static_cast<uint8_t>(crc);
    b[16] = static_cast<uint8_t>(crc >> 8);
    Resum(b);
    b.insert(b.end(), data, data + 10);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decompress(b, &out, 10));
    EXPECT_EQ(std::string(out.begin(), out.end()), data);
}

TEST(Lha, OurStreamsExtractWithLhasa) {
    // Without lhasa this test fails and is not skipped, unlike the jlha test below.
    ASSERT_TRUE(Have("lha")) << "scripts/setup installs lhasa";
    TempFolder dir;
    for (uint32_t seed : {1u, 2u}) {
        // One text fits into the 32 KB window and the other is several times longer, so the
        // outside tool also checks matches across a wrapped window.
        std::vector<uint8_t> text = Text(seed == 1 ? 5000 : 150000, seed);
        bool ok;
        std::vector<uint8_t> block = Compress(text, &ok);
        ASSERT_TRUE(ok);
        std::string archive = dir.File(("ours" + std::to_string(seed) + ".lzh").c_str());
        WriteAll(archive, Level0Archive(block, "member.txt"));
        std::string out = dir.File(("out" + std::to_string(seed)).c_str());
        std::string cmd = "mkdir -p '" + out + "' && lha xqw='" + out + "' '" + archive + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << seed;
        EXPECT_EQ(ReadAll(out + "/member.txt"), text) << seed;
    }
}

TEST(Lha, JlhaArchivesDecodeWithOurDecoder) {
    if (!Have("jlha")) GTEST_SKIP() << "jlha-utils is not installed";
    TempFolder dir;
    std::vector<uint8_t> text = Text(60000, 9);
    WriteAll(dir.File("in.txt"), text);
    for (const char* method : {"5", "6"}) {
        std::string archive = dir.File((std::string("j") + method + ".lzh").c_str());
        // Running inside the folder stores the member under its bare name. The digit after "o"
        // picks the method, 5 or 6.
        std::string cmd = "cd '" + dir.File("") + "' && jlha cqo" + method + " '" + archive + "' in.txt >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::vector<uint8_t> block = BlockFromArchive(ReadAll(archive));
        ASSERT_FALSE(block.empty());
        // This makes sure that jlha really used the method asked for, so that the decoding below
        // tests -lh5- and -lh6- and not a stored copy.
        EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 7), std::string("-lh") + method + "-");
        std::vector<uint8_t> out;
        ASSERT_TRUE(Decompress(block, &out, text.size())) << method;
        EXPECT_EQ(out, text) << method;
    }
}
