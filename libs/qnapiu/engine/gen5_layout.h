// The fixed numbers of a generation-5 dictionary file (header, units, keys)
// and the header steps of the library's engine: the template of a new file,
// the checks of an open, the fields written back at every header write.
// docs/dictionary-format-gen5.md gives the byte tables.
//
// The header is kept in a DicHeader of the native engine: the two layouts
// share every field offset the data and index layers read (146 unit size,
// 148 index units, 150 header size, 160 records, 182 index form, 184
// extended-header size, 188 free head, 192 index entries, 196 data units),
// and a generation-5 header uses the first 256 of its bytes.
//
// Threads: stateless.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"

namespace qnapiu {

inline constexpr size_t kHeaderSize = 256;
inline constexpr uint32_t kUnitSize = 256;
// A key holds at most this many BOCU-1 bytes (without its NUL), whatever
// the header's field 142 says.
inline constexpr size_t kMaxKey = 248;
inline constexpr uint16_t kVersion = 0x0500;

enum HeaderOffset : size_t {
    kTitle = 100,
    kFormatVersion = 140,
    kMaxHeadword = 142,
    kReported144 = 144,
    kUnitSizeField = 146,
    kIndexUnits = 148,
    kHeaderSizeField = 150,
    kFreeHead16 = 154,
    kIndexCount16 = 156,
    kDataUnits16 = 158,
    kRecords = 160,
    kReserved164 = 164,
    kType = 165,
    kReported166 = 166,
    kTypeMark = 167,
    kObjectCounter = 168,
    kWideIndex = 182,
    kExtSize = 184,
    kFreeHead = 188,
    kIndexCount = 192,
    kDataUnits = 196,
    kIdentifier = 216,
};

inline constexpr size_t kTitleBytes = 39;
// Bit 7 of the type byte: a read-only dictionary (refused for writing).
inline constexpr uint8_t kTypeReadOnly = 0x80;

// Error numbers of the library's engine beyond the native ones.
enum Gen5Error : int {
    kErrReadOnlyOpen = 23,
    // A journal of a killed writer lies beside the file and this opener
    // cannot roll it back (it may not write the file or remove the journal,
    // or another reader holds the file): the native engine's number for it.
    kErrUnfinishedChange = 26,
    kErrTempFile = 36,
    kErrKeyTooLong = 37,
    kErrNotOpen = 98,
};

// The header of a new file: banner, `title` (at most 39 of its key bytes),
// the new-file values and a fresh identifier.
void MakeNewHeader(DicHeader& header, const uint8_t* title, size_t title_length, uint8_t type, uint8_t reserved);

// The open checks in their order on `got` bytes read: 19 when fewer than
// 152 came or the header size is not 256 (also for a unit size the layers
// cannot work with), 6 for a version whose high byte is not 5, 28 for the
// type byte, the type mark or byte 164; 28 also for a read-only dictionary
// (type bit 7) opened for writing. 0 when the file may be opened so.
int CheckHeader(const uint8_t* header, size_t got, bool read_only);

struct HeaderCounts {
    uint32_t records = 0;
    uint32_t index_area_bytes = 0;
    uint32_t index_entries = 0;
    uint32_t data_units = 0;
    int32_t first_free = -1;
    bool wide_index = false;
    uint32_t object_counter = 0;
};
// The fields a header write sets, 16-bit copies included.
void PrepareHeaderWrite(DicHeader& header, const HeaderCounts& counts);

// 8 bytes from the system's random source (a dictionary identifier).
void NewIdentifier(uint8_t out[8]);

}  // namespace qnapiu
