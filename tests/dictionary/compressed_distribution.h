// MakeCompressedDistribution: a compressed distribution dictionary made from
// a plain one, for the tests, the fuzzer's seeds and the benchmark. Nothing
// in the system writes the format; this is test support, not a feature. The
// layout it writes is the one docs/dictionary-format.md gives under "Stored
// areas":
// - the source is opened read-only and its data blocks are read in index
//   order; each block's bytes after its count word, without the final 16-bit
//   zero that the reader adds back, become one stored area: raw-deflated at
//   level 9, or raw (bit 31) when the deflated area would not be smaller;
// - the block size is the smallest power of two from 256 at which every
//   run and expansion fits in 0x7FFF blocks (small blocks waste little
//   behind each area);
// - the stored blocks are packed in consecutive runs from block 0, each run
//   as long as its count word and area need, the long-form bit kept;
// - the index is rebuilt with the new block numbers (the 32-bit form when
//   one passes 0xFFFF), its entry list and 4 zero bytes stored as one area;
// - the header is a new one with that block size and the source's title,
//   language, identifier and extended header, type flags | 0x40,
//   compression flags 0x0C, no free block, the counts, and the header check.
// The same source always gives the same bytes. The file is written through
// FileBuf, so it goes wherever Fio() points.
//
// Threads: any; the source is opened as a dictionary object of its own.
#pragma once

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/qarn.h"
#include "dictionary/qarn_index.h"

namespace distribution {

// The stored area of `n` bytes: header, compressed length and raw deflate
// at level 9, or header | bit 31 and the bytes when that is not smaller.
inline std::vector<uint8_t> StoreArea(const uint8_t* bytes, size_t n) {
    std::vector<uint8_t> raw(4 + n);
    WriteLE32(raw.data(), TDicDec::kRawArea | static_cast<uint32_t>(n));
    if (n) std::memcpy(raw.data() + 4, bytes, n);
    z_stream s{};
    if (n == 0 || deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return raw;
    std::vector<uint8_t> packed(8 + deflateBound(&s, static_cast<uLong>(n)));
    s.next_in = const_cast<Bytef*>(bytes);
    s.avail_in = static_cast<uInt>(n);
    s.next_out = packed.data() + 8;
    s.avail_out = static_cast<uInt>(packed.size() - 8);
    const bool done = deflate(&s, Z_FINISH) == Z_STREAM_END;
    const size_t compressed = s.total_out;
    deflateEnd(&s);
    if (!done || 8 + compressed >= raw.size()) return raw;
    WriteLE32(packed.data(), static_cast<uint32_t>(n));
    WriteLE32(packed.data() + 4, static_cast<uint32_t>(compressed));
    packed.resize(8 + compressed);
    return packed;
}

// The bytes of a block image behind its count word that the stored area
// keeps: the records up to the end mark, or the long record and the first
// half of its closing 32-bit zero. 0 when the image does not hold them.
inline uint32_t StoredBytes(HQarnData* data, TDataBuf* b) {
    if (b->IsLongForm()) {
        uint64_t n = uint64_t{ReadLE32(b->image() + 2)} + 8;
        return n + 2 + 2 <= b->ImageBytes() ? static_cast<uint32_t>(n) : 0;
    }
    int32_t end = data->EndOffset(b);
    return end > 2 ? static_cast<uint32_t>(end - 2) : 0;
}

// The block size of a distribution: the smallest power of two from 256 at
// which every run (count word and area) and every expansion fits in 0x7FFF
// blocks; 0 when none up to 32768 does.
inline uint32_t DistributionBlockSize(const std::vector<std::vector<uint8_t>>& areas,
                                      const std::vector<uint32_t>& expanded) {
    for (uint32_t bs = 256; bs <= 32768; bs *= 2) {
        bool fits = true;
        for (size_t i = 0; fits && i < areas.size(); ++i)
            fits = 2 + areas[i].size() <= 0x7FFFull * bs && expanded[i] <= TDicDec::DataLimit(bs);
        if (fits) return bs;
    }
    return 0;
}

}  // namespace distribution

// 0, or the engine's error number: the source's open or read, 31 for a
// block it cannot store, 3 when a run or the index would pass its limit,
// else the target's write error.
inline int MakeCompressedDistribution(const char16_t* source, const char16_t* target) {
    Qarn q;
    if (q.Open(source, QarnBase::kReadOnly) < 0) return q.error();
    HQarnIndex* index = q.index();
    HQarnData* data = q.data();
    const DicHeader& from = *q.header();
    std::unique_ptr<TDataBuf> buffer(data->NewBuffer());
    if (!buffer) return kDicErrNoMemory;

    // Every block's stored area and long-form bit, in index order.
    std::vector<std::vector<uint8_t>> areas;
    std::vector<uint32_t> expanded;
    std::vector<bool> long_form;
    for (int e = 0; e < index->Count(); ++e) {
        if (data->ReadBlock(static_cast<int32_t>(index->Block(e)), buffer.get()) < 0) return q.error();
        const uint32_t n = distribution::StoredBytes(data, buffer.get());
        if (n == 0) return kDicErrDamaged;
        areas.push_back(distribution::StoreArea(buffer->image() + 2, n));
        expanded.push_back(n);
        long_form.push_back(buffer->IsLongForm());
    }
    const uint32_t bs = distribution::DistributionBlockSize(areas, expanded);
    if (bs == 0) return kDicErrLimit;

    std::vector<uint8_t> area;  // the data area
    std::vector<uint32_t> blocks;
    for (size_t i = 0; i < areas.size(); ++i) {
        const std::vector<uint8_t>& stored = areas[i];
        const uint64_t run = (2 + stored.size() + bs - 1) / bs;
        blocks.push_back(static_cast<uint32_t>(area.size() / bs));
        const size_t at = area.size();
        area.resize(at + run * bs, 0);
        WriteLE16(area.data() + at, (long_form[i] ? kLongFormFlag : 0) | static_cast<uint32_t>(run));
        std::memcpy(area.data() + at + 2, stored.data(), stored.size());
    }
    areas.clear();

    const bool wide = !blocks.empty() && blocks.back() > 0xFFFF;
    std::vector<uint8_t> entries;
    for (int e = 0; e < index->Count(); ++e) {
        uint8_t number[4];
        WriteLE32(number, blocks[static_cast<size_t>(e)]);
        entries.insert(entries.end(), number, number + (wide ? 4 : 2));
        const uint8_t* key = index->Key(e);
        entries.insert(entries.end(), key, key + KeyLen(key) + 1);
    }
    std::vector<uint8_t> index_area;
    if (!blocks.empty()) {
        entries.insert(entries.end(), 4, 0);
        index_area = distribution::StoreArea(entries.data(), entries.size());
        index_area.resize((index_area.size() + bs - 1) / bs * bs, 0);
        if (index_area.size() / bs > 0xFFFF || entries.size() > TDicDec::IndexLimit(bs)) return kDicErrLimit;
    }

    std::vector<uint8_t> ext(from.ExtHeaderSize());
    if (!ext.empty() && q.file().ReadAt(from.HeaderSize(), ext.data(), static_cast<uint32_t>(ext.size())) !=
                            static_cast<int32_t>(ext.size()))
        return kDicErrRead;

    DicHeader h;
    h.MakeNew(static_cast<uint8_t>(from.TypeFlags() | DicHeader::kTypeDistribution), from.LangProcId());
    h.Set16(DicHeader::kBlockSize, bs);
    h.SetTitleBytes(from.bytes() + DicHeader::kTitle, from.TitleByteLength());
    h.SetIdentifier(from.Identifier());
    h.SetExtHeaderSize(from.ExtHeaderSize());
    h.bytes()[DicHeader::kCompression] = DicHeader::kDataCompressed | DicHeader::kIndexCompressed;
    DicHeader::Counts counts;
    counts.records = data->record_count();
    counts.index_area_bytes = static_cast<uint32_t>(index_area.size());
    counts.index_entries = static_cast<uint32_t>(index->Count());
    counts.data_blocks = static_cast<uint32_t>(area.size() / bs);
    counts.first_free = -1;
    counts.wide_index = wide;
    h.PrepareWrite(counts);
    q.Close();

    int error = 0;
    FileBuf out(&error);
    if (out.Create(target) < 0) return error;
    if (h.WriteTo(out) != 0) return error ? error : kDicErrWrite;
    for (const std::vector<uint8_t>* part : {&ext, &index_area, &area})
        if (!part->empty() && out.Write(part->data(), static_cast<uint32_t>(part->size())) < 0) return error;
    out.Close();
    return error;
}
