// Damaged legacy files, made by generators from the image writer's
// images: every length, count, offset and unit number the engine reads is
// bounded, so a damaged file answers error 31 (or 19, 6, 28 at open) and
// never over-reads, crashes or hangs (the sanitizers watch the reads).
#include <gtest/gtest.h>

#include <functional>

#include "legacy_image.h"
#include "legacy_test_util.h"

using namespace qnapiw;
namespace li = legacy_image;

namespace {

// Each test builds a well-formed image from a Layout, overwrites a few bytes at offsets taken from
// AreasOf the same layout, writes the result to a temporary folder and opens it with Qarn. Damage
// must show up either in Open or in the first failing operation of Use. Base supplies the common
// image: two one-unit blocks, each followed by one free unit, so units 0 and 2 hold words and
// units 1 and 3 are free. The offsets in the damage table and in the huge-record test depend on
// that arrangement and on the exact words, so changing Base means recomputing them.
li::Layout Base(uint16_t version) {
    li::Layout l;
    l.version = version;
    l.unit_field = version >> 8 == 3 ? 16 : 256;
    l.blocks.push_back({{{"apple", li::Plain(1, "ringo")}, {"apply", li::Plain(2, "tekiyou")}}, 1, false, 1});
    l.blocks.push_back({{{"banana", li::Plain(3, "banana")}, {"band", li::Plain(3, "obi")}}, 1, false, 1});
    l.index_room = 40;
    return l;
}

// One row of the damage table. A nonzero open_error ends the row at Open, so use_error counts only
// when open_error is 0. The harm function gets the areas because their offsets differ between
// versions.
struct Damage {
    const char* what;
    uint16_t version;
    std::function<void(std::vector<uint8_t>&, const li::Areas&)> harm;
    int open_error;    // 0: the file opens
    int use_error;     // the error of a walk, a find and a write afterwards
};

// Everything a user might do with the file: open, walk, find, write.
int Use(Qarn& q) {
    q.StartSearch("", kModeAll, nullptr);
    // NextHit gives -1 for an error and -2 at the end of the walk. The step bound keeps a walk
    // that never reaches its end from hanging the test.
    for (int steps = 0; steps < 100000; ++steps) {
        std::string w;
        Japa j;
        int rc = q.NextHit(&w, &j);
        if (rc == -1) return q.ErrorCode();
        if (rc == -2) break;
    }
    for (const char* w : {"apple", "apply", "band"}) {
        Japa j;
        if (q.Find(w, &j) < 0) return q.ErrorCode();
    }
    // A 600-byte translation makes the engine look for space, which the walk and the finds have no
    // need to do. This is the step meant to meet a damaged free chain.
    Japa big = Entry(std::string(600, 'z'));
    if (q.Record("zebra", &big) < 0) return q.ErrorCode();
    // These are both words of Base's second block. The || stops at the first failure, so the code
    // returned belongs to that call.
    if (q.Erase("banana") < 0 || q.Erase("band") < 0) return q.ErrorCode();
    return 0;
}

}  // namespace

TEST(LegacyDamage, EveryDamageIsAnError) {
    // An index entry is a 16-bit unit number followed by a NUL-terminated key. "apple" therefore
    // fills bytes 2 to 7, the second entry's unit is at index_at + 8 and its key at index_at + 10.
    // Writing 'A' there turns "banana" into "Aanana", which sorts before "apple".
    const Damage cases[] = {
        {"index unit past the end of the file", 0x0300,
         [](auto& f, const li::Areas& a) { li::Put16(f, a.index_at + 8, 0x0040); }, 31, 0},
        {"index span past the end of the file", 0x0300,
         [](auto& f, const li::Areas& a) { li::Put16(f, a.index_at + 8, 0xF002); }, 31, 0},
        {"generation-4 index unit past the data area", 0x0400,
         [](auto& f, const li::Areas& a) { li::Put16(f, a.index_at + 8, 77); }, 31, 0},
        {"index keys out of order", 0x0200, [](auto& f, const li::Areas& a) { f[a.index_at + 10] = 'A'; }, 31, 0},
        {"index key longer than 248 bytes", 0x0200,
         [](auto& f, const li::Areas& a) {
             // The first key runs on, without NUL, to the end of the area.
             for (size_t i = a.index_at + 2; i < a.data_at; ++i) f[i] = 'k';
         },
         31, 0},
        {"index area past the end of the file", 0x0200, [](auto& f, const li::Areas&) { li::Put16(f, 152, 0xFFF0); },
         31, 0},
        {"packed index units past the file", 0x0400, [](auto& f, const li::Areas&) { li::Put16(f, 148, 0x7000); }, 31,
         0},
        {"packed extra-area size past the file", 0x0400,
         [](auto& f, const li::Areas&) { li::Put32(f, 182, 0x7FFFFFF0); }, 31, 0},
        {"packed byte 171 set", 0x0400, [](auto& f, const li::Areas&) { f[171] = 1; }, 28, 0},
        {"header size", 0x0300, [](auto& f, const li::Areas&) { li::Put16(f, 150, 512); }, 19, 0},
        {"version 5", 0x0400, [](auto& f, const li::Areas&) { f[141] = 5; }, 6, 0},
        {"shared-prefix count above the previous key", 0x0300,
         [](auto& f, const li::Areas& a) { f[a.data_at + 3 + 5 + 1 + 6 + 2] = 9; }, 0, 31},
        {"record length past the block", 0x0200, [](auto& f, const li::Areas& a) { li::Put16(f, a.data_at, 0x4000); },
         0, 31},
        {"suffix without its NUL", 0x0400,
         [](auto& f, const li::Areas& a) {
             // The stored suffix is "apple" with its NUL, so a length of 3 ends before the NUL.
             // The reader has to report this and not search on past the record.
             li::Put16(f, a.data_at + 2, 3);  // L covers "app" only
         },
         0, 31},
        {"free chain going backwards", 0x0300,
         [](auto& f, const li::Areas& a) { li::Put32(f, a.data_at + 1 * a.unit + 2, 1); }, 0, 31},
        {"free chain leaving the data area", 0x0400,
         [](auto& f, const li::Areas& a) { li::Put32(f, a.data_at + 1 * a.unit + 2, 900); }, 0, 31},
        {"packed free head past the data area", 0x0400, [](auto& f, const li::Areas&) { li::Put32(f, 186, 5000); }, 0,
         31},
        {"index entry naming a free unit", 0x0400,
         [](auto& f, const li::Areas& a) { li::Put16(f, a.data_at + 2 * a.unit, 0); }, 0, 31},
    };
    TempFolder dir;
    for (const Damage& d : cases) {
        li::Layout l = Base(d.version);
        std::vector<uint8_t> img = li::Build(l);
        // The areas must come from the same layout as the image, or harm would write to the wrong
        // bytes.
        d.harm(img, li::AreasOf(l));
        std::string path = dir.File("damaged.dic");
        WriteAll(path, img);
        Qarn q;
        int rc = q.Open(path);
        if (d.open_error) {
            EXPECT_EQ(rc, -1) << d.what;
            EXPECT_EQ(q.ErrorCode(), d.open_error) << d.what;
            // After a failed open there is nothing to walk or write, so Use is skipped.
            continue;
        }
        ASSERT_EQ(rc, 0) << d.what << " error " << q.ErrorCode();
        EXPECT_EQ(Use(q), d.use_error) << d.what;
    }
}

TEST(LegacyDamage, HugeRecordLengthsAreBounded) {
    li::Layout l = Base(0x0400);
    std::string body = li::Plain(0, std::string(300, 'h'));
    l.blocks.push_back({{{"huge", body}}, 2, true, 0});
    std::vector<uint8_t> img = li::Build(l);
    li::Areas a = li::AreasOf(l);
    size_t huge_at = a.data_at + 4 * a.unit;  // blocks of 1 + 1 free each, then the huge one
    // Pins down the position before anything is overwritten: the high bit marks a huge block and
    // the low part is its two units. If Base changed, this would fail here and not in a confusing
    // way below.
    ASSERT_EQ(li::Get16(img, huge_at), 0x8002u);
    TempFolder dir;
    // 0 and 1 are too short for the record, and 0x00FFFFFF is far beyond the file. 509 is the near
    // miss: with 256-byte units the block has 512 bytes, of which 506 remain after the 2-byte
    // header and the 4-byte length.
    for (uint32_t length : {0u, 1u, 0x00FFFFFFu, 509u}) {
        std::vector<uint8_t> bad = img;
        li::Put32(bad, huge_at + 2, length);
        WriteAll(dir.File("huge.dic"), bad);
        Qarn q;
        // The open succeeds because the bad length lies inside a block; it comes to light only
        // when Find reads that block.
        ASSERT_EQ(q.OpenReadOnly(dir.File("huge.dic")), 0);
        Japa j;
        EXPECT_EQ(q.Find("huge", &j), -1) << length;
        EXPECT_EQ(q.ErrorCode(), 31) << length;
    }
}

TEST(LegacyDamage, EntryCountsAreBoundedBelowGeneration4) {
    // 300 blocks, and a count that passes 3840: read as 256 entries.
    li::Layout l;
    l.version = 0x0200;
    l.unit_field = 64;
    for (int i = 0; i < 300; ++i) {
        char w[8];
        // Zero padding makes byte order equal numeric order, which the index needs, since keys out
        // of order are refused at open.
        snprintf(w, sizeof w, "w%04d", i);
        l.blocks.push_back({{{w, li::Plain(0, "t")}}, 1, false, 0});
    }
    std::vector<uint8_t> img = li::Build(l);
    // Replaces the entry count in the header, while the image really has 300 blocks.
    li::Put16(img, 156, 5000);
    TempFolder dir;
    WriteAll(dir.File("many.dic"), img);
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(dir.File("many.dic")), 0);
    EXPECT_EQ(q.index()->count(), 256);
    // No more than 3840 entries are ever made below generation 4.
    li::Layout full;
    full.version = 0x0200;
    full.unit_field = 64;
    for (int i = 0; i < 3840; ++i) {
        char w[8];
        snprintf(w, sizeof w, "w%04d", i);
        full.blocks.push_back({{{w, li::Plain(0, std::string(40, 't'))}}, 1, false, 0});
    }
    // Leaves spare room in the index area, so that the entry count is the limit reached and not
    // the space.
    full.index_room = 100;
    WriteAll(dir.File("full.dic"), li::Build(full));
    Qarn f;
    ASSERT_EQ(f.Open(dir.File("full.dic")), 0);
    EXPECT_EQ(f.index()->count(), 3840);
    Japa e = Entry(std::string(30, 'n'));
    // "w0000a" sorts between "w0000" and "w0001" and so belongs to the first block. Its 30 bytes
    // of text and the 40 already there exceed a 64-byte unit, so another block and index entry
    // would be needed. The refusal leaves the word count unchanged.
    EXPECT_EQ(f.Record("w0000a", &e), -1);
    EXPECT_EQ(f.ErrorCode(), 3);
    EXPECT_EQ(f.WordCount(), 3840u);
}
