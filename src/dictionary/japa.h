// Japa: one dictionary entry as the program sees it (attribute byte with
// level and marks, translation, example, pronunciation, attached objects)
// and its codec: the data bytes of a record in a native dictionary file and
// back. docs/dictionary-format.md gives the stored form and its field tags.
//
// The codec shares process-wide buffers (one decode buffer, one growing
// encode buffer) under the entry lock, because entries are decoded on search
// worker threads as well as on the GUI thread.
//
// Decoding bounds every text, tag, length and object by the record's data
// length: a damaged record yields what was decoded before the damage, never
// a read outside the record, and the decoder says that it was damaged.
//
// Encoding rules kept for the sake of the file: 2-byte field lengths are
// used only while the record stays in the normal form (a long-form record
// is read with 4-byte lengths), a field whose length does not fit its
// length size refuses the entry, and an object's length is the number of
// bytes it really wrote.
//
// Ownership: an entry owns its texts and objects.
// Threads: an entry is used by one thread at a time; the shared buffers are
// guarded by the entry lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/jlink.h"
#include "foundation/strings.h"

class PronTable;

// Encoding flags.
inline constexpr uint32_t kEncodeCompress = 0x01;
inline constexpr uint32_t kEncodeCompressObjects = 0x02;
inline constexpr uint32_t kEncodeWideLengths = 0x100;
// Bit 31 of an encode result: 4-byte field lengths were used.
inline constexpr uint32_t kEncodedWideLengths = 0x80000000u;
// Attribute bit 4: the stored form is an extended entry.
inline constexpr uint8_t kAttrExtended = 0x10;

class Japa {
public:
    static constexpr size_t kMaxTextUnits = 0x40000;      // translation, example
    static constexpr size_t kMaxPronunciationUnits = 1000;

    Japa();
    ~Japa();
    Japa(const Japa&) = delete;
    Japa& operator=(const Japa&) = delete;

    void Assign(const Japa& source);
    void Clear();
    bool IsTextOnly() const;
    bool IsEmpty() const;
    bool IsTooLong() const;
    bool Truncate();
    void SetText(const char16_t* text, bool split);
    bool SameText(const Japa& other) const;
    bool IsPlaceholder() const;
    uint32_t ObjectsSize(uint32_t overhead) const;
    uint32_t EstimatedSize() const;

    // Writes the data bytes into `buffer` (room for `capacity` bytes) and,
    // right after them, the attribute byte to store. Answers the data length
    // (bit 31 set for 4-byte field lengths), or -1 when the entry does not
    // fit `maximum` or the buffer.
    int64_t Encode(uint8_t* buffer, size_t capacity, uint32_t flags, uint32_t maximum, uint32_t estimate = 0);
    // Encodes into the shared encode buffer, valid until the next encode.
    const uint8_t* EncodeShared(uint32_t* out_length, uint32_t flags, uint32_t maximum, DicOwner* dictionary);
    // Fills the entry from a record's data bytes; `wide_lengths` is true for
    // a long-form record. False when the bytes are damaged: a text that is
    // not BOCU-1 (or runs past its limit or its field), a field length past
    // the record, a compressed field that does not expand. The entry then
    // holds what decoded; a text is never cut short silently.
    bool Decode(const uint8_t* data, uint32_t length, DicOwner* dictionary, bool wide_lengths, uint8_t attribute);
    void GetDigest(uint8_t out[16]) const;
    // Merges `source` into this entry under the merge flags (japa_merge.h);
    // 0, 1 when a text was cut at its limit, -1 when memory failed.
    int Merge(const Japa& source, const char16_t* separator, DicOwner* dictionary, uint32_t flags,
              const PronTable* table);

    uint8_t attribute = 0;
    __tnstrW example;
    __tnstrW pronunciation;
    __tnstrW translation;
    JLinks objects;

private:
    int64_t EncodeWith(uint8_t* buffer, size_t capacity, uint32_t flags, uint32_t maximum, int length_size,
                       bool* wrote_lengths);
};

int CompareJapaText(const Japa& a, const Japa& b);

// A field's m prefix bytes followed by its decompressed "rc1" stream, in a
// new[] buffer, with its length; null when the stream is rejected.
uint8_t* DecompressField(const uint8_t* field, uint32_t length, uint32_t* out_length);

void AppendWithSeparator(__tnstrW& string, const char16_t* separator, const char16_t* text);

// Frees the shared encode buffer (done when the last entry goes).
void FreeJapaBuffers();
int LiveJapaCount();
