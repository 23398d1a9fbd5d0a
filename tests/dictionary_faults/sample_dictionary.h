// A real dictionary file written by the engine's own layer writers (header,
// extended header, index, normal- and long-form data blocks, free chain,
// entries encoded with compressed fields and an attached object), and the
// entries it holds, for the fault tables and the fuzzer's seeds.
//
// WriteSampleDictionary writes through FileBuf, so it goes wherever Fio()
// points (a real folder, or MemoryFileIo).
// Threads: one thread at a time (the entry codec's buffers are shared).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/data_buf.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/empty_list.h"
#include "dictionary/ext_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "dictionary/qarn_index.h"

// Builds a small dictionary file whose contents follow from its options alone. SampleEntries makes
// the entries in key order, EncodeSampleEntry turns each into stored bytes, and
// WriteSampleDictionary packs these into block images in memory before it creates the file. Block
// numbers are settled next, then header, extended header, data, index and free chain are written
// through one FileBuf. The header is written twice, because the index and the free chain supply
// values for its final form.
struct SampleEntry {
    std::string key;
    std::u16string translation;
    std::u16string example;
    bool object = false;  // carries an attached object of 1500 bytes, stored compressed
    bool long_form = false;
};

struct SampleOptions {
    int records = 40;
    // An upper bound: a block also ends early where the long-form entry interrupts it, and the
    // last block takes what is left.
    int records_per_block = 6;
    bool long_record = true;  // one entry stored in the long form
    bool ext_items = true;    // two extended-header items
    int free_blocks = 2;      // free blocks placed after the first data block
    bool compress = true;     // rc1 for long fields
};

// Data blocks of an open FileBuf, for the free-chain writer and reader.
class FileBufBlocks : public DataBlockIo {
public:
    // Keeps a reference, so the FileBuf must outlive this object. Both share one file position,
    // which each access here sets anew by seeking first.
    FileBufBlocks(FileBuf& file, uint64_t start, uint32_t block_size)
        : file_(file), start_(start), block_size_(block_size) {}
    int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) override {
        // A negative block number is refused before At() widens it to unsigned, where it would
        // become a huge offset.
        if (block < 0 || file_.Seek(static_cast<int64_t>(At(block) + offset)) != 0) return -1;
        return file_.Read(buffer, length);
    }
    int32_t WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) override {
        if (block < 0 || file_.Seek(static_cast<int64_t>(At(block) + offset)) != 0) return -1;
        return file_.Write(buffer, length);
    }
    int WriteBlock(TDataBufFile& buffer, int32_t block) override {
        // Turns the byte count of WriteAt into the 0 or -1 this call answers with.
        return WriteAt(block, buffer.image(), buffer.ImageBytes(), 0) < 0 ? -1 : 0;
    }

private:
    // The block number is widened before the multiplication, so the product is formed in 64 bits.
    uint64_t At(int32_t block) const { return start_ + uint64_t(block) * block_size_; }
    FileBuf& file_;
    uint64_t start_;
    uint32_t block_size_;
};

class SampleOwner : public DicOwner {
public:
    // Returns the value before the increment: the first call gives 1, the next 2.
    uint32_t IncModifyCount() override { return counter_++; }

private:
    uint32_t counter_ = 1;
};

// The remainders of i pick each entry's features, so equal options give equal entries and features
// overlap in places. Entry 17, for example, gets the key plum017, the non-Latin suffix (17 % 4 ==
// 1), an example (17 % 5 == 2) and an object (17 % 7 == 3).
inline std::vector<SampleEntry> SampleEntries(const SampleOptions& o) {
    std::vector<SampleEntry> v;
    for (int i = 0; i < o.records; ++i) {
        SampleEntry e;
        char key[32];
        std::snprintf(key, sizeof key, "%s%03d", i % 3 == 0 ? "apple" : i % 3 == 1 ? "pear" : "plum", i);
        e.key = key;
        std::string t = "meaning " + std::to_string(i);
        e.translation.assign(t.begin(), t.end());
        if (i % 4 == 1) e.translation += u" \u82f1\u548c\u8f9e\u5178";
        if (i % 5 == 2) {
            // Long enough for the field compressor to pay.
            for (int k = 0; k < 8; ++k) e.example += u"an example sentence, ";
        }
        e.object = (i % 7 == 3);
        v.push_back(e);
    }
    if (o.long_record && !v.empty()) {
        // Picked before the sort, so by creation order: with 40 records it is entry 20, plum020,
        // which sorting then moves to position 33. The loop adds 120 times 15 characters, 1800 in
        // all.
        SampleEntry& e = v[v.size() / 2];
        e.long_form = true;
        for (int k = 0; k < 120; ++k) e.translation += u" long-form text";
    }
    // Blocks and index are filled in this order. The number in each key keeps keys distinct, so no
    // tie can arise.
    std::sort(v.begin(), v.end(), [](const SampleEntry& a, const SampleEntry& b) { return a.key < b.key; });
    return v;
}

// The stored body of an entry and its attribute byte.
inline std::vector<uint8_t> EncodeSampleEntry(const SampleEntry& s, bool compress, uint8_t* attribute) {
    Japa e;
    e.translation = s.translation.c_str();
    if (!s.example.empty()) e.example = s.example.c_str();
    if (s.object) {
        std::vector<uint8_t> stored = {1, 0, 0, 0, 0, 0, 0, 0};
        // Keeps the eight leading bytes and appends 1492 equal ones, a run that compresses well.
        stored.resize(1500, 'z');
        auto* ufo = new JLUFO(9, nullptr, 0);
        ufo->ReadStored(stored.data(), static_cast<uint32_t>(stored.size()));
        e.objects.Add(ufo);
    }
    std::vector<uint8_t> buffer(1 << 17);
    uint32_t flags = kEncodeWideLengths | (compress ? kEncodeCompress | kEncodeCompressObjects : 0);
    int64_t n = e.Encode(buffer.data(), buffer.size(), flags, 0x100000, s.long_form ? 0x10000000u : 0);
    // An empty result stands for a failed encode; *attribute is then left as the caller set it.
    if (n < 0) return {};
    // The low 31 bits of the result are the body length. The encoder puts the attribute byte right
    // behind the body, so it is read before the resize cuts it off.
    size_t length = static_cast<size_t>(n & 0x7FFFFFFF);
    *attribute = buffer[length];
    buffer.resize(length);
    return buffer;
}

// Writes the dictionary; 0 or the first error number met.
inline int WriteSampleDictionary(const char16_t* path, const SampleOptions& o,
                                 std::vector<SampleEntry>* out_entries = nullptr) {
    constexpr uint32_t kBlock = 1024;
    std::vector<SampleEntry> entries = SampleEntries(o);
    if (out_entries) *out_entries = entries;

    // Data block images in key order; each long-form entry gets its own.
    std::vector<std::vector<uint8_t>> images;
    std::vector<std::string> first_keys;
    BlockImageBuilder builder(kBlock);
    int in_block = 0;
    std::string block_first;
    // Closes the current block, if it holds anything, and starts a new builder. Images and
    // first_keys grow together, so one position in both means the same block.
    auto finish = [&] {
        if (in_block == 0) return;
        images.push_back(builder.Finish());
        first_keys.push_back(block_first);
        builder = BlockImageBuilder(kBlock);
        in_block = 0;
    };
    for (const SampleEntry& s : entries) {
        uint8_t attribute = 0;
        std::vector<uint8_t> body = EncodeSampleEntry(s, o.compress, &attribute);
        const auto* key = reinterpret_cast<const uint8_t*>(s.key.c_str());
        if (s.long_form) {
            // The short entries gathered so far sort before this one, so their block must be
            // closed first to keep the images in key order.
            finish();
            uint32_t blocks = LongRecordBlocks(s.key.size(), static_cast<uint32_t>(body.size()), kBlock);
            std::vector<uint8_t> image(size_t{blocks} * kBlock, 0);
            // The first two bytes hold the flag combined with the number of physical blocks; the
            // record follows at offset 2 and the rest stays zero.
            WriteLE16(image.data(), kLongFormFlag | blocks);
            PutLongRecord(image.data() + 2, attribute, key, s.key.size(), body.data(), static_cast<uint32_t>(body.size()));
            images.push_back(image);
            first_keys.push_back(s.key);
            continue;
        }
        if (in_block == 0) block_first = s.key;
        // A record the builder refuses ends the call here, before the file is created.
        if (!builder.Add(key, attribute, body.data(), static_cast<uint32_t>(body.size()))) return kDicErrTooLong;
        if (++in_block == o.records_per_block) finish();
    }
    // Saves the last block when it holds fewer than records_per_block entries.
    finish();

    THeaderArray ext;
    if (o.ext_items) {
        ext.Set("qarn-txd-type", reinterpret_cast<const uint8_t*>("2"), 1);
        ext.Set("qarn-txd-time", reinterpret_cast<const uint8_t*>("123456789"), 9);
    }
    std::vector<uint8_t> ext_area = ext.Serialize();

    // Block numbers: the first data block, the free blocks, the rest.
    std::vector<int32_t> numbers;
    int32_t next = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        numbers.push_back(next);
        // A long-form image takes several numbers. By default the first image is block 0, the free
        // blocks are 1 and 2, and the second image is block 3.
        next += static_cast<int32_t>(images[i].size() / kBlock);
        if (i == 0) next += o.free_blocks;
    }
    if (images.empty()) next = o.free_blocks;
    int32_t free_start = images.empty() ? 0 : static_cast<int32_t>(images[0].size() / kBlock);

    // The file and the index both report into this variable, so the early returns below pass on
    // the number they left.
    int error = 0;
    FileBuf file(&error);
    if (file.Create(path) != 0) return error;
    DicHeader header;
    header.MakeNew(DicHeader::kTypeKeyCoding | DicHeader::kTypeEncoderOption, 1);
    header.SetTitle(u"Fault sample");
    header.SetExtHeaderSize(static_cast<uint32_t>(ext_area.size()));
    DicHeader::Counts counts;
    counts.records = static_cast<uint32_t>(entries.size());
    // The index gets exactly one block, so the entries of all images must fit in 1024 bytes.
    counts.index_area_bytes = images.empty() ? 0 : kBlock;
    counts.data_blocks = static_cast<uint32_t>(next);
    header.PrepareWrite(counts);
    if (header.WriteTo(file) != 0) return error;
    if (!ext_area.empty() && file.Write(ext_area.data(), static_cast<uint32_t>(ext_area.size())) < 0) return error;
    // Zeros fill the index and data areas to their full length first. The images, index and free
    // chain are then written over them, so this must come before those writes.
    std::vector<uint8_t> zero(size_t(counts.index_area_bytes) + size_t(next) * kBlock, 0);
    if (!zero.empty() && file.Write(zero.data(), static_cast<uint32_t>(zero.size())) < 0) return error;
    uint64_t data_start = header.DataAreaOffset();
    for (size_t i = 0; i < images.size(); ++i) {
        if (file.Seek(static_cast<int64_t>(data_start + uint64_t(numbers[i]) * kBlock)) != 0 ||
            file.Write(images[i].data(), static_cast<uint32_t>(images[i].size())) < 0)
            return error;
    }

    HQarnIndex index(&error, &file);
    if (index.Open(&header) != 0) return error;
    // Image i becomes index entry i, with its first physical block and its lowest key.
    for (size_t i = 0; i < images.size(); ++i)
        if (index.Insert(static_cast<int>(i), static_cast<uint32_t>(numbers[i]),
                         reinterpret_cast<const uint8_t*>(first_keys[i].c_str())) != 0)
            return error;
    if (!images.empty() && index.Write() != 0) return error;

    EmptyList free_list;
    free_list.Register(free_start, o.free_blocks);
    FileBufBlocks blocks(file, data_start, kBlock);
    int32_t first_free = -1;
    if (SaveFreeChain(blocks, free_list, &first_free, &error) != 0) return error;

    // These values are known only now, after the inserts and the saved chain, so the header is
    // prepared and written again with the earlier counts kept.
    counts.index_entries = static_cast<uint32_t>(index.Count());
    counts.first_free = first_free;
    counts.wide_index = index.NeedsWideNumbers();
    header.PrepareWrite(counts);
    if (header.WriteTo(file) != 0) return error;
    index.Close();
    file.Close();
    return 0;
}
