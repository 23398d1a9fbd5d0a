/*
 * Builds, reads, checks and updates the dictionary header as one byte image. The image comes from
 * MakeNew or ReadFrom; Validate and CheckAreasStart then judge whether a file with it can be
 * opened, and PrepareWrite puts in the current counts before WriteTo stores it. The check value
 * covers the bytes before its own field, so a field changed there after UpdateCheck leaves it
 * stale until it is computed again. Two free functions cut text to whole BOCU-1 characters and
 * make identifiers.
 */
#include "dictionary/dic_header.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/file_buf.h"
#include "foundation/encodings.h"
#include "foundation/md5.h"

namespace {

// The banner in the Japanese ANSI code page: 13 spaces, 15 '=', the words,
// 15 '=', 7 spaces, an ideographic space (0x81 0x40), 7 spaces.
constexpr char kBannerText[] =
    "             =============== Dictionary for QARN ===============       \x81\x40       ";
static_assert(sizeof kBannerText - 1 == 80, "the banner is 80 bytes");

}  // namespace

uint16_t DicHeader::Get16(size_t offset) const { return ReadLE16(bytes_ + offset); }
uint32_t DicHeader::Get32(size_t offset) const { return ReadLE32(bytes_ + offset); }
void DicHeader::Set16(size_t offset, uint32_t v) { WriteLE16(bytes_ + offset, v); }
void DicHeader::Set32(size_t offset, uint32_t v) { WriteLE32(bytes_ + offset, v); }

void DicHeader::Clear() { std::memset(bytes_, 0, kSize); }

void DicHeader::MakeNew(uint8_t type_flags, uint32_t lang_proc_id) {
    Clear();
    std::memcpy(bytes_ + kBanner, kBannerText, 80);
    Set16(kVersion, kCurrentVersion);
    Set16(kBlockSize, 1024);
    Set16(kHeaderSize, 1024);
    Set16(154, 0xFFFF);
    bytes_[kTypeFlags] = type_flags;
    bytes_[166] = 1;
    bytes_[kTypeMark] = kTypeMarkValue;
    SetFirstFree(-1);
    SetLangProcId(lang_proc_id);
    // Comes last because the check covers the fields set above.
    UpdateCheck();
}

// Compares as much of the 80 banner bytes as was read: 50 bytes in hand compare 50, 1024 compare
// 80.
bool DicHeader::StartsWithBanner(const uint8_t* bytes, size_t n) {
    constexpr size_t kBannerBytes = sizeof kBannerText - 1;
    if (n < 32) return false;
    return std::memcmp(bytes, kBannerText, n < kBannerBytes ? n : kBannerBytes) == 0;
}

int DicHeader::ReadFrom(FileBuf& file) {
    if (file.Seek(0) != 0) return kDicErrVersion;
    // With the size at 0, a header whose read fails cannot pass Validate on the size left from an
    // earlier read.
    Set16(kHeaderSize, 0);
    uint8_t image[kSize];
    int32_t got = file.Read(image, kSize);
    // A failed read says nothing about the file: it is no "not a
    // dictionary", after which callers would try other formats.
    if (got < 0) return kDicErrRead;
    if (got != static_cast<int32_t>(kSize)) return kDicErrNotDictionary;
    // Copied only when complete, so a short read never mixes new bytes with the old image.
    std::memcpy(bytes_, image, kSize);
    return HeaderSize() == 1024 ? 0 : kDicErrNotDictionary;
}

int DicHeader::WriteTo(FileBuf& file) const {
    if (file.Seek(0) != 0) return file.error() ? file.error() : kDicErrVersion;
    if (file.Write(bytes_, kSize) != static_cast<int32_t>(kSize)) return file.error() ? file.error() : kDicErrWrite;
    return 0;
}

bool DicHeader::CompressionValid() const {
    uint8_t c = CompressionFlags();
    if (c == 0 || (c & 0xF0)) return false;
    for (size_t i = 201; i < 208; ++i)
        if (bytes_[i]) return false;
    return true;
}

bool DicHeader::NeedsDecompressor() const {
    const bool distribution = (TypeFlags() & kTypeDistribution) != 0;
    // A narrow index with its bit set needs expanding in any dictionary, a wide one only in a
    // distribution; the data bit counts only in a distribution.
    return (IsIndexCompressed() && (distribution || !WideIndex())) || (distribution && IsDataCompressed());
}

void DicHeader::ClearIndexCompression() {
    if (!IsIndexCompressed()) return;
    // 0x0C becomes 0x04 and the data bit still counts; 0x08 becomes 0, which CompressionValid then
    // rejects. Flags that were not valid never get here and stay as found.
    bytes_[kCompression] = static_cast<uint8_t>(CompressionFlags() & ~kIndexCompressed);
}

int DicHeader::Validate(uint8_t kind_mask, bool read_only) const {
    if (HeaderSize() != 1024) return kDicErrNotDictionary;
    // A block must at least hold a free-chain link and a record head; the
    // engine divides by the block size everywhere.
    if (BlockSize() < 64) return kDicErrNotDictionary;
    if ((Version() >> 8) != 6) return kDicErrVersion;
    uint8_t flags = TypeFlags();
    // Outside the mask exactly the key-coding bit must remain. With mask 0x41, flags 0x49 leave
    // 0x08 and pass; 0x41 leaves 0 and 0x4A leaves 0x0A, and both fail.
    bool type_ok = (flags & static_cast<uint8_t>(~kind_mask)) == kTypeKeyCoding;
    if (!type_ok && !(read_only && (flags & kTypeAnyReadOnly))) return kDicErrType;
    if (bytes_[kTypeMark] != kTypeMarkValue) return kDicErrType;
    if (flags & kTypeDistribution) {
        if (Get32(kCheck) != ComputeCheck() || !CompressionValid()) return kDicErrType;
    }
    if (bytes_[kReserved164] != 0) return kDicErrType;
    // Tested last, so a distribution dictionary with a wrong check value answers 28 even when
    // opened for writing.
    if (!read_only && (flags & kTypeDistribution)) return kDicErrAccess;
    return 0;
}

int DicHeader::CheckAreasStart(int64_t file_size) const {
    if (file_size < 0) return 0;
    uint64_t size = static_cast<uint64_t>(file_size);
    if (ExtHeaderSize() > 0 && HeaderSize() >= size) return kDicErrRead;
    // An area starting exactly at the end counts as cut off: with a 1024-byte header, no extended
    // header and one index block, a 1024-byte file fails.
    if (IndexBlocks() > 0 && IndexAreaOffset() >= size) return kDicErrRead;
    return 0;
}

void DicHeader::PrepareWrite(const Counts& c) {
    Set32(kRecordCount, c.records);
    int16_t counter = static_cast<int16_t>(Get16(kCounter));
    int16_t high = static_cast<int16_t>(Get16(kCounterHigh));
    // The high mark only rises, and the comparison is signed: a counter of 0xFFFF is -1 and does
    // not raise a mark of 0.
    if (counter > high) Set16(kCounterHigh, static_cast<uint16_t>(counter));
    uint32_t bs = BlockSize() ? BlockSize() : 1024;
    // Rounded up to whole blocks, since the data area starts after them: 2500 bytes in 1024-byte
    // blocks take 3.
    Set16(kIndexBlocks, (c.index_area_bytes + bs - 1) / bs);
    Set32(kIndexEntries, c.index_entries);
    Set32(kDataBlocks, c.data_blocks);
    SetFirstFree(c.first_free);
    bytes_[kIndexWidth] = c.wide_index ? 1 : 0;
    SetModifyCount(c.modify_count);
    UpdateCheck();
}

uint32_t DicHeader::ComputeCheck() const {
    MD5_CTX ctx;
    MD5Init(&ctx);
    // Stops short of the check field, so storing the result does not change what is hashed.
    MD5Update(&ctx, bytes_, kCheck);
    MD5Final(&ctx);
    return ReadLE32(ctx.digest);
}

void DicHeader::UpdateCheck() { Set32(kCheck, ComputeCheck()); }

void DicHeader::SetIdentifier(const uint8_t id[8]) { std::memcpy(bytes_ + kIdentifier, id, 8); }

size_t EncodeCutAtCharacter(const char16_t* text, uint8_t* out, size_t max_bytes) {
    if (!text || !*text || max_bytes == 0) return 0;
    // BOCU-1 state depends only on the characters before, so the bytes of a
    // prefix are a prefix of the bytes of the whole text: grow the prefix
    // one character at a time and keep the longest that fits. Every
    // character takes a byte at least, so no more than max_bytes of them
    // can fit.
    std::vector<uint8_t> scratch(3 * (2 * max_bytes + 2) + 8);
    size_t best = 0;
    size_t units = 0;
    size_t characters = 0;
    while (text[units] && characters < max_bytes) {
        size_t next = units + 1;
        // A surrogate pair is taken as one character so that it is never split. Reading text[next]
        // stays inside the text, as it is at worst the NUL.
        if (text[units] >= 0xD800 && text[units] <= 0xDBFF && text[next] >= 0xDC00 && text[next] <= 0xDFFF) ++next;
        uint8_t* end = Bocu1EncodeRange(text, text + next, scratch.data(), nullptr);
        size_t n = static_cast<size_t>(end - scratch.data());
        if (n > max_bytes) break;
        best = n;
        units = next;
        ++characters;
    }
    // The last try may have written a longer encoding to scratch, but its first best bytes are
    // still those of the prefix that fitted.
    if (best) std::memcpy(out, scratch.data(), best);
    return best;
}

void DicHeader::SetTitle(const char16_t* title) {
    uint8_t buf[kMaxTitleBytes];
    size_t n = EncodeCutAtCharacter(title, buf, kMaxTitleBytes);
    SetTitleBytes(buf, n);
}

void DicHeader::SetTitleBytes(const uint8_t* b, size_t n) {
    // The whole field is cleared first, so no tail of a longer old title remains and byte 40 stays
    // the NUL.
    std::memset(bytes_ + kTitle, 0, kTitleField);
    if (n > kMaxTitleBytes) n = kMaxTitleBytes;
    if (n) std::memcpy(bytes_ + kTitle, b, n);
}

size_t DicHeader::TitleByteLength() const {
    const void* nul = std::memchr(bytes_ + kTitle, 0, kTitleField);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - (bytes_ + kTitle)) : kTitleField;
}

char16_t* DicHeader::TitleText() const {
    size_t n = TitleByteLength();
    const uint8_t* cursor = bytes_ + kTitle;
    int units = 0;
    // BOCU-1 gives at most one code point (two units) a byte.
    char16_t* out = Bocu1Decode(&cursor, cursor + n, static_cast<int>(2 * n), nullptr, &units, nullptr);
    // A failed decode gives an empty string, so the caller has a new[] array to release in either
    // case.
    if (!out) {
        out = new char16_t[1];
        out[0] = 0;
    }
    return out;
}

void NewDictionaryIdentifier(const char16_t* file_name, uint8_t out[8]) {
    std::random_device device;
    std::mt19937_64 gen((uint64_t{device()} << 32) ^ device() ^
                        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    size_t name_bytes = 0;
    if (file_name)
        while (file_name[name_bytes / 2]) name_bytes += 2;
    const auto* raw = reinterpret_cast<const uint8_t*>(file_name);
    for (int i = 0; i < 8; ++i) {
        uint8_t r = static_cast<uint8_t>(gen());
        // A null or empty name contributes 0, which leaves the random byte as it is and avoids a
        // modulo by zero.
        uint8_t from_name = name_bytes ? raw[gen() % name_bytes] : 0;
        out[i] = r ^ from_name;
    }
}
