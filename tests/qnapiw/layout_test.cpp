// The legacy file layouts: a new file's bytes, the packed generation-4
// header, the version dispatch, the open rules, and images of the
// independent writer read back exactly.
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/legacy_layout.h"
#include "foundation/file_io.h"
#include "legacy_image.h"
#include "legacy_test_util.h"

using namespace qnapiw;
namespace li = legacy_image;

namespace {

// Copies the n bytes from offset at. The range is not checked, so at + n must not pass v.size().
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(at), v.begin() + static_cast<ptrdiff_t>(at + n));
}

// unit_field is the raw header field 146. Generation 3 multiplies it by 16, so 16 there gives the
// same 256-byte unit as 256 in the other generations. Keys must ascend within and across the
// blocks. The pairs with a common start make the writer code a prefix: "cherrypie" is stored as
// prefix length 6 plus "pie".
li::Layout ThreeBlocks(uint16_t version, uint16_t unit_field) {
    li::Layout l;
    l.version = version;
    l.unit_field = unit_field;
    l.blocks.push_back({{{"apple", li::Plain(1, "ringo")}, {"apply", li::Plain(2, "tekiyou")}}, 1, false, 0});
    l.blocks.push_back({{{"banana", li::Plain(3, "banana")}}, 1, false, 0});
    l.blocks.push_back({{{"cherry", li::Plain(0, "sakuranbo")}, {"cherrypie", li::Plain(0, "pai")}}, 1, false, 0});
    return l;
}

}  // namespace

TEST(LegacyLayout, NewFileIsAPackedGeneration4Header) {
    TempFolder dir;
    for (uint8_t type : {uint8_t{0}, uint8_t{128}}) {
        std::string path = dir.File(type ? "ro.dic" : "rw.dic");
        Qarn q;
        ASSERT_EQ(q.Create(path, "", type), 0);
        q.Close();
        std::vector<uint8_t> f = ReadAll(path);
        // With no words the file is the header alone: no index units (field 148) and an empty free
        // chain, which is -1 in both the 16-bit field 154 and the 32-bit field 186.
        ASSERT_EQ(f.size(), 256u);
        EXPECT_EQ(Slice(f, 140, 2), (std::vector<uint8_t>{0x00, 0x04}));
        EXPECT_EQ(li::Get16(f, 146), 256u);
        EXPECT_EQ(li::Get16(f, 148), 0u);
        EXPECT_EQ(li::Get16(f, 154), 0xFFFFu);
        EXPECT_EQ(Slice(f, 186, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(f[165], type);
        EXPECT_EQ(f[100], 0);  // no title
        EXPECT_EQ(std::string(f.begin() + 4, f.begin() + 11), "\x1b[32;7m");
        EXPECT_EQ(f[98], 0x1A);
    }
    // The id counter is packed at disk offsets 167 to 170, low byte first.
    std::string path = dir.File("ids.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path, "Title", 0), 0);
    Japa e = Entry("x");
    ASSERT_EQ(q.Record("w", &e), 0);
    // 0x0102 is 258 calls, enough to make the two lowest bytes differ (02, then 01), so swapped
    // bytes or an offset wrong by one would show. The exact result also needs the counter to be
    // still 0 after Create and Record.
    for (int i = 0; i < 0x0102; ++i) q.NextObjectId();
    q.Close();
    std::vector<uint8_t> f = ReadAll(path);
    EXPECT_EQ(Slice(f, 167, 4), (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x00}));
    // The string is read up to its first NUL, so this also checks that the title is terminated in
    // the header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()) + 100), "Title");
    uint8_t header[kHeaderSize];
    Qarn closed;
    ASSERT_TRUE(closed.ReadHeaderOnly(path, header));  // in its working form
    // In the working form the counter sits one byte later than on disk, so it is read through
    // kObjectCounter and not at the disk offset used above.
    EXPECT_EQ(li::Get32(std::vector<uint8_t>(header, header + 256), kObjectCounter), 0x0102u);
    Qarn again;
    ASSERT_EQ(again.Open(path), 0);
    EXPECT_EQ(li::Get32(std::vector<uint8_t>(again.header(), again.header() + 256), kObjectCounter), 0x0102u);
}

TEST(LegacyLayout, PackedAndWorkingFormsAgree) {
    uint8_t working[kHeaderSize];
    // 7 is odd, so i * 7 + 1 modulo 256 gives 256 different bytes, and a field copied from a wrong
    // offset cannot match by chance.
    for (size_t i = 0; i < kHeaderSize; ++i) working[i] = static_cast<uint8_t>(i * 7 + 1);
    working[kReserved167] = 0;
    // Byte 183 of the working form has no place on disk. It must be zero here, or the round trip
    // at the end could not give it back.
    working[183] = 0;
    uint8_t disk[kHeaderSize];
    PackHeader4(working, disk);
    struct Field { size_t disk, working, width; };
    // Together these ranges cover the disk header except byte 207, which is checked by itself
    // below. A field added to the packed form needs its row here.
    for (Field f : {Field{167, 168, 4}, Field{171, 167, 1}, Field{182, 184, 4}, Field{186, 188, 4},
                    Field{190, 192, 4}, Field{194, 196, 4}, Field{198, 182, 1}, Field{199, 200, 8},
                    Field{0, 0, 167}, Field{172, 172, 10}, Field{208, 208, 48}})
        EXPECT_EQ(std::memcmp(disk + f.disk, working + f.working, f.width), 0) << "disk offset " << f.disk;
    EXPECT_EQ(disk[207], 0);
    uint8_t back[kHeaderSize];
    UnpackHeader4(disk, back);
    EXPECT_EQ(std::memcmp(back, working, kHeaderSize), 0);
}

TEST(LegacyLayout, VersionDispatchAndUnitSize) {
    // The high byte of the version picks the generation: 0x02FF is still 2, and 0x0100 is read as
    // 2 as well. With a unit field of 64, generation 3 gives 64 * 16 = 1024 bytes and the others
    // 64.
    struct Case { uint16_t version; int generation; uint32_t unit; bool multi; };
    for (Case c : {Case{0x0100, 2, 64, false}, Case{0x0200, 2, 64, false}, Case{0x02FF, 2, 64, false},
                   Case{0x0300, 3, 1024, true}, Case{0x03FF, 3, 1024, true}, Case{0x0400, 4, 64, true}}) {
        Layout l = LayoutOf(c.version, 64);
        EXPECT_EQ(l.generation, c.generation) << std::hex << c.version;
        EXPECT_EQ(l.unit, c.unit) << std::hex << c.version;
        EXPECT_EQ(l.multi_unit, c.multi) << std::hex << c.version;
    }
}

TEST(LegacyLayout, IndexWordNamesFirstUnitAndSpan) {
    // Block 2 at unit 5 spanning 4 units: index word 0x3005.
    li::Layout l;
    l.version = 0x0300;
    l.unit_field = 16;  // 256-byte units
    // Alpha takes unit 0 and the four free units after it take 1 to 4, which puts the next block
    // at unit 5.
    l.blocks.push_back({{{"alpha", li::Plain(0, "a")}}, 1, false, 4});
    // The low 12 bits of the index word hold the first unit and the top 4 bits the span less one:
    // 5 | (4 - 1) << 12 = 0x3005.
    l.blocks.push_back({{{"beta", li::Plain(0, std::string(700, 'b'))}}, 4, false, 0});
    std::vector<uint8_t> img = li::Build(l);
    // The index follows the 256-byte header. Its first entry is a 2-byte word and "alpha" with its
    // NUL, 6 bytes, so the second entry starts at 264.
    size_t entry2 = 256 + 2 + 6;
    EXPECT_EQ(li::Get16(img, entry2), 0x3005u);
    TempFolder dir;
    WriteAll(dir.File("g3.dic"), img);
    Qarn q;
    ASSERT_EQ(q.Open(dir.File("g3.dic")), 0);
    EXPECT_EQ(q.data()->UnitOf(q.index()->value(1)), 5u);
    EXPECT_EQ(q.data()->SpanOf(q.index()->value(1)), 4u);
    Japa j;
    ASSERT_EQ(q.Find("beta", &j), 1);
    EXPECT_EQ(j.translation, std::string(700, 'b'));
}

TEST(LegacyLayout, OpenRules) {
    TempFolder dir;
    // Type bit 0x80 refuses a read-write open with error 28 but lets a read-only one pass. Type
    // 0x02 is refused both ways, and so are versions from 0x0500 up, with error 6.
    struct Case { uint16_t version; uint8_t type; int read_write; int read_only; };
    // Answers: 0 opens, else the error number.
    for (Case c : {Case{0x0400, 0x00, 0, 0}, Case{0x0400, 0x01, 0, 0}, Case{0x0400, 0x80, 28, 0},
                   Case{0x0400, 0x81, 28, 0}, Case{0x0400, 0xFF, 28, 0}, Case{0x0400, 0x02, 28, 28},
                   Case{0x0500, 0x00, 6, 6}, Case{0x8000, 0x00, 6, 6}, Case{0x0100, 0x00, 0, 0},
                   Case{0x0300, 0x80, 28, 0}}) {
        // The shift binds before the comparison, so this asks for generation 3. Both choices give
        // 256-byte units.
        li::Layout l = ThreeBlocks(c.version, c.version >> 8 == 3 ? 16 : 256);
        l.type = c.type;
        std::string path = dir.File("rules.dic");
        WriteAll(path, li::Build(l));
        Qarn rw;
        EXPECT_EQ(rw.OpenFile(path, false) == 0 ? 0 : rw.ErrorCode(), c.read_write)
            << std::hex << c.version << " type " << int(c.type);
        rw.Close();
        Qarn ro;
        EXPECT_EQ(ro.OpenFile(path, true) == 0 ? 0 : ro.ErrorCode(), c.read_only)
            << std::hex << c.version << " type " << int(c.type);
        if (c.version == 0x0100 && ro.IsOpen()) {
            EXPECT_TRUE(ro.open_mode() & Qarn::kGen2Limits);
        }
    }
    // A header size other than 256 is no dictionary of this system.
    std::vector<uint8_t> img = li::Build(ThreeBlocks(0x0400, 256));
    li::Put16(img, 150, 255);
    WriteAll(dir.File("size.dic"), img);
    Qarn q;
    EXPECT_EQ(q.Open(dir.File("size.dic")), -1);
    EXPECT_EQ(q.ErrorCode(), 19);
}

TEST(LegacyLayout, AWriteProtectedFileOpensReadOnly) {
    TempFolder dir;
    std::string path = dir.File("locked.dic");
    WriteAll(path, li::Build(ThreeBlocks(0x0400, 256)));
    // The read-write open is refused as for a write-protected file (root
    // would pass the file's mode bits).
    FaultInjectingFileIo faults;
    // The image was written through std::ofstream, so it is on disk before the faults apply.
    // Declared after faults and before q, this scope outlives the dictionary and ends before the
    // injector it points to.
    ScopedFileIo scoped(&faults);
    faults.Arm(FileOp::Open, 1, EACCES);
    Qarn q;
    // The refused open is not an error for the caller: Open falls back to read-only and returns 0.
    // The refusal comes later, at the first Record, with error 23.
    ASSERT_EQ(q.Open(path), 0);
    EXPECT_TRUE(q.ReadOnly());
    Japa e = Entry("x");
    EXPECT_EQ(q.Record("new", &e), -1);
    EXPECT_EQ(q.ErrorCode(), 23);
}

TEST(LegacyLayout, Generation2LimitsUntilCleared) {
    TempFolder dir;
    std::string path = dir.File("g2.dic");
    li::Layout l = ThreeBlocks(0x0200, 1024);
    // Generation 2 keeps the index size as a byte count in field 152, so spare bytes for new
    // entries must be laid out in the image itself.
    l.index_room = 64;
    WriteAll(path, li::Build(l));
    Qarn q;
    ASSERT_EQ(q.Open(path), 0);
    // The limit lies between 300 and 301 bytes of translation: 301 is refused with error 27, 300
    // is taken.
    Japa big = Entry(std::string(301, 't'));
    EXPECT_EQ(q.Record("dragon", &big), -1);
    EXPECT_EQ(q.ErrorCode(), 27);
    Japa fits = Entry(std::string(300, 't'));
    EXPECT_EQ(q.Record("dragon", &fits), 0) << q.ErrorCode();
    // Lifting the limits acts on the open dictionary at once, so the entry refused above is now
    // accepted without reopening.
    q.ClearV2Limits();
    EXPECT_EQ(q.Record("dragonfly", &big), 0);
    Japa j;
    ASSERT_EQ(q.Find("dragonfly", &j), 1);
    EXPECT_EQ(j.translation.size(), 301u);
}

TEST(LegacyLayout, FastModeOffWritesTheHeader) {
    TempFolder dir;
    std::string path = dir.File("fast.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path, "", 0), 0);
    q.SetFastMode(true);
    for (const char* w : {"one", "two", "three"}) {
        Japa e = Entry(w);
        ASSERT_EQ(q.Record(w, &e), 0);
    }
    // ReadAll uses its own stream while q is still open, so it sees what has reached the file. The
    // word count at 160 stays 0 in fast mode and becomes 3 when the mode is switched off.
    EXPECT_EQ(li::Get32(ReadAll(path), 160), 0u);
    q.SetFastMode(false);
    EXPECT_EQ(li::Get32(ReadAll(path), 160), 3u);
}

TEST(LegacyLayout, WriterImagesReadBackExactly) {
    TempFolder dir;
    std::vector<li::Layout> layouts;
    layouts.push_back(ThreeBlocks(0x0200, 256));
    li::Layout g3 = ThreeBlocks(0x0300, 16);
    // "banana" takes 17 bytes and "bananas" 606, so with the end mark the block needs 625 bytes:
    // too many for two 256-byte units, hence three.
    g3.blocks[1].span = 3;  // a multi-unit block
    g3.blocks[1].records.push_back({"bananas", li::Plain(4, std::string(600, 'x'))});
    // Units 1 and 2 become the free chain and the next block starts at unit 3, so the reader must
    // follow the index and not assume that blocks are adjacent.
    g3.blocks[0].free_after = 2;
    layouts.push_back(g3);
    li::Layout g4 = ThreeBlocks(0x0400, 256);
    // The extra area lies between header and index, so the index of this image starts at 512 and
    // not at 256.
    g4.extra_area = 256;
    g4.wide_index = true;
    std::string big(70000, 'h');
    big[0] = 0x10;  // extended body: translation, NUL, end mark
    big[69998] = 0;
    big[69999] = static_cast<char>(0x80);
    // Key and body make 7 + 1 + 70000 = 70008 bytes, more than a 16-bit length can hold, so the
    // block is huge. It goes between "banana" and "cherry" to keep key order, and 275 units of 256
    // bytes (70400) hold it.
    g4.blocks.insert(g4.blocks.begin() + 2, li::Block{{{"bigword", big}}, 275, true, 1});
    layouts.push_back(g4);
    for (const li::Layout& l : layouts) {
        std::string path = dir.File("image.dic");
        WriteAll(path, li::Build(l));
        Qarn q;
        ASSERT_EQ(q.OpenReadOnly(path), 0) << std::hex << l.version << " error " << q.ErrorCode();
        std::vector<std::pair<std::string, std::string>> want;
        for (const li::Block& b : l.blocks)
            for (const li::Record& r : b.records) {
                Japa j;
                // The expected entry comes from the engine's own Decode of the raw body, so this
                // test checks where records are found and how they are walked, not how a body is
                // decoded.
                ASSERT_TRUE(j.Decode(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size(), b.huge, 1 << 20));
                want.emplace_back(r.key, j.translation);
                Japa got;
                ASSERT_EQ(q.Find(r.key, &got), 1) << r.key;
                EXPECT_EQ(got, j) << r.key;
            }
        // The blocks were listed in key order, so want is already in the order in which AllWords
        // walks the dictionary.
        EXPECT_EQ(AllWords(q), want) << std::hex << l.version;
        EXPECT_EQ(q.WordCount(), want.size());
    }
}
