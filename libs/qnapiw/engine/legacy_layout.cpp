/*
 * Derives the layout from a version word, converts a generation-4 header between its packed disk
 * form and the aligned working form, builds a new header and tests one before use. CheckHeader and
 * the named offsets refer to the working form, so a generation-4 header passes UnpackHeader4
 * first. MakeNewHeader yields that form too and needs PackHeader4 before it is written.
 */
#include "engine/legacy_layout.h"

#include <cstring>

#include "dictionary/dic_bytes.h"

namespace qnapiw {

Layout LayoutOf(uint16_t version, uint16_t unit_field) {
    Layout l;
    int high = version >> 8;
    if (high == 4) {
        l.generation = 4;
        l.gen4 = true;
        l.multi_unit = true;
        l.unit = unit_field;
        return l;
    }
    l.generation = high == 3 ? 3 : 2;
    l.multi_unit = version >= 0x0300;
    // Generation 3 counts the unit in steps of 16 bytes, so a field of 32 means 512; the others
    // store bytes.
    l.unit = high == 3 ? uint32_t{unit_field} * 16 : unit_field;
    return l;
}

// Packed fields of generation 4: {disk offset, working offset, width}.
namespace {
struct Moved { size_t disk, working, width; };
constexpr Moved kMoved[] = {
    {167, kObjectCounter, 4}, {171, kReserved167, 1}, {182, kExtSize, 4}, {186, kFreeHead, 4},
    {190, kIndexCount, 4},    {194, kDataUnits, 4},   {198, kWideIndex, 1}, {199, kKept200, 8},
};
}  // namespace

void UnpackHeader4(const uint8_t* disk, uint8_t* working) {
    uint8_t w[kHeaderSize];
    std::memcpy(w, disk, kHeaderSize);
    std::memset(w + 167, 0, 208 - 167);
    std::memcpy(w + 172, disk + 172, 10);
    // Fields are read from the untouched input, not from w, because the ranges overlap: disk 167
    // to 170 lands on 168 to 171, while disk byte 171 goes to 167. The local array also lets both
    // pointers name one buffer.
    for (const Moved& m : kMoved) std::memcpy(w + m.working, disk + m.disk, m.width);
    std::memcpy(working, w, kHeaderSize);
}

void PackHeader4(const uint8_t* working, uint8_t* disk) {
    uint8_t d[kHeaderSize];
    std::memcpy(d, working, kHeaderSize);
    std::memset(d + 167, 0, 208 - 167);
    std::memcpy(d + 172, working + 172, 10);
    for (const Moved& m : kMoved) std::memcpy(d + m.disk, working + m.working, m.width);
    std::memcpy(disk, d, kHeaderSize);
}

void MakeNewHeader(uint8_t* h, const uint8_t* title, size_t title_length, uint8_t type) {
    std::memset(h, 0, kHeaderSize);
    static const char kBanner[] =
        "\x1b[2J\x1b[32;7m             =============== Dictionary for QARN =============== "
        "      \x81\x40       \x1b[37;0m\x1a";
    static_assert(sizeof(kBanner) == 100, "the banner is 99 bytes and its NUL");
    std::memcpy(h, kBanner, sizeof(kBanner));
    // A title cut to 39 bytes ends at offset 138 at the latest, so byte 139 stays zero before the
    // version word at 140.
    if (title_length > kTitleBytes) title_length = kTitleBytes;
    if (title_length) std::memcpy(h + kTitle, title, title_length);
    WriteLE16(h + kVersionField, kVersion4);
    WriteLE16(h + kMaxHeadword, 248);
    WriteLE16(h + kMaxTranslation, 3000);
    WriteLE16(h + kUnitField, 256);
    WriteLE16(h + kHeaderSizeField, kHeaderSize);
    WriteLE16(h + kFreeHead16, 0xFFFF);
    WriteLE32(h + kFreeHead, 0xFFFFFFFFu);
    h[kType] = type;
    h[kReported166] = 1;
}

int CheckHeader(const uint8_t* h, bool read_only) {
    if (ReadLE16(h + kHeaderSizeField) != kHeaderSize) return kDicErrNotDictionary;
    uint16_t version = ReadLE16(h + kVersionField);
    if ((version >> 8) > 4) return kDicErrVersion;
    uint8_t type = h[kType];
    // 0x00 and 0x01 pass for either kind of open, 0x81 only for a read-only one.
    bool type_ok = (type & ~kTypeCompressed) == 0 || ((type & kTypeReadOnly) && read_only);
    if (!type_ok || h[kReserved167] != 0 || h[kReserved164] != 0) return kDicErrType;
    Layout l = LayoutOf(version, ReadLE16(h + kUnitField));
    if (l.unit < 16) return kDicErrNotDictionary;
    return 0;
}

}  // namespace qnapiw
