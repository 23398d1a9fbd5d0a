// Japa: one entry of a legacy dictionary apart from its headword (the
// attribute byte, the translation, the example, the pronunciation and the
// attached objects), with the codec of a record body and the merge of two
// entries that the import paths use. Texts are CP932 bytes, kept as given.
//
// Body forms (docs/dictionary-format-legacy.md): plain (attribute with bit
// 4 clear, then the translation without NUL) and extended (attribute with
// bit 4, translation, NUL, typed fields, end mark 0x80). Long example and
// pronunciation fields and long objects may be stored compressed by the LHA
// codec (lha.h).
//
// Objects stay whole: an attached object is its kind byte and its data
// bytes as the file holds them (an EPWING reference stored as type 0x05:
// its book number and position), written back the same way.
//
// Decoding is bounded: every length is checked against the body, and a
// compressed field may expand to at most the size its caller allows.
//
// Ownership: plain values. Threads: none shared (the merge's work buffer
// is per call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qnapiw {

// One attached object, kept whole.
struct JLink {
    uint8_t kind = 0;         // 1 OLE, 2 file link, 3 sound, 7 EPWING reference, any other opaque
    std::string data;         // the bytes after the kind byte
    uint16_t book = 0;        // a type-0x05 EPWING reference (no data)
    uint32_t position = 0;
    uint8_t raw_prefix = 0;   // raw bytes kept before the stream when it was compressed
    bool operator==(const JLink&) const = default;
};

// Record options (the engine's word): bit 0 objects may be compressed
// (type bit 0), bit 1 compression wanted, bit 4 long fields may be
// compressed, bit 8 32-bit field lengths (generation 4).
enum RecordOption : uint32_t {
    kOptTypeBit = 0x001,
    kOptCompressWanted = 0x002,
    kOptCompress = 0x010,
    kOptWide = 0x100,
};
// Bit 31 of an encoded length: the body needs 32-bit field lengths.
inline constexpr uint32_t kNeedsWide = 0x80000000u;

// Which objects a decode skips (the auxiliary writer's filter).
enum LoadFilter : uint32_t {
    kSkipOle = 0x02,
    kSkipFiles = 0x04,
    kSkipSound = 0x10,
    kSkipEpwing = 0x20,
};

class Japa {
public:
    Japa() { Clear(); }
    void Clear();
    void Assign(const Japa& other) { *this = other; }

    bool IsPlain() const { return example.empty() && pronunciation.empty() && links.empty(); }
    size_t SizeEstimate() const;

    // Encodes the body into *out for a record whose body may take at most
    // `limit` bytes; the length (bit 31: needs 32-bit field lengths), or 0
    // when it cannot be encoded so.
    uint32_t Encode(uint32_t options, size_t limit, std::string* out) const;
    // Decodes a body; `wide` for a huge-record block, `max_field` bounds an
    // expanded field. False for a body whose lengths run past its end (the
    // fields before the damage are kept).
    bool Decode(const uint8_t* body, size_t length, bool wide, size_t max_field, uint32_t filter = 0);

    bool TooLong() const;
    bool CutToLimits();
    bool FitsV2() const;
    bool CutToV2();
    bool SameTexts(const Japa& o) const {
        return translation == o.translation && example == o.example && pronunciation == o.pronunciation;
    }
    void SetFromText(std::string_view text, bool split);

    bool operator==(const Japa&) const = default;

    uint8_t attribute = 0x80;
    std::string translation;
    std::string example;
    std::string pronunciation;
    std::vector<JLink> links;
};

inline constexpr size_t kLimitTranslation = 3000;
inline constexpr size_t kLimitExample = 20000;
inline constexpr size_t kLimitPronunciation = 1000;
inline constexpr size_t kLimitV2 = 300;

// Merge flags (the B word).
enum MergeFlag : uint32_t {
    kMergeNormalize1 = 0x00000001,
    kMergeNormalize2 = 0x00000010,
    kMergeSound = 0x00000200,
    kMergeLevelMarker = 0x00000400,
    kMergeRemoveAt = 0x00001000,
    kMergeTranslation = 0x00010000,
    kMergeExample = 0x00020000,
    kMergeLevel = 0x00040000,
    kMergePronunciation = 0x00080000,
    kMergeMark1 = 0x00100000,
    kMergeMark2 = 0x00200000,
    kMergeObjects = 0x01000000,
};

// The word-list merges of the import paths (texts merged as lists of words
// or of exact words within a byte limit): 0 with the result, 1 when the
// limit cut it, -1 on failure. Without one a merge that needs it fails.
struct MergeLists {
    std::function<int(const std::string& dst, const std::string& src, size_t limit, uint32_t flags_a,
                       uint32_t flags_b, std::string* out)>
        words;
    std::function<int(const std::string& dst, const std::string& src, char separator, size_t limit,
                       std::string* out)>
        exact;
};

// Folds `src` into `dst`: 0, -1 failure, 1 when a text did not fit whole.
int Merge(Japa& dst, const Japa& src, const char* separator, uint32_t flags_a, uint32_t flags_b,
          const MergeLists& lists = {});

}  // namespace qnapiw
