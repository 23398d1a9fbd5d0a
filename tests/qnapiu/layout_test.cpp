// The file layout as the engine writes and reads it: a new file's header,
// the open checks, block splitting against growing, the extended header's
// area, and images made by the independent writer.
#include <gtest/gtest.h>

#include <cstring>

#include "dictionary/qarn_data.h"
#include "gen5_image.h"
#include "gen5_test_util.h"

using namespace gen5test;
using qnapiu::Japa;
using qnapiu::Qarn;

namespace {

// Compares the engine with bytes instead of with itself: files it wrote are taken apart by
// gen5::Read, and images laid out by gen5::Write are opened with Qarn. Several tests patch header
// bytes at fixed offsets, either to trip one open check or to make a small file claim many
// records. A dictionary is closed before its file is read as bytes, so that the file is complete;
// header, index and block buffer are looked at through the open object. The search tests at the
// end count the answers of a walk, where 1 is a record, 0 the end of a block and -2 the end of the
// search.
std::string NewFile(const TempDir& dir, const std::string& name, int type = 9) {
    std::string path = dir.File(name);
    Qarn q;
    EXPECT_EQ(q.Create(U16(path).c_str(), u"", type, 0), 0);
    q.Close();
    return path;
}

std::string Hex(const std::string& bytes, size_t at, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        // Without the cast a byte from 0x80 up could be negative and index before the digits. The
        // caller keeps at + n within the string.
        out += digits[static_cast<uint8_t>(bytes[at + i]) >> 4];
        out += digits[static_cast<uint8_t>(bytes[at + i]) & 15];
    }
    return out;
}

int OpenError(const std::string& path, bool read_only) {
    Qarn q;
    // OpenFile is called directly because Open may fall back to read-only, which would hide the
    // error of the writing mode.
    int r = read_only ? q.OpenReadOnly(U16(path).c_str()) : q.OpenFile(U16(path).c_str(), false);
    return r == 0 ? 0 : q.error();
}

Japa Text(const std::u16string& translation) {
    Japa j;
    j.translation = translation;
    return j;
}

}  // namespace

TEST(Gen5Header, NewFileIsExactlyTheHeader) {
    TempDir dir;
    std::string a = ReadFile(NewFile(dir, "a.dic"));
    // A second file made the same way shows which bytes differ from file to file.
    std::string b = ReadFile(NewFile(dir, "b.dic"));
    ASSERT_EQ(a.size(), 256u);
    struct Field {
        size_t at, n;
        const char* hex;
    };
    // The bytes stand in file order, low byte first: "00 01" at 146 is the unit size 256, and "10
    // 27" at 144 is 10000. The word at 148 counts the 256-byte units of the index, none in a new
    // file.
    for (const Field& f : {Field{140, 2, "00 05"}, Field{142, 2, "F8 00"}, Field{144, 2, "10 27"},
                           Field{146, 2, "00 01"}, Field{148, 2, "00 00"}, Field{150, 2, "00 01"},
                           Field{154, 2, "FF FF"}, Field{165, 1, "09"}, Field{166, 1, "01"}, Field{167, 1, "20"},
                           Field{184, 4, "00 00 00 00"}, Field{188, 4, "FF FF FF FF"}, Field{192, 4, "00 00 00 00"},
                           Field{196, 4, "00 00 00 00"}})
        EXPECT_EQ(Hex(a, f.at, f.n), f.hex) << "offset " << f.at;
    EXPECT_EQ(a.substr(100, 40), std::string(40, '\0'));
    EXPECT_NE(a.substr(216, 8), b.substr(216, 8)) << "each file draws its own identifier";
    // Opened for writing and closed without a change, the file stays as
    // it was, and no journal is left beside it.
    const std::string path = dir.File("a.dic");
    Qarn q;
    ASSERT_EQ(q.Open(U16(path).c_str()), 0);
    EXPECT_EQ(q.open_mode(), Qarn::kReadWrite);
    q.Close();
    EXPECT_EQ(ReadFile(path), a);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

TEST(Gen5Header, OpenChecksInTheirOrder) {
    TempDir dir;
    const std::string good = ReadFile(NewFile(dir, "good.dic"));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int read_write_error, read_only_error;
    };
    // Each case changes one value of a good header and gives the error for writing, then for
    // reading only. Type 137 is 9 with the top bit set: it is refused for writing with 28 but
    // opens for reading.
    for (const Case& c : {Case{"type 8", 165, 8, 0, 0}, Case{"type 9", 165, 9, 0, 0}, Case{"type 0", 165, 0, 28, 28},
                          Case{"type 137", 165, 137, 28, 0}, Case{"header size", 151, 0, 19, 19},
                          Case{"version 6", 141, 6, 6, 6}, Case{"type mark", 167, 0x21, 28, 28},
                          Case{"byte 164", 164, 1, 28, 28}, Case{"unit size 16", 146, 16, 19, 19}}) {
        // A fresh copy each time, so that no case inherits the change of the one before.
        std::string bytes = good;
        bytes[c.at] = static_cast<char>(c.value);
        // The unit size is a word. With its high byte left at 1 the value would be 0x0110 = 272
        // and not 16.
        if (c.at == 146) bytes[147] = 0;
        std::string path = dir.File("case.dic");
        WriteFile(path, bytes);
        EXPECT_EQ(OpenError(path, false), c.read_write_error) << c.what;
        EXPECT_EQ(OpenError(path, true), c.read_only_error) << c.what;
    }
    std::string path = dir.File("short.dic");
    // 100 bytes are less than the 256-byte header, which gives the same error as a wrong header
    // size.
    WriteFile(path, good.substr(0, 100));
    EXPECT_EQ(OpenError(path, true), 19);
    // Open falls back to read-only only for error 16: type 137 stays refused.
    WriteFile(path, [&] {
        std::string b = good;
        b[165] = static_cast<char>(137);
        return b;
    }());
    Qarn q;
    EXPECT_EQ(q.Open(U16(path).c_str()), -1);
    EXPECT_EQ(q.error(), 28);
}

TEST(Gen5Blocks, RecordLimitOfABlock) {
    struct Case {
        uint32_t records, limit;
    };
    // The limit rises by 32 when the record count reaches limit times a factor, and the factor
    // starts at 8 and doubles with each step: 256 * 8 = 2048, 288 * 16 = 4608, 608 * 16384 =
    // 9961472, 640 * 32768 = 20971520. The cases stand on or next to these bounds.
    for (const Case& c : {Case{0, 256}, Case{2000, 256}, Case{2047, 256}, Case{2048, 288}, Case{4607, 288},
                          Case{5000, 320}, Case{9961472, 640}, Case{20971519, 640}, Case{20971520, 672}})
        EXPECT_EQ(HQarnData::SplitThreshold(c.records), c.limit) << c.records;
}

TEST(Gen5Blocks, FullBlockSplitsOrGrowsByTheDictionarySize) {
    // One block of 120 units holding 300 records, nearly full.
    gen5::Layout layout;
    gen5::Block block;
    for (int i = 0; i < 300; ++i) {
        char key[8];
        // Zero padding makes the number order the key order, which the records of a block must
        // have.
        std::snprintf(key, sizeof key, "k%04d", i);
        block.records.push_back({key, 0, ""});
    }
    // Bodies of 90 bytes, the first one longer so that the records and
    // their block word take 30,708 bytes: 120 units, 8 bytes to spare.
    size_t bytes = 2;
    std::string previous;
    for (auto& r : block.records) {
        r.body.assign(90, 'b');
        // A record stores only the part of its key that differs from the key before. "k0000" comes
        // first and costs 4 + 5 + 1 + 90 = 100 bytes; "k0001" shares four bytes with it and costs
        // 4 + 1 + 1 + 90 = 96.
        bytes += 4 + (r.key.size() - (previous.empty() ? 0 : gen5::Common(previous, r.key))) + 1 + r.body.size();
        previous = r.key;
    }
    block.records[0].body.append(30708 - bytes, 'b');
    layout.blocks = {block};
    std::string image = gen5::Write(layout);
    const size_t data = 256 + size_t{gen5::Get16(image, 148)} * 256;
    // The low 15 bits of a block's first word are its size in units. If they are not 120, the
    // block is not as full as the test assumes.
    ASSERT_EQ(gen5::Get16(image, data) & 0x7FFF, 120);
    ASSERT_FALSE(image.empty());
    TempDir dir;
    // The count in the header, not the 300 records really there, selects the limit: 2000 gives 256
    // and 5000 gives 320.
    for (uint32_t count : {2000u, 5000u}) {
        std::string bytes = image;
        gen5::Put32(bytes, 160, count);
        std::string path = dir.File("full.dic");
        WriteFile(path, bytes);
        Qarn q;
        ASSERT_EQ(q.Open(U16(path).c_str()), 0);
        Japa j = Text(std::u16string(100, u'x'));
        // The key sorts after all others, so the record goes to the end of the block, and its
        // hundred characters do not fit in the few bytes left.
        ASSERT_EQ(q.Record(K("k9999"), &j, true), 0);
        if (count == 2000) {
            EXPECT_EQ(q.index()->Count(), 2) << "300 records pass the limit of 256: the block splits";
        } else {
            ASSERT_EQ(q.index()->Count(), 1) << "the limit is 320: the block grows";
            // The buffer holds whichever block was read last, so the block is loaded before its
            // size is asked for.
            ASSERT_EQ(q.data()->ReadBlock(static_cast<int32_t>(q.index()->Block(0))), 0);
            EXPECT_EQ(q.data()->buffer()->BlockCount(), 121u);
        }
        q.Close();
        // The record count was set by hand above; everything else holds.
        gen5::Contents c = gen5::Read(ReadFile(path));
        ASSERT_EQ(c.faults, std::vector<std::string>{"record count"});
        EXPECT_EQ(c.records.size(), 301u);
        // The engine adds one to the count it found, 2000 to 2001, and does not count the records
        // again.
        EXPECT_EQ(c.record_count, count + 1);
    }
}

TEST(Gen5ExtHeader, GrowsInStepsOf256AndMovesTheAreas) {
    TempDir dir;
    std::string path = dir.File("ext.dic");
    Qarn q;
    ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
    ASSERT_TRUE(q.SetExtHeaderInt("small", 7));
    // The word at 184 is the size of the extended header's area. One short item already takes a
    // full step of 256.
    EXPECT_EQ(gen5::Get32(std::string(reinterpret_cast<char*>(q.header()), 256), 184), 256u);
    // Records go in before the area grows, so that there are index and data bytes to move and to
    // find again.
    for (int i = 0; i < 50; ++i) {
        Japa j = Text(u"entry " + U16(std::to_string(i)));
        ASSERT_EQ(q.Record(U16("word" + std::to_string(i)).c_str(), &j, true), 0);
    }
    const uint64_t data_before = q.data()->data_start();
    // Items of 300 bytes: 2 + "small\0" "7" + 2 + "big\0" + 280 + 2.
    std::u16string value(280, u'v');
    ASSERT_TRUE(q.SetExtHeaderStr("big", value.c_str()));
    // The sum is 297 bytes, over the first step of 256, so the area becomes 512.
    EXPECT_EQ(q.ExtHeaderSize(), 2u + 7 + 2 + 284 + 2);
    EXPECT_EQ(gen5::Get32(std::string(reinterpret_cast<char*>(q.header()), 256), 184), 512u);
    EXPECT_EQ(q.data()->data_start(), data_before + 256) << "the index and data areas move by 256 bytes";
    EXPECT_EQ(q.index()->AreaOffset(), 256u + 512u);
    q.Close();
    gen5::Contents c = gen5::Read(ReadFile(path));
    ASSERT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.records.size(), 50u);
    EXPECT_EQ(c.ext_items["small"], "7");
    EXPECT_EQ(c.ext_items["big"], Key(value));
    // A second object reads the items from the file, so nothing held in memory by the first can
    // make the test pass.
    Qarn again;
    ASSERT_EQ(again.OpenReadOnly(U16(path).c_str()), 0);
    EXPECT_EQ(again.GetExtHeaderInt("small"), 7);
    std::u16string read;
    EXPECT_TRUE(again.GetExtHeaderStr("big", &read));
    EXPECT_EQ(read, value);
    EXPECT_EQ(Walk(again).size(), 50u);
}

// The parameter chooses between the two index forms, and the same image contents are expected back
// from both.
class WriterImage : public ::testing::TestWithParam<bool> {};

TEST_P(WriterImage, ReadsBackExactly) {
    gen5::Layout layout;
    layout.wide_index = GetParam();
    layout.ext_items = {{"title", "abc"}, {"count", "42"}};
    std::map<std::string, std::string> expected;  // key -> translation bytes
    // Appends without sorting, so the words have to be passed in key order, within a block and
    // from block to block.
    auto add = [&](gen5::Block& b, const std::string& word, const std::string& text, uint8_t attribute = 0) {
        std::string key = Key(U16(word));
        std::string body = Key(U16(text));
        b.records.push_back({key, attribute, body});
        expected[key] = body;
    };
    gen5::Block first, second, huge, third;
    for (const char* w : {"apple", "applet", "application", "apply"}) add(first, w, std::string("t-") + w, 3);
    // Free space after a block makes the next one start later, so a reader that took the blocks as
    // adjacent would land in the gap.
    first.free_after = 2;
    for (const char* w : {"banana", "band", "bandana", "bandwidth", "bank"}) add(second, w, std::string("u-") + w);
    // 70,000 bytes are more than a 16-bit length can express, which is why this record has a block
    // of its own marked huge.
    add(huge, "cat", std::string(70000, 'c'));
    huge.huge = true;
    huge.free_after = 1;
    for (const char* w : {"dog", "dogma", "dogmatic"}) add(third, w, w);
    layout.blocks = {first, second, huge, third};
    TempDir dir;
    std::string path = dir.File("writer.dic");
    WriteFile(path, gen5::Write(layout));
    // The image is checked by the independent reader first; a failure further down then points at
    // the engine and not at the image.
    ASSERT_TRUE(gen5::Read(ReadFile(path)).faults.empty());

    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(U16(path).c_str()), 0);
    EXPECT_EQ(q.RecordCount(), 13u);
    bool agree = false;
    auto walked = Walk(q, &agree);
    EXPECT_TRUE(agree);
    ASSERT_EQ(walked.size(), expected.size());
    for (const auto& [key, body] : expected)
        EXPECT_EQ(walked[key], qnapiu::DecodeText(K(body), body.size())) << key;
    Japa j;
    ASSERT_EQ(q.Find(K(Key(u"application")), &j), 1);
    EXPECT_EQ(j.attribute, 3);
    // "applz" would follow "apply", the last word of the first block, so the search must end
    // without a hit and not return a neighbour.
    EXPECT_EQ(q.Find(K(Key(u"applz")), nullptr), 0);
    EXPECT_EQ(q.GetExtHeaderInt("count"), 42);
    // The prefix search for "band" returns band, bandana, bandwidth, then -2.
    q.InitSearch(u"band", 1 | qnapiu::kSearchAtStart);
    std::u16string word;
    std::vector<std::u16string> hits;
    for (int r; (r = q.NextSearch(&word, nullptr)) != -2;) {
        // -2 ended the loop already, so a negative answer here is a real error; 0 only marks a
        // block's end and is passed over.
        ASSERT_GE(r, 0);
        if (r == 1) hits.push_back(word);
    }
    EXPECT_EQ(hits, (std::vector<std::u16string>{u"band", u"bandana", u"bandwidth"}));
}

INSTANTIATE_TEST_SUITE_P(IndexForms, WriterImage, ::testing::Values(false, true));

TEST(Gen5Search, ModesAndBlockBoundaries) {
    TempDir dir;
    std::string path = dir.File("modes.dic");
    Qarn q;
    ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
    for (int i = 0; i < 600; ++i) {
        // Every seventh entry from 0 to 595 is a bare question mark, 86 in all, the number
        // expected from the question mode below.
        Japa j = Text(i % 7 == 0 ? u"?" : u"meaning " + U16(std::to_string(i)));
        j.attribute = static_cast<uint8_t>(i % 16);
        if (i % 5 == 0) j.example = u"Example " + U16(std::to_string(i));
        // The numbers run from 1000 to 1599, all of four digits, so the key order is the order of
        // entry.
        ASSERT_EQ(q.Record(U16("w" + std::to_string(1000 + i)).c_str(), &j, true), 0);
    }
    ASSERT_GT(q.index()->Count(), 2) << "the test needs several blocks";
    auto count = [&](const char16_t* text, uint32_t flags) {
        q.InitSearch(text, flags);
        int hits = 0, boundaries = 0;
        std::string key;
        for (int r; (r = q.StepNext(&key, nullptr)) != -2;) {
            EXPECT_GE(r, 0);
            // The expectation does not stop the loop, so an error has to leave it here or the walk
            // might never reach -2.
            if (r < 0) break;
            (r == 1 ? hits : boundaries)++;
        }
        return std::make_pair(hits, boundaries);
    };
    EXPECT_EQ(count(u"", qnapiu::kModeAll).first, 600);
    // "53" means the levels from 3 to 5, whichever bound comes first. The 600 entries hold 37 full
    // rounds of 16 levels, 111 hits, and the last 8 entries have levels 0 to 7 and add 3: 114.
    EXPECT_EQ(count(u"53", qnapiu::kModeLevel).first, 600 / 16 * 3 + 3);
    EXPECT_EQ(count(u"", qnapiu::kModeQuestion).first, 86);
    EXPECT_EQ(count(u"example 10", 0x20 | qnapiu::kSearchIgnoreCase).first, 3);  // 10, 100, 105
    EXPECT_EQ(count(u"Example 10", 0x20).first, 3);
    EXPECT_EQ(count(u"example 10", 0x20).first, 0);
    auto none = count(u"nothing like this", 2);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.second, q.index()->Count()) << "one answer 0 at the end of every block";
    // Positioning: below every key, above every key, and between blocks.
    EXPECT_EQ(q.Position(K(Key(u"a"))), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.find_position().key)), Key(u"w1000"));
    EXPECT_EQ(q.Position(K(Key(u"z"))), 0);
    const std::string second_first(reinterpret_cast<const char*>(q.index()->Key(1)));
    // Lowering the last byte by one and adding 0xFF gives a key just below the first of block 1:
    // if that ends in byte 35, the new key ends in 34 FF, after any key ending in 34 alone and
    // before the one in 35.
    std::string between = second_first;
    between.back() = static_cast<char>(between.back() - 1);
    between += "\xFF";
    EXPECT_EQ(q.Position(K(between)), 1);
    EXPECT_EQ(q.find_position().index, 1) << "a key between two blocks lands on the later block";
    // A change under a running search ends it; an attribute change under
    // another entry than the cursor's ends it too.
    q.InitSearch(u"", qnapiu::kModeAll);
    std::string key;
    ASSERT_EQ(q.StepNext(&key, nullptr), 1);
    // The cursor stands in the first block, and there are more than two, so this key belongs to
    // another index entry.
    const std::string last(reinterpret_cast<const char*>(q.index()->Key(q.index()->Count() - 1)));
    EXPECT_EQ(q.SetAttrBits(K(last), 0x20, 0x20), 1);
    EXPECT_EQ(q.StepNext(&key, nullptr), -1);
    // Raising level 14 by 3 with maximum 15 gives 15.
    Japa j = Text(u"lv");
    j.attribute = 14;
    ASSERT_EQ(q.Record(u"level", &j, true), 0);
    EXPECT_EQ(q.AddLevel(K(Key(u"level")), 3, 0, 15), 1);
    ASSERT_EQ(q.Find(K(Key(u"level")), &j), 1);
    // The level is the low four bits; the mask leaves out marks such as 0x20 that share the byte.
    EXPECT_EQ(j.attribute & 0x0F, 15);
}
