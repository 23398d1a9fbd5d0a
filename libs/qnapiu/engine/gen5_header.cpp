/*
 * Builds, checks and refreshes the 256-byte header of a generation-5 dictionary, working in place
 * on the bytes of a DicHeader. A new file starts from the template, which also draws an
 * identifier; an existing one passes the open checks before its fields are relied on. Each later
 * header write first copies the current counts in, both in the 32-bit fields and in their 16-bit
 * copies.
 */
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/gen5_layout.h"

namespace qnapiu {

// Clearing comes first, so the fields not set below, the record and unit counts among them, start
// at zero.
void MakeNewHeader(DicHeader& header, const uint8_t* title, size_t title_length, uint8_t type, uint8_t reserved) {
    header.Clear();
    uint8_t* h = header.bytes();
    // The banner: informational text of 80 bytes, then 20 zero bytes.
    size_t at = 0;
    auto put = [&](char c, size_t n) {
        for (size_t i = 0; i < n; ++i) h[at++] = static_cast<uint8_t>(c);
    };
    // The pieces add up to the 80 bytes of the banner: 13 + 15 + 21 for the name + 15 + 7 + 2 + 7.
    put(' ', 13);
    put('=', 15);
    static const char kName[] = " Dictionary for QARN ";
    std::memcpy(h + at, kName, sizeof kName - 1);
    at += sizeof kName - 1;
    put('=', 15);
    put(' ', 7);
    h[at++] = 0x81;
    h[at++] = 0x40;
    put(' ', 7);
    // The field runs from 100 up to the version at 140, so 39 bytes leave a zero behind the
    // longest title.
    if (title_length > kTitleBytes) title_length = kTitleBytes;
    if (title_length) std::memcpy(h + kTitle, title, title_length);
    WriteLE16(h + kFormatVersion, kVersion);
    WriteLE16(h + kMaxHeadword, kMaxKey);
    WriteLE16(h + kReported144, 10000);
    WriteLE16(h + kUnitSizeField, kUnitSize);
    WriteLE16(h + kIndexUnits, 0);
    WriteLE16(h + kHeaderSizeField, kHeaderSize);
    // All bits set stands for an empty free list, here and in the 32-bit field below; zero would
    // name a unit.
    WriteLE16(h + kFreeHead16, 0xFFFF);
    h[kReserved164] = reserved;
    h[kType] = type;
    h[kReported166] = 1;
    h[kTypeMark] = 0x20;
    WriteLE32(h + kFreeHead, 0xFFFFFFFFu);
    NewIdentifier(h + kIdentifier);
}

int CheckHeader(const uint8_t* h, size_t got, bool read_only) {
    // The 152 bytes are what the header size field at 150 needs to be present. The full length is
    // asked for after the version check, so a short file of another version still reports its
    // version.
    if (got < 152 || ReadLE16(h + kHeaderSizeField) != kHeaderSize) return kDicErrNotDictionary;
    // The low byte is free: 0x0500 and 0x0512 both pass.
    if ((ReadLE16(h + kFormatVersion) >> 8) != 5) return kDicErrVersion;
    // The data layer works in units of at least 64 bytes; a smaller unit
    // size is no dictionary this engine can read.
    if (got < kHeaderSize || ReadLE16(h + kUnitSizeField) < 64) return kDicErrNotDictionary;
    const uint8_t type = h[kType];
    // The mask leaves out bits 0 and 7, so 0x08, 0x09, 0x88 and 0x89 pass; bit 7 is judged on the
    // next line.
    if ((type & 0x7E) != 0x08 || h[kTypeMark] != 0x20 || h[kReserved164] != 0) return kDicErrType;
    if ((type & kTypeReadOnly) && !read_only) return kDicErrType;
    return 0;
}

void PrepareHeaderWrite(DicHeader& header, const HeaderCounts& c) {
    uint8_t* h = header.bytes();
    WriteLE16(h + kIndexCount16, c.index_entries);
    WriteLE16(h + kDataUnits16, c.data_units);
    WriteLE16(h + kFreeHead16, static_cast<uint32_t>(c.first_free));
    WriteLE32(h + kRecords, c.records);
    // Keeps the 16-bit data unit count from falling below the index count: 2 units with 3 index
    // entries are written as 3. The 32-bit field keeps the count as given.
    if (ReadLE16(h + kDataUnits16) < ReadLE16(h + kIndexCount16)) WriteLE16(h + kDataUnits16, ReadLE16(h + kIndexCount16));
    const uint32_t unit = ReadLE16(h + kUnitSizeField);
    // Rounds up to whole units: 300 bytes in units of 256 take 2. The test keeps a zero unit size
    // from dividing.
    WriteLE16(h + kIndexUnits, unit ? (c.index_area_bytes + unit - 1) / unit : 0);
    WriteLE32(h + kIndexCount, c.index_entries);
    WriteLE32(h + kDataUnits, c.data_units);
    WriteLE32(h + kFreeHead, c.first_free < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(c.first_free));
    h[kWideIndex] = c.wide_index ? 1 : 0;
    WriteLE32(h + kObjectCounter, c.object_counter);
}

void NewIdentifier(uint8_t out[8]) {
    size_t got = 0;
    while (got < 8) {
        // The source may deliver fewer bytes than asked or be interrupted by a signal; both go
        // round again for the rest.
        ssize_t r = getrandom(out + got, 8 - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
        } else if (r < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == 8) return;
    // Without the random source, the clock and a counter still make two
    // creations differ.
    static uint64_t calls = 0;
    // The counter sits from bit 40 up, so two calls within one clock tick still differ in their
    // upper bytes. Bytes already drawn at random are kept.
    uint64_t s = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) + (++calls << 40);
    for (size_t i = got; i < 8; ++i) out[i] = static_cast<uint8_t>(s >> (8 * i));
}

}  // namespace qnapiu
