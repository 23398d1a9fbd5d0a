// Japa: one entry of a generation-5 dictionary apart from its headword (the
// attribute byte with level and marks, translation, example, pronunciation
// and attached objects), and the codec between it and a record body.
// The attached objects are JLink objects (engine/jlink.h); the codec frames
// their stored forms as fields, compressing large ones.
//
// Decoding bounds every field, length and text by the body: a damaged body
// yields the fields read before the damage and never a read outside it.
// Texts are decoded into room sized from their bytes, so nothing is cut.
// Encoding never writes past its buffer, which grows with what it writes;
// the capacity the caller gives bounds the bytes of the body.
//
// Ownership: an entry owns its texts and objects. Threads: an entry is used
// by one thread at a time; the codec keeps no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/jlink.h"

namespace qnapiu {

class Qarn;

// Record options of the codec.
inline constexpr uint32_t kOptCompress = 0x01;      // an object that does not fit may be compressed
inline constexpr uint32_t kOptCompressAll = 0x02;   // objects of 1024 bytes or more are compressed
inline constexpr uint32_t kOptWideLengths = 0x100;  // 4-byte field lengths are allowed
// Bit 31 of an encode result: 4-byte field lengths were used.
inline constexpr int64_t kEncodedWide = 0x80000000LL;
// Encode answers besides a length.
inline constexpr int64_t kEncodeTooLong = -1;
inline constexpr int64_t kEncodeNeedsWide = -2;  // a field passes a 2-byte length

inline constexpr uint8_t kAttrFields = 0x10;
inline constexpr uint8_t kAttrNew = 0x80;

// Field types of an extended body.
enum FieldType : uint8_t {
    kFieldExample = 1,
    kFieldPronunciation = 2,
    kFieldExampleLen = 0x11,
    kFieldPronunciationLen = 0x12,
    kFieldObject = 0x14,
    kFieldCompressed = 0x40,
    kFieldEnd = 0x80,
};

class Japa {
public:
    Japa() = default;
    Japa(const Japa&) = delete;
    Japa& operator=(const Japa&) = delete;
    Japa(Japa&&) = default;
    Japa& operator=(Japa&&) = default;

    void Clear();
    void Assign(const Japa& other);
    bool IsSimple() const { return example.empty() && pronunciation.empty() && links.empty(); }
    // The size estimate the encoder chooses its length words by.
    uint64_t SizeEstimate() const;

    // Encodes the body into out[0..), growing `out` as needed, and sets
    // attribute bit 4. The body's length (bit 31 when 4-byte lengths were
    // used), kEncodeTooLong when it passes `capacity` bytes, or
    // kEncodeNeedsWide when 2-byte lengths were chosen and a field does not
    // fit them. `force_wide` takes 4-byte lengths whatever the estimate.
    int64_t Encode(std::vector<uint8_t>& out, uint32_t options, uint64_t capacity, uint64_t estimate = 0,
                   bool force_wide = false);
    // Replaces the entry by the body's content; `huge` when the record lies
    // in a huge-record block (4-byte field lengths). Objects are made for
    // `dictionary` (they share contents with its live objects of the same
    // id); with `raw_objects` they are kept as stored forms (JLRaw), which
    // touches no driver and shares nothing.
    void Decode(const uint8_t* body, size_t length, bool huge, uint8_t attribute_byte, Qarn* dictionary = nullptr,
                bool raw_objects = false);

    // Merges `incoming` into this entry (the stored one) on import: 0, 1
    // when a text was too long to merge whole (that text is kept as it
    // was), -1 without memory.
    int Merge(const Japa& incoming, const char16_t* separator, Qarn* dictionary, uint32_t options);

    uint8_t attribute = kAttrNew;
    std::u16string example;
    std::u16string pronunciation;
    std::u16string translation;
    std::vector<std::unique_ptr<JLink>> links;
};

// The UTF-16 text of BOCU-1 bytes [bytes, bytes + length), up to a NUL
// among them; nothing is cut.
std::u16string DecodeText(const uint8_t* bytes, size_t length);

}  // namespace qnapiu
