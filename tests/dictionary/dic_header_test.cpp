#include "dictionary/dic_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/file_buf.h"
#include "foundation/encodings.h"

namespace {

struct FieldCase {
    size_t offset;
    size_t width;
    const char* hex;
};

class NewHeaderBytes : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NewHeaderBytes, MatchTheNewFileLayout) {
    DicHeader h;
    h.MakeNew(0x09, 0x12345678);
    EXPECT_EQ(Hex(h.bytes() + GetParam().offset, GetParam().width), GetParam().hex) << "offset " << GetParam().offset;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NewHeaderBytes,
    ::testing::Values(
        // 13 spaces, 15 '=', " Dictionary for QARN ", 15 '=', 7 spaces, 0x81 0x40, 7 spaces, 20 zeros.
        FieldCase{0, 13, "20202020202020202020202020"},
        FieldCase{13, 15, "3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d"},
        FieldCase{28, 21, "2044696374696f6e61727920666f72205141524e20"},
        FieldCase{49, 15, "3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d"},
        FieldCase{64, 16, "20202020202020814020202020202020"},
        FieldCase{80, 20, "0000000000000000000000000000000000000000"},
        FieldCase{100, 40, "00000000000000000000000000000000000000000000000000000000000000000000000000000000"},
        FieldCase{140, 2, "0a06"},          // version 0x060A
        FieldCase{142, 4, "00000000"},
        FieldCase{146, 2, "0004"},          // block size 1024
        FieldCase{148, 2, "0000"},          // index blocks
        FieldCase{150, 2, "0004"},          // header size 1024
        FieldCase{152, 2, "0000"},
        FieldCase{154, 2, "ffff"},
        FieldCase{156, 4, "00000000"},
        FieldCase{160, 4, "00000000"},      // records
        FieldCase{164, 4, "00090120"},      // reserved, type flags, 1, type mark
        FieldCase{168, 4, "00000000"},
        FieldCase{182, 2, "0000"},
        FieldCase{184, 4, "00000000"},      // extended-header size
        FieldCase{188, 4, "ffffffff"},      // first free block -1
        FieldCase{192, 8, "0000000000000000"},
        FieldCase{200, 8, "0000000000000000"},
        FieldCase{232, 4, "00000000"},
        FieldCase{236, 4, "78563412"},      // language processor
        FieldCase{256, 16, "00000000000000000000000000000000"}));

TEST(DicHeader, NewHeaderCarriesTheCheckOfItsFirst252Bytes) {
    DicHeader h;
    h.MakeNew(0x08, 1);
    EXPECT_EQ(h.Get32(DicHeader::kCheck), h.ComputeCheck());
    h.bytes()[100] = 'x';
    EXPECT_NE(h.Get32(DicHeader::kCheck), h.ComputeCheck());
}

struct OpenCase {
    uint16_t version;
    uint8_t flags;
    bool read_only;
    int expected;
};

class OpenChecks : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenChecks, GiveTheEngineErrors) {
    DicHeader h;
    h.MakeNew(GetParam().flags, 1);
    h.Set16(DicHeader::kVersion, GetParam().version);
    if (GetParam().flags & 0x40) {
        h.bytes()[DicHeader::kCompression] = 0x04;
        h.UpdateCheck();
    }
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, GetParam().read_only), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenChecks,
                         ::testing::Values(OpenCase{0x060A, 0x09, false, 0}, OpenCase{0x0600, 0x08, false, 0},
                                           OpenCase{0x06FF, 0x08, false, 0}, OpenCase{0x050A, 0x08, false, 6},
                                           OpenCase{0x070A, 0x08, true, 6}, OpenCase{0x060A, 0x00, false, 28},
                                           OpenCase{0x060A, 0x18, false, 28}, OpenCase{0x060A, 0x88, false, 28},
                                           OpenCase{0x060A, 0x88, true, 0}, OpenCase{0x060A, 0x48, true, 0},
                                           OpenCase{0x060A, 0x48, false, 9}));

TEST(DicHeader, OtherDamageIsRefused) {
    struct Damage {
        size_t offset;
        uint8_t value;
        int expected;
    } cases[] = {
        {151, 0x00, 19},  // header size 0
        {151, 0x08, 19},  // header size 2048
        {167, 0x21, 28},  // type mark
        {164, 0x01, 28},  // reserved byte
        {147, 0x00, 19},  // block size 0
    };
    for (const Damage& d : cases) {
        DicHeader h;
        h.MakeNew(0x08, 1);
        h.bytes()[d.offset] = d.value;
        EXPECT_EQ(h.Validate(DicHeader::kKindQarn, false), d.expected) << d.offset;
    }
}

TEST(DicHeader, DistributionDictionaryNeedsItsCheckAndCompressionFlags) {
    DicHeader h;
    h.MakeNew(0x48, 1);
    h.bytes()[DicHeader::kCompression] = 0x04;
    h.UpdateCheck();
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), 0);
    h.bytes()[DicHeader::kCheck] ^= 1;
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), 28);
    h.UpdateCheck();
    h.bytes()[203] = 1;  // reserved bytes must be zero
    h.UpdateCheck();
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), 28);
    h.bytes()[203] = 0;
    h.bytes()[DicHeader::kCompression] = 0x14;  // bits 4-7 must be clear
    h.UpdateCheck();
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), 28);
}

// Offset 200 counts only when it is not zero, has bits 4-7 clear and the
// seven bytes behind it are zero; then bit 3 says the index is stored, bit 2
// the data blocks. Which of them the open needs a decompressor for depends
// on the index form and the distribution flag.
TEST(DicHeader, CompressionFlagsCountOnlyWhenValid) {
    struct Case {
        uint8_t flags;
        size_t dirty_byte;  // 0: bytes 201-207 stay zero
        uint8_t type_flags;
        bool wide_index;
        bool valid, index, data, decompressor;
    } cases[] = {
        {0x0C, 0, 0x49, false, true, true, true, true},
        {0x08, 0, 0x49, true, true, true, false, true},
        {0x04, 0, 0x49, true, true, false, true, true},
        {0x00, 0, 0x49, false, false, false, false, false},
        {0x1C, 0, 0x49, false, false, false, false, false},  // bit 4
        {0x8C, 0, 0x49, false, false, false, false, false},  // bit 7
        {0x0C, 201, 0x49, false, false, false, false, false},
        {0x0C, 207, 0x49, false, false, false, false, false},
        // Bits the format gives no meaning: the flags count, nothing is stored.
        {0x03, 0, 0x49, false, true, false, false, false},
        // Without the distribution flag: the 16-bit index reader expands,
        // the 32-bit one and the data layer do not.
        {0x0C, 0, 0x09, false, true, true, true, true},
        {0x0C, 0, 0x09, true, true, true, true, false},
        {0x04, 0, 0x09, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.flags} << " " << c.dirty_byte << " " << int{c.type_flags}
                                        << " " << c.wide_index);
        DicHeader h;
        h.MakeNew(c.type_flags, 1);
        h.bytes()[DicHeader::kCompression] = c.flags;
        if (c.dirty_byte) h.bytes()[c.dirty_byte] = 1;
        h.bytes()[DicHeader::kIndexWidth] = c.wide_index ? 1 : 0;
        EXPECT_EQ(h.IsIndexCompressed(), c.index);
        EXPECT_EQ(h.IsDataCompressed(), c.data);
        EXPECT_EQ(h.NeedsDecompressor(), c.decompressor);
        h.UpdateCheck();
        // A distribution needs valid flags of either kind.
        if (c.type_flags & DicHeader::kTypeDistribution) {
            EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), c.valid ? 0 : 28);
        }
    }
}

// An index written back plain drops the compression bit of the index, and
// the byte goes with it when nothing else is left.
TEST(DicHeader, APlainIndexWriteClearsTheIndexBit) {
    DicHeader h;
    h.MakeNew(0x09, 1);
    h.bytes()[DicHeader::kCompression] = 0x0C;
    h.ClearIndexCompression();
    EXPECT_EQ(h.CompressionFlags(), 0x04);
    h.bytes()[DicHeader::kCompression] = 0x08;
    h.ClearIndexCompression();
    EXPECT_EQ(h.CompressionFlags(), 0x00);
    // Flags that never counted are not the writer's to change.
    h.bytes()[DicHeader::kCompression] = 0x18;
    h.ClearIndexCompression();
    EXPECT_EQ(h.CompressionFlags(), 0x18);
}

TEST(DicHeader, PrepareWriteFillsTheCountsAndRaisesTheHighWaterMark) {
    DicHeader h;
    h.MakeNew(0x08, 1);
    h.Set16(DicHeader::kCounter, 7);
    DicHeader::Counts c;
    c.records = 5;
    c.index_area_bytes = 1025;
    c.index_entries = 3;
    c.data_blocks = 9;
    c.first_free = 4;
    c.wide_index = true;
    c.modify_count = 77;
    h.PrepareWrite(c);
    EXPECT_EQ(h.RecordCount(), 5u);
    EXPECT_EQ(h.Get16(DicHeader::kCounterHigh), 7);
    EXPECT_EQ(h.IndexBlocks(), 2);
    EXPECT_EQ(h.IndexEntries(), 3u);
    EXPECT_EQ(h.DataBlocks(), 9u);
    EXPECT_EQ(h.FirstFree(), 4);
    EXPECT_TRUE(h.WideIndex());
    EXPECT_EQ(h.ModifyCount(), 77u);
    EXPECT_EQ(h.Get32(DicHeader::kCheck), h.ComputeCheck());
    h.Set16(DicHeader::kCounter, 3);
    h.PrepareWrite(c);
    EXPECT_EQ(h.Get16(DicHeader::kCounterHigh), 7);  // never lowered
}

// The title is cut at 39 bytes, before a character that would not fit whole.
TEST(DicHeaderTitle, CutsOnACharacterBoundary) {
    struct TitleCase {
        std::u16string title;
    } cases[] = {
        {u"Short title"},
        {std::u16string(60, u'a')},
        {u"\u82f1\u548c\u8f9e\u5178\u82f1\u548c\u8f9e\u5178\u82f1\u548c\u8f9e\u5178\u82f1\u548c\u8f9e\u5178\u82f1\u548c"
         u"\u8f9e\u5178\u82f1\u548c\u8f9e\u5178"},
        {u"abc\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"},
        {u"\u0416\u0436\u3042\u0416\u3042\u0436\u3042\u0416\u3042\u0436\u3042\u0416\u3042\u0436\u3042\u0416\u3042"},
    };
    for (const TitleCase& c : cases) {
        DicHeader h;
        h.MakeNew(0x08, 1);
        h.SetTitle(c.title.c_str());
        size_t n = h.TitleByteLength();
        EXPECT_LE(n, 39u);
        EXPECT_EQ(h.bytes()[DicHeader::kTitle + 39], 0);
        std::unique_ptr<char16_t[]> back(h.TitleText());
        std::u16string text(back.get());
        // What comes back is a whole-character prefix of the title, and the
        // next character would not have fitted.
        ASSERT_EQ(c.title.compare(0, text.size(), text), 0);
        EXPECT_EQ(n, static_cast<size_t>(Bocu1Encode(text.c_str(), nullptr, nullptr)));
        if (text.size() < c.title.size()) {
            size_t next = text.size() + ((c.title[text.size()] & 0xFC00) == 0xD800 ? 2 : 1);
            std::u16string longer = c.title.substr(0, next);
            EXPECT_GT(Bocu1Encode(longer.c_str(), nullptr, nullptr), 39);
        }
    }
}

TEST(DicHeaderFile, WritesAndReadsTheImage) {
    TempFolder dir;
    FileBuf file;
    ASSERT_EQ(file.Create(dir.File16("a.dic").c_str()), 0);
    DicHeader h;
    h.MakeNew(0x09, 42);
    h.SetTitle(u"Test");
    ASSERT_EQ(h.WriteTo(file), 0);
    DicHeader back;
    ASSERT_EQ(back.ReadFrom(file), 0);
    EXPECT_EQ(std::memcmp(back.bytes(), h.bytes(), DicHeader::kSize), 0);
    EXPECT_EQ(file.Size(), 1024);
    // A short file is not a dictionary of this system.
    ASSERT_EQ(file.Truncate(600), 0);
    EXPECT_EQ(back.ReadFrom(file), 19);
}

}  // namespace
