// A real dictionary with one field damaged at a time: header counts and
// offsets, the free-list head and links, index keys and block numbers,
// record lengths and prefix counts, compressed-field headers. Each case
// names the error the read must answer; cases the format cannot tell from
// a whole file (a count the engine does not trust) must still read every
// entry. Nothing reads outside the file or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "check_repair.h"
#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "qarn_walk.h"

namespace {

struct Damage {
    const char* what;
    std::function<void(SampleImage&, std::vector<uint8_t>&)> apply;
    std::set<int> errors;   // any of these; 0 means the file still reads
    bool all_records;       // with error 0: every entry reads unchanged
    bool check_finds = true;  // the converter's check reports it
};

void Put16(std::vector<uint8_t>& b, uint64_t at, uint32_t v) { WriteLE16(b.data() + at, v); }
void Put32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) { WriteLE32(b.data() + at, v); }

// File offset of the nth "rc1" stream header (the start of the stream).
uint64_t Rc1Stream(const std::vector<uint8_t>& b, int nth) {
    for (size_t i = 4; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, "rc1", 4) == 0 && nth-- == 0) return i - 4;
    return 0;
}

// The data block holding `index_entry`'s records and its second record.
uint64_t SecondRecord(const SampleImage& s, size_t entry) {
    uint64_t first = s.BlockOffset(s.index_blocks[entry]) + 2;
    return first + 4 + ReadLE16(s.bytes.data() + first);
}

uint32_t LongBlock(const SampleImage& s) {
    for (uint32_t b : s.index_blocks)
        if (s.CountWord(b) & 0x8000) return b;
    return 0;
}

// Where each entry of the sample is stored: the bytes of its data block
// and of its index entry.
struct Placement {
    uint64_t block_from, block_to, entry_from, entry_to;
};
std::vector<Placement> Placements(const SampleImage& s) {
    std::vector<Placement> out;
    for (size_t i = 0; i < s.index_blocks.size(); ++i) {
        uint32_t block = s.index_blocks[i];
        uint64_t at = s.BlockOffset(block);
        uint64_t entry_to = i + 1 < s.index_entry_offsets.size() ? s.index_entry_offsets[i + 1]
                                                                   : s.index_entry_offsets[i] + 3;
        Placement p{at, at + s.BlockBytes(block), s.index_entry_offsets[i], entry_to};
        BlockRecordWalker walk(s.bytes.data() + at, s.BlockBytes(block));
        RecordView r;
        if (s.CountWord(block) & kLongFormFlag) {
            out.push_back(p);
            continue;
        }
        while (walk.Next(&r) == 1) out.push_back(p);
    }
    return out;
}

// The header fields that place the areas and bound the reads.
bool LayoutChanged(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t at : {size_t{DicHeader::kBlockSize}, size_t{DicHeader::kIndexBlocks}, size_t{DicHeader::kHeaderSize}})
        if (ReadLE16(a.data() + at) != ReadLE16(b.data() + at)) return true;
    for (size_t at : {size_t{DicHeader::kExtHeaderSize}, size_t{DicHeader::kDataBlocks}})
        if (ReadLE32(a.data() + at) != ReadLE32(b.data() + at)) return true;
    return a[DicHeader::kIndexWidth] != b[DicHeader::kIndexWidth];
}

// The converter's check reports the damage (or the file does not open);
// its repair keeps every entry whose block and index entry the damage left
// alone, and a second repair gives the same bytes. A file the object
// refuses stays as it is.
// Answers the intact entries the repair had to keep, -1 when it was refused.
int CheckAndRepair(const SampleImage& s, const std::vector<uint8_t>& damaged, const ScratchFolder& dir,
                   const char* what, bool check_finds) {
    SCOPED_TRACE("check and repair");
    std::string path = dir.File("repair.dic");
    std::u16string wide = ScratchFolder::Wide(path);
    WriteBytes(path, damaged);
    TimeBound bound(20);
    if (check_finds) {
        EXPECT_NE(CheckFile(wide), CheckAnswer::kSound);
    }
    int repaired = RepairFile(wide);
    if (repaired != 0) {
        EXPECT_EQ(ReadBytes(path), damaged) << "a refused repair changed the file";
        return -1;
    }
    std::vector<uint8_t> once = ReadBytes(path);
    QarnWalkOutcome r = WalkQarn(wide.c_str());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(CheckFile(wide), CheckAnswer::kSound) << "the repaired file";
    std::vector<Placement> where = Placements(s);
    EXPECT_EQ(where.size(), s.records.size());
    bool layout = LayoutChanged(s.bytes, damaged);
    auto untouched = [&](uint64_t from, uint64_t to) {
        for (uint64_t i = from; i < to && i < damaged.size(); ++i)
            if (damaged[i] != s.bytes[i]) return false;
        return true;
    };
    int intact = 0;
    for (size_t i = 0; i < where.size() && i < s.records.size(); ++i) {
        if (layout || !untouched(where[i].block_from, where[i].block_to) ||
            !untouched(where[i].entry_from, where[i].entry_to))
            continue;
        ++intact;
        bool found = std::find(r.records.begin(), r.records.end(), s.records[i]) != r.records.end();
        EXPECT_TRUE(found) << what << ": lost intact entry " << s.records[i].key;
    }
    EXPECT_EQ(RepairFile(wide), 0);
    EXPECT_TRUE(SameButUpdateCount(once, ReadBytes(path))) << what << ": a second repair changed the file";
    return intact;
}

TEST(DictionaryCorruption, EachDamageIsRejectedOrContained) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    ASSERT_GT(s.index_blocks.size(), 4u);
    ASSERT_NE(Rc1Stream(s.bytes, 0), 0u);
    const uint64_t free_link = s.BlockOffset(s.first_free) + 2;
    const uint64_t e1 = s.index_entry_offsets[1];

    const std::vector<Damage> table = {
        // Header fields the open checks.
        {"header size 1023", [](auto&, auto& b) { Put16(b, DicHeader::kHeaderSize, 1023); }, {19}, false},
        {"version 5", [](auto&, auto& b) { Put16(b, DicHeader::kVersion, 0x050A); }, {6}, false},
        {"type flags 0", [](auto&, auto& b) { b[DicHeader::kTypeFlags] = 0; }, {28}, false},
        {"type flags 0x18", [](auto&, auto& b) { b[DicHeader::kTypeFlags] = 0x18; }, {28}, false},
        {"type mark", [](auto&, auto& b) { b[DicHeader::kTypeMark] = 0x21; }, {28}, false},
        {"byte 164", [](auto&, auto& b) { b[DicHeader::kReserved164] = 1; }, {28}, false},
        {"block size 0", [](auto&, auto& b) { Put16(b, DicHeader::kBlockSize, 0); }, {19}, false},
        {"distribution flag without its check", [](auto&, auto& b) { b[DicHeader::kTypeFlags] |= 0x40; }, {28}, false},
        // Counts the engine does not size anything by.
        {"record count huge", [](auto&, auto& b) { Put32(b, DicHeader::kRecordCount, 0xFFFFFFFF); }, {0}, true},
        {"index entry count huge", [](auto&, auto& b) { Put32(b, DicHeader::kIndexEntries, 0xFFFFFFFF); }, {0}, true},
        {"index entry count 1", [](auto&, auto& b) { Put32(b, DicHeader::kIndexEntries, 1); }, {0}, true},
        // Offsets: the areas move, so blocks are read at the wrong place.
        {"index block count 0xFFFF", [](auto&, auto& b) { Put16(b, DicHeader::kIndexBlocks, 0xFFFF); }, {5, 31}, false},
        {"index block count 2", [](auto&, auto& b) { Put16(b, DicHeader::kIndexBlocks, 2); }, {5, 31}, false},
        {"index block count 0", [](auto&, auto& b) { Put16(b, DicHeader::kIndexBlocks, 0); }, {0}, false},
        {"extended header size past the file", [](auto&, auto& b) { Put32(b, DicHeader::kExtHeaderSize, 0x7FFFFC00); }, {5}, false},
        {"extended header size 0", [](auto&, auto& b) { Put32(b, DicHeader::kExtHeaderSize, 0); }, {5, 31}, false},
        // The reader stops at the item: the named values are lost, the entries
        // are not, and the check of blocks and links does not look there.
        {"extended header item length past the area", [](auto& s, auto& b) { Put16(b, s.ext_start, 0xFFF0); }, {0}, true,
         false},
        {"data block count 1", [](auto&, auto& b) { Put32(b, DicHeader::kDataBlocks, 1); }, {31}, false},
        {"data block count huge", [](auto&, auto& b) { Put32(b, DicHeader::kDataBlocks, 0x7FFFFFFF); }, {0}, true},
        {"index width 32-bit", [](auto&, auto& b) { b[DicHeader::kIndexWidth] = 1; }, {5, 31}, false},
        // The free list: its head and its links.
        {"free head past the end", [](auto&, auto& b) { Put32(b, DicHeader::kFirstFree, 0x00FFFFFF); }, {0}, true},
        {"free head on a data block", [](auto&, auto& b) { Put32(b, DicHeader::kFirstFree, 0); }, {0}, true},
        {"free head -7", [](auto&, auto& b) { Put32(b, DicHeader::kFirstFree, static_cast<uint32_t>(-7)); }, {0}, true},
        {"free block names itself",
         [](auto& s, auto& b) { Put32(b, s.BlockOffset(s.first_free) + 2, s.first_free); }, {31}, true},
        {"free blocks in a cycle",
         [free_link](auto& s, auto& b) { Put32(b, free_link + s.block_size, s.first_free); }, {31}, true},
        {"free cycle under a huge data block count",
         [free_link](auto& s, auto& b) {
             Put32(b, free_link + s.block_size, s.first_free);
             Put32(b, DicHeader::kDataBlocks, 0x7FFFFFFF);
         },
         {31}, true},
        // Index keys and block numbers.
        {"index key not the block's first key", [e1](auto&, auto& b) { b[e1 + 2] = 'b'; }, {31}, false},
        {"index keys out of order", [e1](auto&, auto& b) { b[e1 + 2] = 0x7F; }, {31}, false},
        {"index block number past the end", [e1](auto&, auto& b) { Put16(b, e1, 0xFFFF); }, {31}, false},
        {"index block number of another block",
         [e1](auto& s, auto& b) { Put16(b, e1, s.index_blocks[0]); }, {31}, false},
        {"index block number of a free block",
         [e1](auto& s, auto& b) { Put16(b, e1, s.first_free); }, {31}, false},
        {"index key longer than 1024 bytes",
         [](auto& s, auto& b) {
             std::fill(b.begin() + static_cast<long>(s.index_start) + 2,
                       b.begin() + static_cast<long>(s.index_start + s.block_size), 'x');
         },
         {0, 31}, false},
        // Data blocks and records.
        {"count word 0x7FFF", [](auto& s, auto& b) { Put16(b, s.BlockOffset(s.index_blocks[1]), 0x7FFF); }, {31}, false},
        {"count word long form on a normal block",
         [](auto& s, auto& b) { Put16(b, s.BlockOffset(s.index_blocks[1]), 0x8001); }, {31}, false},
        {"record length 0xFFFF", [](auto& s, auto& b) { Put16(b, s.BlockOffset(s.index_blocks[1]) + 2, 0xFFFF); }, {31}, false},
        // The writer frees a block with its last record, so an entry that
        // names an empty block is damage to every reader.
        {"record length 0", [](auto& s, auto& b) { Put16(b, s.BlockOffset(s.index_blocks[1]) + 2, 0); }, {31}, false},
        {"record length cut by 3", [](auto& s, auto& b) {
             uint64_t at = s.BlockOffset(s.index_blocks[1]) + 2;
             Put16(b, at, ReadLE16(b.data() + at) - 3);
         }, {0, 31}, false},
        {"shared-prefix count past the previous key",
         [](auto& s, auto& b) { b[SecondRecord(s, 1) + 2] = 200; }, {31}, false},
        {"key suffix without its NUL",
         [](auto& s, auto& b) {
             uint64_t at = s.BlockOffset(s.index_blocks[1]) + 2;
             uint32_t n = ReadLE16(b.data() + at);
             std::fill(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at + 4 + n), 'k');
         },
         {31}, false},
        {"long-form length huge", [](auto& s, auto& b) { Put32(b, s.BlockOffset(LongBlock(s)) + 2, 0xFFFFFFF0); }, {31}, false},
        {"long-form key without its NUL",
         [](auto& s, auto& b) {
             uint64_t at = s.BlockOffset(LongBlock(s));
             std::fill(b.begin() + static_cast<long>(at) + 8, b.begin() + static_cast<long>(at + s.BlockBytes(LongBlock(s))), 'k');
         },
         {31}, false},
        // Compressed objects: the entry loses the object, nothing else; the
        // check, which decodes every entry, reports the entry.
        {"rc1 stream length huge", [](auto&, auto& b) { Put32(b, Rc1Stream(b, 0) + 12, 0x7FFFFFFF); }, {0}, false},
        {"rc1 coded total past the field", [](auto&, auto& b) { Put32(b, Rc1Stream(b, 0) + 8, 0xFFFF); }, {0}, false},
        {"rc1 header start byte", [](auto&, auto& b) { b[Rc1Stream(b, 0)] = 0xFF; }, {0}, false},
        {"rc1 block size 0", [](auto&, auto& b) { Put32(b, Rc1Stream(b, 0) + 16, 0); }, {0}, false},
        {"rc1 coded bytes", [](auto&, auto& b) {
             uint64_t at = Rc1Stream(b, 0) + 20;
             for (int i = 0; i < 12; ++i) b[at + static_cast<uint64_t>(i)] ^= 0x5A;
         }, {0}, false},
    };

    std::string path = dir.File("damaged.dic");
    int repaired = 0, kept = 0;
    for (const Damage& d : table) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = s.bytes;
        d.apply(s, bytes);
        ASSERT_NE(bytes, s.bytes);
        WriteBytes(path, bytes);
        WalkOutcome w;
        {
            TimeBound bound(20);
            w = WalkDictionary(ScratchFolder::Wide(path).c_str());
        }
        EXPECT_TRUE(d.errors.count(w.error)) << "error " << w.error;
        if (d.all_records && w.error == 0) {
            EXPECT_EQ(w.records, s.records);
        }
        EXPECT_LE(w.records.size(), s.records.size() * 2);

        QarnWalkOutcome q;
        {
            TimeBound bound(20);
            q = WalkQarn(ScratchFolder::Wide(path).c_str());
        }
        // The dictionary object answers as the layers do.
        EXPECT_EQ(q.error, w.error) << "object error";
        if (d.all_records && q.error == 0) {
            EXPECT_EQ(q.records, s.records);
        }
        if (q.error == 0) {
            EXPECT_EQ(static_cast<size_t>(q.backward_records), q.records.size());
        }
        int intact = CheckAndRepair(s, bytes, dir, d.what, d.check_finds);
        repaired += intact >= 0;
        kept += std::max(intact, 0);
    }
    std::printf("Corruption cases: %zu, %d repaired twice keeping %d intact entries, %d refused\n", table.size(),
                repaired, kept, static_cast<int>(table.size()) - repaired);
}

// An entry whose compressed object was damaged keeps its texts.
TEST(DictionaryCorruption, DamagedCompressedFieldCostsOnlyThatField) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    std::vector<uint8_t> bytes = s.bytes;
    Put32(bytes, Rc1Stream(bytes, 0) + 12, 0x7FFFFFFF);
    std::string path = dir.File("damaged.dic");
    WriteBytes(path, bytes);
    WalkOutcome w = WalkDictionary(ScratchFolder::Wide(path).c_str());
    ASSERT_EQ(w.error, 0);
    ASSERT_EQ(w.records.size(), s.records.size());
    int changed = 0;
    for (size_t i = 0; i < w.records.size(); ++i) {
        EXPECT_EQ(w.records[i].key, s.records[i].key);
        EXPECT_EQ(w.records[i].translation, s.records[i].translation);
        EXPECT_EQ(w.records[i].example, s.records[i].example);
        changed += w.records[i].objects != s.records[i].objects;
    }
    EXPECT_EQ(changed, 1);
}

}  // namespace

namespace {

// A file whose data area starts past its end (an index area or extended
// header that runs past it): it opens for reading, but a writer is refused
// with 5 and the file stays as it is, instead of growing to where the
// header points (a found case grew a 1 KB file to 3 GB with one record).
TEST(DictionaryCorruption, AWriterRefusesAFileWhoseDataAreaStartsPastItsEnd) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Case cases[] = {
        {"index area of 0xFFFF blocks", [](auto& b) { Put16(b, DicHeader::kIndexBlocks, 0xFFFF); }},
        {"extended header of 3 GB without an index",
         [](auto& b) {
             Put32(b, DicHeader::kExtHeaderSize, 0xC4C4C4C4);
             Put16(b, DicHeader::kIndexBlocks, 0);
         }},
    };
    std::string path = dir.File("past.dic");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = s.bytes;
        c.apply(bytes);
        WriteBytes(path, bytes);
        Qarn q;
        EXPECT_EQ(q.Open(ScratchFolder::Wide(path).c_str(), QarnBase::kReadWrite), -1);
        EXPECT_EQ(q.error(), 5);
        q.Close();
        EXPECT_EQ(ReadBytes(path), bytes);
        Qarn reader;
        EXPECT_EQ(reader.Open(ScratchFolder::Wide(path).c_str(), QarnBase::kReadOnly), 0) << reader.error();
        reader.Close();
    }
}

// Editing a file whose header claims far more data blocks than it holds:
// new blocks go where the file ends, not where the count points.
TEST(DictionaryCorruption, AnEditOfAFileWithAHugeBlockCountKeepsTheFileSmall) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    std::vector<uint8_t> bytes = s.bytes;
    Put32(bytes, DicHeader::kDataBlocks, 0x7FFFFFFF);
    std::string path = dir.File("huge.dic");
    WriteBytes(path, bytes);
    {
        Qarn q;
        ASSERT_EQ(q.Open(ScratchFolder::Wide(path).c_str(), QarnBase::kReadWrite), 0) << q.error();
        std::u16string text;
        for (int i = 0; i < 200; ++i) text += u"text that needs a block of its own ";
        Japa e;
        e.translation = text.c_str();
        ASSERT_EQ(q.Record(u"appended", &e, false), 0) << q.error();
        q.Close();
    }
    EXPECT_LT(std::filesystem::file_size(path), bytes.size() + 64 * 1024);
    QarnWalkOutcome w = WalkQarn(ScratchFolder::Wide(path).c_str());
    EXPECT_EQ(w.error, 0);
    EXPECT_EQ(w.records.size(), s.records.size() + 1);
}

}  // namespace
