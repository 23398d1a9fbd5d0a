// DicHeader: the 1024-byte header at the start of a native dictionary file
// (generation 6), kept as its byte image and read and written field by field
// at fixed little-endian offsets (docs/dictionary-format.md). Fields the
// engine neither reads nor changes stay as found and are written back as
// they are.
//
// Ownership: a dictionary object owns one DicHeader; the layers keep a
// pointer to it while the dictionary is open.
// Threads: not synchronised; read under the dictionary's lock.
// Invariant: bytes() is always exactly kSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class FileBuf;

class DicHeader {
public:
    static constexpr size_t kSize = 1024;

    // Offsets of the fields the engine uses.
    enum Offset : size_t {
        kBanner = 0,
        kTitle = 100,
        kVersion = 140,
        kLongestKey = 142,
        kBlockSize = 146,
        kIndexBlocks = 148,
        kHeaderSize = 150,
        kCounter = 156,
        kCounterHigh = 158,
        kRecordCount = 160,
        kReserved164 = 164,
        kTypeFlags = 165,
        kTypeMark = 167,
        kModifyCount = 168,
        kIndexWidth = 182,
        kExtHeaderSize = 184,
        kFirstFree = 188,
        kIndexEntries = 192,
        kDataBlocks = 196,
        kCompression = 200,
        kIdentifier = 216,
        kUpdateCount = 232,
        kLangProcId = 236,
        kCheck = 252,
    };

    static constexpr size_t kTitleField = 40;       // bytes at kTitle
    static constexpr size_t kMaxTitleBytes = 39;    // title bytes before the NUL
    static constexpr uint16_t kCurrentVersion = 0x060A;
    static constexpr uint8_t kTypeMarkValue = 0x20;

    // Type flags (offset 165).
    static constexpr uint8_t kTypeEncoderOption = 0x01;
    static constexpr uint8_t kTypeKeyCoding = 0x08;
    static constexpr uint8_t kTypeDistribution = 0x40;
    static constexpr uint8_t kTypeAnyReadOnly = 0x80;

    // Kind masks of the dictionary objects (the bits of the type flags they
    // understand).
    static constexpr uint8_t kKindQarn = 0x41;
    static constexpr uint8_t kKindQarnBase = 0x01;

    DicHeader() { Clear(); }

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }
    void Clear();

    // The header a new file starts with: banner, version 0x060A, block size
    // 1024, header size 1024, reserved words 0xFFFF at 154 and 1 at 166,
    // type mark 0x20, first free block -1, everything else 0.
    void MakeNew(uint8_t type_flags, uint32_t lang_proc_id);

    // Whether the first `n` bytes of a file (n at least 32) are those of
    // the banner the engine writes at the start of every dictionary: a file
    // cut inside its header still shows whose it was.
    static bool StartsWithBanner(const uint8_t* bytes, size_t n);

    // Reads the header from offset 0. 0, or the error number: 6 when the seek
    // fails, 5 when the read fails, 19 when fewer than 1024 bytes came or the
    // header-size field is not 1024 (the field is cleared before reading).
    int ReadFrom(FileBuf& file);
    // Writes the 1024 bytes at offset 0; 0, or the file's error number.
    int WriteTo(FileBuf& file) const;

    // The open checks in their order: 19 header size, 6 version, 28 type
    // flags, type mark, distribution checks and byte 164, then 9 for a
    // distribution dictionary opened for writing; also 19 for a block size
    // the engine cannot work with. 0 when the file may be opened so.
    int Validate(uint8_t kind_mask, bool read_only) const;
    // 5 when the extended header or the index area has a size but starts
    // at or past the end of a file of `file_size` bytes (the file was cut,
    // or the sizes are damaged): such a file would open as an empty
    // dictionary. 0 otherwise, also for an unknown size (negative).
    int CheckAreasStart(int64_t file_size) const;

    // The steps of a header write, in their order, and the new check value.
    struct Counts {
        uint32_t records = 0;
        uint32_t index_area_bytes = 0;
        uint32_t index_entries = 0;
        uint32_t data_blocks = 0;
        int32_t first_free = -1;
        bool wide_index = false;
        uint32_t modify_count = 0;
    };
    void PrepareWrite(const Counts& counts);

    // First 4 bytes of the MD5 digest of bytes 0-251.
    uint32_t ComputeCheck() const;
    void UpdateCheck();

    // The title: BOCU-1 bytes on the default code context, at most 39 of
    // them, cut before a character that would not fit whole.
    void SetTitle(const char16_t* title);
    void SetTitleBytes(const uint8_t* bytes, size_t n);
    // New[] UTF-16 title; a field without its NUL is read to its 40th byte.
    char16_t* TitleText() const;
    size_t TitleByteLength() const;

    uint16_t Version() const { return Get16(kVersion); }
    uint16_t BlockSize() const { return Get16(kBlockSize); }
    uint16_t IndexBlocks() const { return Get16(kIndexBlocks); }
    uint16_t HeaderSize() const { return Get16(kHeaderSize); }
    uint32_t RecordCount() const { return Get32(kRecordCount); }
    uint8_t TypeFlags() const { return bytes_[kTypeFlags]; }
    uint32_t ModifyCount() const { return Get32(kModifyCount); }
    bool WideIndex() const { return bytes_[kIndexWidth] == 1; }
    uint32_t ExtHeaderSize() const { return Get32(kExtHeaderSize); }
    int32_t FirstFree() const { return static_cast<int32_t>(Get32(kFirstFree)); }
    uint32_t IndexEntries() const { return Get32(kIndexEntries); }
    uint32_t DataBlocks() const { return Get32(kDataBlocks); }
    uint8_t CompressionFlags() const { return bytes_[kCompression]; }
    uint32_t UpdateCount() const { return Get32(kUpdateCount); }
    uint32_t LangProcId() const { return Get32(kLangProcId); }
    const uint8_t* Identifier() const { return bytes_ + kIdentifier; }

    void SetTypeFlags(uint8_t f) { bytes_[kTypeFlags] = f; }
    void SetExtHeaderSize(uint32_t v) { Set32(kExtHeaderSize, v); }
    void SetFirstFree(int32_t v) { Set32(kFirstFree, static_cast<uint32_t>(v)); }
    void SetUpdateCount(uint32_t v) { Set32(kUpdateCount, v); }
    void SetLangProcId(uint32_t v) { Set32(kLangProcId, v); }
    void SetModifyCount(uint32_t v) { Set32(kModifyCount, v); }
    void SetIdentifier(const uint8_t id[8]);

    // Compression flag bits (offset 200) and whether they count: not zero,
    // bits 4-7 clear and bytes 201-207 zero.
    static constexpr uint8_t kDataCompressed = 0x04;
    static constexpr uint8_t kIndexCompressed = 0x08;
    bool CompressionValid() const;
    bool IsDataCompressed() const { return CompressionValid() && (CompressionFlags() & kDataCompressed); }
    bool IsIndexCompressed() const { return CompressionValid() && (CompressionFlags() & kIndexCompressed); }
    // Whether the open hands the layers a decompressor: an index the reader
    // of its form expands (the 32-bit form only with type flag 0x40), or
    // data blocks of a distribution dictionary.
    bool NeedsDecompressor() const;
    // The index is written back plain: a compression bit that counted for
    // it goes (with the whole byte when no other bit is left).
    void ClearIndexCompression();

    // Byte offset of the index area and of data block 0.
    uint64_t IndexAreaOffset() const { return uint64_t{HeaderSize()} + ExtHeaderSize(); }
    uint64_t DataAreaOffset() const { return IndexAreaOffset() + uint64_t{IndexBlocks()} * BlockSize(); }

    uint16_t Get16(size_t offset) const;
    uint32_t Get32(size_t offset) const;
    void Set16(size_t offset, uint32_t v);
    void Set32(size_t offset, uint32_t v);

private:
    uint8_t bytes_[kSize];
};

// Fills 8 bytes for a new dictionary's identifier: random bytes mixed with
// bytes of the file name, so that two files made in the same instant differ.
void NewDictionaryIdentifier(const char16_t* file_name, uint8_t out[8]);

// The longest prefix of BOCU-1 bytes of `text` (default code context) that
// ends on a character boundary and holds at most `max_bytes` bytes; answers
// the byte count written to `out` (room for max_bytes; no NUL written).
size_t EncodeCutAtCharacter(const char16_t* text, uint8_t* out, size_t max_bytes);
