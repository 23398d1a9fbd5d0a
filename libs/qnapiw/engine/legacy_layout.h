// The fixed numbers of legacy dictionary files (generations 2, 3 and 4) and
// the one place where the layouts part: the version dispatch, the packing
// of a generation-4 header on disk, the template of a new file and the open
// checks. docs/dictionary-format-legacy.md gives the byte tables.
//
// The engine keeps every header in its working form: the aligned layout
// that generations 2 and 3 store as it is. A generation-4 header is
// unpacked right after reading and packed again on a copy right before
// writing; working offsets 168 to 207 are the ones the generation-5 layout
// uses, so the shared block layer reads a working header directly.
//
// Threads: stateless.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qnapiw {

inline constexpr size_t kHeaderSize = 256;
// A key holds at most this many bytes (without its NUL), whatever the
// header's field 142 says.
inline constexpr size_t kMaxKey = 248;
inline constexpr uint16_t kVersion4 = 0x0400;
// Index entries below generation 4, and the units their 12-bit numbers
// reach when a block is appended.
inline constexpr uint32_t kMaxEntries23 = 3840;
inline constexpr uint32_t kMaxUnits23 = 4094;
// Generation 4: appended unit numbers stay within 0x1FFFFF; the index area
// stays below 65536 units.
inline constexpr uint32_t kMaxUnits4 = 0x200000;
inline constexpr uint32_t kMaxIndexUnits4 = 65536;
inline constexpr uint32_t kMaxEntries4 = 0x7FFF00;

enum HeaderOffset : size_t {
    kTitle = 100,
    kVersionField = 140,
    kMaxHeadword = 142,
    kMaxTranslation = 144,
    kUnitField = 146,
    kIndexUnits = 148,
    kHeaderSizeField = 150,
    kIndexBytes = 152,
    kFreeHead16 = 154,
    kIndexCount16 = 156,
    kDataUnits16 = 158,
    kWords = 160,
    kReserved164 = 164,
    kType = 165,
    kReported166 = 166,
    kReserved167 = 167,
    kObjectCounter = 168,
    kWideIndex = 182,
    kExtSize = 184,
    kFreeHead = 188,
    kIndexCount = 192,
    kDataUnits = 196,
    kKept200 = 200,
    kChangeCounter = 208,
};

inline constexpr size_t kTitleBytes = 39;
inline constexpr uint8_t kTypeCompressed = 0x01;
inline constexpr uint8_t kTypeReadOnly = 0x80;

// Error numbers of the legacy engine beyond the native ones.
enum LegacyError : int {
    kErrNetwork = 20,
    kErrReadOnlyOpen = 23,
    kErrGen2Limits = 27,
    kErrTooLong = 29,
    kErrNoTempFile = 36,
    kErrKeyTooLong = 37,
    kErrNotGen4 = 40,
    kErrEmpty = 98,
};

// What the version word and the unit field make of a file.
struct Layout {
    int generation = 2;       // 2, 3 or 4 (high bytes 0 and 1 read as 2)
    bool gen4 = false;
    bool multi_unit = false;  // blocks of several units (0x0300 and up)
    uint32_t unit = 0;        // bytes of a data unit
};
// The dispatch every layout difference goes through.
Layout LayoutOf(uint16_t version, uint16_t unit_field);

// Generation 4: the header as stored, to the working form and back.
void UnpackHeader4(const uint8_t* disk, uint8_t* working);
void PackHeader4(const uint8_t* working, uint8_t* disk);

// The working header of a new generation-4 file.
void MakeNewHeader(uint8_t* working, const uint8_t* title, size_t title_length, uint8_t type);

// The open checks of a working header, in their order: 19 header size, 6
// generation above 4, 28 type byte (unless bit 7 alone beside bit 0 and the
// open is read-only), byte 167 or byte 164. 0 when it may be opened so.
// A unit size the layers cannot use (below 16, or an index area that the
// header places past 2^31) is 19 as well.
int CheckHeader(const uint8_t* working, bool read_only);

}  // namespace qnapiw
