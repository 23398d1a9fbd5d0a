/*
 * Expands stored areas of a distribution dictionary, raw or deflated, into buffers the caller
 * supplies. ExpandBlock hands the bytes after the count word to Expand, which has ExpandedLength
 * check the stated lengths before it copies or inflates. One zlib stream, opened in the
 * constructor, is reset for each compressed area, and 0 is the failure answer throughout.
 */
#include "dictionary/dic_dec.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "foundation/debug_monitor.h"

TDicDec::TDicDec() {
    // Value-initialised, so zalloc and zfree are null and zlib uses its own allocator.
    auto stream = std::unique_ptr<z_stream_s>(new (std::nothrow) z_stream_s());
    if (!stream) return;
    // Negative window bits: raw deflate, without a zlib or gzip wrapper.
    const int rc = inflateInit2(stream.get(), -15);
    if (rc != Z_OK) {
        DbgPrintf("unzip raw open error: %d", rc);
        return;
    }
    // Kept only once inflateInit2 has succeeded, so the destructor never ends a stream that was
    // not opened.
    stream_ = std::move(stream);
}

TDicDec::~TDicDec() {
    if (stream_) inflateEnd(stream_.get());
}

uint32_t TDicDec::GetHeader(const uint8_t* area) { return ReadLE32(area); }

uint32_t TDicDec::ExpandedLength(const uint8_t* area, size_t area_bytes, uint64_t limit) {
    if (area_bytes < 4) return 0;
    const uint32_t header = GetHeader(area);
    if (header & kRawArea) {
        const uint32_t length = header & ~kRawArea;
        return length <= area_bytes - 4 && length <= limit ? length : 0;
    }
    if (area_bytes < 8) return 0;
    const uint32_t compressed = ReadLE32(area + 4);
    if (compressed == 0 || compressed > area_bytes - 8) return 0;
    // The 64-bit kMaxRatio keeps the product from wrapping; 10 compressed bytes may state at most
    // 10320.
    if (header > limit || header > kMaxRatio * compressed) return 0;
    return header;
}

uint32_t TDicDec::ExpandedSize(const uint8_t* block, size_t block_bytes, uint32_t block_size) {
    if (block_bytes < 2) return 0;
    const uint32_t length = ExpandedLength(block + 2, block_bytes - 2, DataLimit(block_size));
    return length ? length + 4 : 0;
}

uint32_t TDicDec::Expand(const uint8_t* area, size_t area_bytes, uint8_t* dest, size_t dest_room) {
    const uint32_t length = ExpandedLength(area, area_bytes, dest_room);
    if (length == 0) return 0;
    if (GetHeader(area) & kRawArea) {
        std::memcpy(dest, area + 4, length);
        return length;
    }
    if (!stream_) return 0;
    z_stream_s* s = stream_.get();
    if (inflateReset(s) != Z_OK) return 0;
    s->next_in = const_cast<Bytef*>(area + 8);
    s->avail_in = ReadLE32(area + 4);
    s->next_out = dest;
    s->avail_out = length;
    // One call with all of the input and exactly the stated room: a stream
    // that is cut short, runs on past the room or ends before the last
    // input byte fails the area.
    const int rc = inflate(s, Z_FINISH);
    if (rc == Z_STREAM_END && s->avail_out == 0 && s->avail_in == 0) return length;
    // A stream that ended with room or input left over is logged as Z_DATA_ERROR.
    DbgPrintf("unzip raw buffer error: %d", rc == Z_STREAM_END ? Z_DATA_ERROR : rc);
    return 0;
}

uint32_t TDicDec::ExpandBlock(const uint8_t* block, size_t block_bytes, uint8_t* dest, size_t dest_bytes) {
    if (block_bytes < 2 || dest_bytes < 4) return 0;
    // Four bytes stay reserved: with dest_bytes 100, at most 96 go to offsets 2-97 and the zero to
    // 98-99.
    const uint32_t n = Expand(block + 2, block_bytes - 2, dest + 2, dest_bytes - 4);
    if (n) WriteLE16(dest + 2 + n, 0);
    return n;
}
