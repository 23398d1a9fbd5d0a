// A small dictionary file built from the layers' own writers, read back the
// way the engine reads it (header checks, index, data blocks, records,
// entries, free chain), whole and then truncated and bit-flipped: every
// damage ends in an engine error or in fewer records, never in a read
// outside what the file holds.
#include <gtest/gtest.h>

#include <memory>

#include "dic_test_util.h"
#include "dictionary/block_format.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/empty_list.h"
#include "dictionary/file_buf.h"
#include "dictionary/japa.h"
#include "dictionary/qarn_index.h"
#include "foundation/debug_trace.h"

namespace {

constexpr uint32_t kBlock = 1024;

// Data blocks of an open file, for the free chain.
class FileBlocks : public DataBlockIo {
public:
    // start is the byte offset of data block 0 in the file. The file is held by reference and must
    // outlive this object.
    FileBlocks(FileBuf& file, uint64_t start) : file_(file), start_(start) {}
    int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) override {
        // The sign is tested first, because a negative number cast to unsigned would give a huge
        // offset. A block beyond the end is not refused here; the caller has to compare the
        // returned byte count with the length it asked for.
        if (block < 0 || file_.Seek(static_cast<int64_t>(start_ + uint64_t(block) * kBlock + offset)) != 0) return -1;
        return file_.Read(buffer, length);
    }
    int32_t WriteAt(int32_t, const void*, uint32_t, uint32_t) override { return -1; }
    int WriteBlock(TDataBufFile&, int32_t) override { return -1; }

private:
    FileBuf& file_;
    uint64_t start_;
};

std::vector<uint8_t> EncodeEntry(Japa& e, uint8_t* attribute) {
    std::vector<uint8_t> buffer(1 << 16);
    int64_t n = e.Encode(buffer.data(), buffer.size(), kEncodeWideLengths | kEncodeCompress, 60000);
    // The low 31 bits of the result are the body length. Encode leaves the attribute in the byte
    // right behind the body, so it has to be fetched before the resize cuts it off.
    size_t len = static_cast<size_t>(n & 0x7FFFFFFF);
    *attribute = buffer[len];
    buffer.resize(len);
    return buffer;
}

// Header, one index block with two entries, data blocks 0 and 1 with records,
// free blocks 2 and 3.
std::vector<uint8_t> BuildFile() {
    Japa a, b, c;
    a.translation = u"a fruit";
    b.translation = u"\u82f1\u548c";
    b.example = u"an example";
    b.pronunciation = u"pron";
    c.translation = u"object holder";
    std::vector<uint8_t> stored = {1, 0, 0, 0, 0, 0, 0, 0};
    // 3000 bytes are more than a whole block, so this entry fits into the second block only
    // because EncodeEntry asks for compression. The Add results are not checked here; the count of
    // three in TheWholeFileReads shows that every record went in.
    stored.resize(3000, 'z');
    auto* ufo = new JLUFO(9, nullptr, 0);
    ufo->ReadStored(stored.data(), static_cast<uint32_t>(stored.size()));
    c.objects.Add(ufo);

    uint8_t attr = 0;
    BlockImageBuilder first(kBlock), second(kBlock);
    std::vector<uint8_t> body = EncodeEntry(a, &attr);
    first.Add(K("apple"), attr, body.data(), static_cast<uint32_t>(body.size()));
    body = EncodeEntry(b, &attr);
    first.Add(K("applet"), attr, body.data(), static_cast<uint32_t>(body.size()));
    body = EncodeEntry(c, &attr);
    second.Add(K("pear"), attr, body.data(), static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> block0 = first.Finish(), block1 = second.Finish();

    DicHeader h;
    h.MakeNew(0x09, 1);
    h.SetTitle(u"Damage test");
    // These counts must match the areas appended below: header at 0, index at 1024, data blocks 0
    // to 3 at 2048, 3072, 4096 and 5120, 6144 bytes in all. The free blocks count as data blocks.
    DicHeader::Counts counts;
    counts.records = 3;
    counts.index_area_bytes = kBlock;
    counts.index_entries = 2;
    counts.data_blocks = 2 + 2;
    counts.first_free = 2;
    h.PrepareWrite(counts);

    std::vector<uint8_t> file(h.bytes(), h.bytes() + 1024);
    // Each entry is a 16-bit block number, low byte first, and the first key of that block with
    // its zero: block 0 "apple", block 1 "pear".
    std::vector<uint8_t> index = {0, 0, 'a', 'p', 'p', 'l', 'e', 0, 1, 0, 'p', 'e', 'a', 'r', 0, 0, 0, 0, 0};
    index.resize(kBlock, 0);
    file.insert(file.end(), index.begin(), index.end());
    file.insert(file.end(), block0.begin(), block0.end());
    file.insert(file.end(), block1.begin(), block1.end());
    std::vector<uint8_t> free_block(kBlock, 0);
    // A free block has a zero count word and then the 32-bit number of the next free one: 2 leads
    // to 3, and 0xFFFFFFFF ends the chain.
    WriteLE32(free_block.data() + 2, 3);
    file.insert(file.end(), free_block.begin(), free_block.end());
    WriteLE32(free_block.data() + 2, 0xFFFFFFFF);
    file.insert(file.end(), free_block.begin(), free_block.end());
    return file;
}

// Reads the whole dictionary: 0 and the number of entries decoded, or the
// first engine error met.
struct ReadResult {
    int error = 0;
    int records = 0;
};

ReadResult ReadAll(const TempFolder& dir, const std::vector<uint8_t>& bytes) {
    ReadResult result;
    int error = 0;
    FileBuf file(&error);
    file.Create(dir.File16("d.dic").c_str());
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    DicHeader header;
    if ((result.error = header.ReadFrom(file)) != 0) return result;
    if ((result.error = header.Validate(DicHeader::kKindQarn, true)) != 0) return result;
    HQarnIndex index(&error, &file);
    // The index and the file report through the same error variable, so the reason for a failed
    // Open is found there and not in its return value.
    if (index.Open(&header) != 0) {
        result.error = error;
        return result;
    }
    uint64_t data_start = header.DataAreaOffset();
    int64_t size = file.Size();
    TestDictionary dic;
    for (int i = 0; i < index.Count(); ++i) {
        uint64_t at = data_start + uint64_t(index.Block(i)) * header.BlockSize();
        uint8_t word[2];
        if (file.Seek(static_cast<int64_t>(at)) != 0 || file.Read(word, 2) != 2) {
            result.error = kDicErrRead;
            return result;
        }
        uint16_t count = ReadLE16(word);
        // The low 15 bits give the length of the run in blocks, and 0 stands for one block. The
        // sum is 64-bit and is checked against the file size before anything is allocated, so a
        // damaged count word cannot ask for more than the file holds.
        uint64_t image_bytes = uint64_t((count & 0x7FFF) ? (count & 0x7FFF) : 1) * header.BlockSize();
        if (at + image_bytes > static_cast<uint64_t>(size)) {
            result.error = kDicErrRead;  // the block runs past the file
            return result;
        }
        std::unique_ptr<uint8_t[]> image(new uint8_t[image_bytes]);
        file.Seek(static_cast<int64_t>(at));
        file.Read(image.get(), static_cast<uint32_t>(image_bytes));
        BlockRecordWalker walk(image.get(), image_bytes);
        RecordView r;
        int got;
        if (count & kLongFormFlag) {
            // A long block holds a single record, which is checked but neither decoded nor
            // counted. A flipped top bit in a count word can therefore lower the number of
            // records.
            got = walk.LongRecord(&r);
        } else {
            while ((got = walk.Next(&r)) == 1) {
                Japa e;
                // The outcome of decoding is not looked at: a record counts once the walker has
                // delivered it, and a damaged body only has to be survived.
                e.Decode(r.body, r.body_length, &dic, false, r.attribute);
                ++result.records;
            }
        }
        if (got < 0) {
            result.error = kDicErrDamaged;
            return result;
        }
    }
    EmptyList free_list;
    FileBlocks blocks(file, data_start);
    // The free chain comes last, so an error here can stand beside a full count of records.
    if (LoadFreeChain(blocks, header.FirstFree(), header.DataBlocks(), free_list, &error) != 0) result.error = error;
    return result;
}

TEST(DamagedFile, TheWholeFileReads) {
    TempFolder dir;
    ReadResult r = ReadAll(dir, BuildFile());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.records, 3);
}

TEST(DamagedFile, TruncatedFilesGiveErrorsOrFewerRecords) {
    TempFolder dir;
    std::vector<uint8_t> file = BuildFile();
    // The lengths fall on and around the borders of the areas. From 4096 on both record blocks are
    // complete and could give all three records, so those cases rest on an error being reported.
    for (size_t n : {0, 100, 1023, 1024, 1500, 2048, 2050, 2600, 3072, 3500, 4096, 5000, 6143}) {
        ReadResult r = ReadAll(dir, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(n)));
        EXPECT_TRUE(r.error != 0 || r.records < 3) << n;
        if (n < 1024) {
            EXPECT_EQ(r.error, 19) << n;
        }
    }
}

TEST(DamagedFile, BitFlipsInHeaderCountsIndexAndBlocksAreContained) {
    SetDebugTraceSink(nullptr);
    TempFolder dir;
    std::vector<uint8_t> file = BuildFile();
    auto flip_range = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            for (int bit = 0; bit < 8; ++bit) {
                file[i] ^= static_cast<uint8_t>(1 << bit);
                ReadResult r = ReadAll(dir, file);
                EXPECT_GE(r.error, 0);
                // If the second entry's block number flips from 1 to 0, for example, block 0 is
                // read twice and gives four records.
                EXPECT_LE(r.records, 6);  // two entries may name the same block
                // The same XOR puts the bit back, so each run sees exactly one wrong bit.
                file[i] ^= static_cast<uint8_t>(1 << bit);
            }
    };
    flip_range(140, 200);                // version, sizes, counts, flags, index width, first free
    flip_range(1024, 1024 + 16);         // index entries
    flip_range(2048, 2048 + 48);         // first data block: count word, record heads, keys
    flip_range(3072, 3072 + 24);         // the object record
    // Flipping the lowest bit of the link 3 makes it 2, so block 2 names itself as its successor;
    // loading the chain must still come to an end.
    flip_range(4096, 4096 + 6);          // free chain links
}

}  // namespace
