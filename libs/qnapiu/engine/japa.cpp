/*
 * Turns an entry into the bytes of a record body and back. An entry without example, pronunciation
 * and links is stored as bare text; otherwise the translation and a NUL are followed by typed
 * fields. The kAttrFields bit of the attribute tells the two forms apart, so the attribute must
 * travel with the body. The width of the length words is not in the body either: Encode reports it
 * in bit 31 of its result, and Decode has to be told through huge. BodyWriter holds the write
 * position for Encode, while Compress and Expand handle the rc1 stream of large objects.
 */
#include "engine/japa.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "dictionary/rc1.h"
#include "foundation/encodings.h"

namespace qnapiu {

namespace {

// A decompressed field may claim at most this much, and at most this many
// times its compressed size: a damaged length never sizes a huge buffer.
constexpr uint32_t kMaxExpanded = 64u << 20;
// A stream of 1,000 bytes may claim at most 100,000; from 671,089 stream bytes on, the 64 MiB cap
// is the tighter bound.
constexpr uint32_t kMaxExpansion = 100;

// Units from the first NUL on are not stored: 8 units with a NUL at index 3 count as 3.
size_t TextUnits(const std::u16string& s) {
    size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s.size() : nul;
}

// Appends to a body that grows as it is written.
class BodyWriter {
public:
    explicit BodyWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Gives the write position with n bytes of room but does not move at_. A resize may move the
    // buffer, so the pointer holds only until the next call. The vector can end up longer than the
    // body, so at() is the length to go by.
    uint8_t* Room(size_t n) {
        if (out_.size() < at_ + n) out_.resize(std::max(at_ + n, out_.size() + out_.size() / 2));
        return out_.data() + at_;
    }
    void Byte(uint8_t b) { *Room(1) = b, ++at_; }
    void Bytes(const uint8_t* p, size_t n) {
        if (n) std::memcpy(Room(n), p, n);
        at_ += n;
    }
    // The object's stored form, written in place.
    bool Object(JLink& link, uint32_t n) {
        if (!link.Get(Room(n), n)) return false;
        at_ += n;
        return true;
    }
    void Length(uint32_t v, bool wide) {
        // Room for four bytes is taken for either width. A narrow value must be at most 0xFFFF,
        // which Encode checks before it calls this.
        uint8_t* p = Room(4);
        wide ? WriteLE32(p, v) : WriteLE16(p, v);
        at_ += wide ? 4 : 2;
    }
    // BOCU-1 bytes of the text up to its first NUL unit (n units).
    void Text(const std::u16string& s) { Text(s, TextUnits(s)); }
    void Text(const std::u16string& s, size_t n) {
        // The encoder is handed no size limit, so 3 bytes a unit are reserved first. The end
        // pointer it returns sets at_: 10 units reserve 30 bytes but advance only by what they
        // took.
        uint8_t* p = Room(3 * n);
        at_ = static_cast<size_t>(Bocu1EncodeRange(s.data(), s.data() + n, p, nullptr) - out_.data());
    }
    size_t at() const { return at_; }

private:
    std::vector<uint8_t>& out_;
    size_t at_ = 0;
};

// The rc1 stream of n bytes, block by block; it never gives up on data that
// does not shrink (the caller decides whether the result fits).
bool Compress(const uint8_t* in, uint32_t n, std::vector<uint8_t>& out) {
    out.assign(kRc1HeaderSize + size_t{n} + (n / kRc1BlockSize + 1) * 1024, 0);
    out[0] = kRc1HeaderSize;
    std::memcpy(out.data() + 4, "rc1", 4);
    WriteLE32(out.data() + 12, n);
    WriteLE32(out.data() + 16, kRc1BlockSize);
    size_t pos = kRc1HeaderSize;
    for (uint32_t done = 0; done < n;) {
        uint32_t c = std::min(n - done, kRc1BlockSize);
        // Data may grow, so each block gets twice its size plus 1,024 bytes. Its encoded length
        // goes into the 2-byte word in front of it, hence the 0xFFFF cap on the room offered.
        if (out.size() < pos + 2 + c * 2 + 1024) out.resize(pos + 2 + c * 2 + 1024);
        uint32_t d = Rc1EncodeBlock(in + done, c, out.data() + pos + 2,
                                    static_cast<uint32_t>(std::min<size_t>(out.size() - pos - 2, 0xFFFF)));
        if (d == 0) return false;
        WriteLE16(out.data() + pos, d);
        pos += 2 + d;
        done += c;
    }
    // The size of the blocks, with their length words but without the header, is known only after
    // the loop.
    WriteLE32(out.data() + 8, static_cast<uint32_t>(pos - kRc1HeaderSize));
    out.resize(pos);
    return true;
}

// The claimed length is tested before out is sized by it, and the result counts only if the stream
// yields exactly that many bytes.
bool Expand(const uint8_t* stream, uint32_t length, std::vector<uint8_t>& out) {
    uint32_t n = 0;
    if (!Rc1StreamLength(stream, length, &n) || n > kMaxExpanded || uint64_t{n} > uint64_t{length} * kMaxExpansion)
        return false;
    out.resize(n);
    uint32_t got = 0;
    return Rc1Decompress(stream, length, out.data(), n, &got) == 1 && got == n;
}

}  // namespace

std::u16string DecodeText(const uint8_t* bytes, size_t length) {
    // Returning first means that memchr is not reached with an empty range, for which bytes might
    // be null.
    if (length == 0) return {};
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
    const uint8_t* end = nul ? nul : bytes + length;
    size_t n = static_cast<size_t>(end - bytes);
    if (n == 0) return {};
    // One byte gives at most one code point, so at most two units.
    std::u16string text(2 * n + 1, u'\0');
    int units = 0;
    const uint8_t* cursor = bytes;
    Bocu1Decode(&cursor, end, static_cast<int>(2 * n), text.data(), &units, nullptr);
    text.resize(static_cast<size_t>(std::max(units, 0)));
    return text;
}

void Japa::Clear() {
    attribute = kAttrNew;
    example.clear();
    pronunciation.clear();
    translation.clear();
    links.clear();
}

void Japa::Assign(const Japa& other) {
    // Without this test, links.clear() below would destroy the objects about to be cloned.
    if (&other == this) return;
    attribute = other.attribute;
    example = other.example;
    pronunciation = other.pronunciation;
    translation = other.translation;
    links.clear();
    for (const auto& l : other.links) links.push_back(l->Clone(nullptr));
}

// Counts two bytes a unit instead of encoding the text, so it is no exact size. A translation of
// 10 units, an example of 4, no pronunciation and one object of 100 bytes give 2 * 14 + 9 + 105 -
// 3 = 139.
uint64_t Japa::SizeEstimate() const {
    if (IsSimple()) return 2 * uint64_t{translation.size()};
    uint64_t n = 2 * (uint64_t{example.size()} + pronunciation.size() + translation.size()) + 9;
    for (const auto& l : links)
        if (l->GetLength() > 0) n += l->GetLength() + 5;
    if (example.empty()) n -= 3;
    if (pronunciation.empty()) n -= 3;
    return n;
}

int64_t Japa::Encode(std::vector<uint8_t>& out, uint32_t options, uint64_t capacity, uint64_t estimate,
                     bool force_wide) {
    BodyWriter w(out);
    if (IsSimple()) {
        // Encoding changes the entry itself: the bit is cleared here and set below, to match the
        // form that is written.
        attribute &= static_cast<uint8_t>(~kAttrFields);
        const size_t n = TextUnits(translation);
        // Takes two bytes a unit before anything is encoded: 51 units are refused at capacity 100,
        // even if their encoded bytes would fit.
        if (capacity < 2 * uint64_t{n}) return kEncodeTooLong;
        w.Text(translation, n);
        return w.at() > capacity ? kEncodeTooLong : static_cast<int64_t>(w.at());
    }
    attribute |= kAttrFields;
    w.Text(translation);
    w.Byte(0);
    if (!estimate) estimate = SizeEstimate();
    // When the estimate reaches the capacity, objects of 1,024 bytes or more are compressed from
    // the first one on, not just those that no longer fit.
    if ((options & 3) == kOptCompress && estimate >= capacity) options |= kOptCompressAll;
    // force_wide has no effect without kOptWideLengths. An estimate of 65,279 stays narrow, and a
    // field that then passes 0xFFFF ends in kEncodeNeedsWide.
    const bool wide = (options & kOptWideLengths) && (force_wide || estimate >= 65280);
    const uint32_t lw = wide ? 4 : 2;
    const uint64_t length_limit = wide ? 0xFFFFFFFFull : 0xFFFFull;
    if (TextUnits(example)) {
        w.Byte(kFieldExample);
        w.Text(example);
        w.Byte(0);
    }
    if (TextUnits(pronunciation)) {
        w.Byte(kFieldPronunciation);
        w.Text(pronunciation);
        w.Byte(0);
    }
    if (capacity < w.at() + 1) return kEncodeTooLong;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> stored;
    for (const auto& link : links) {
        const uint32_t s = link->GetLength();
        // An object with nothing to store leaves no field, so it is gone after a round trip.
        if (s == 0) continue;
        // The 3 stands for the type byte, the kind byte and the end mark. At position 100 with
        // 2-byte lengths, an object of 50 bytes needs a capacity of 155.
        const bool too_big = capacity < w.at() + lw + s + 3;
        if (too_big && !(options & kOptCompress)) return kEncodeTooLong;
        const bool compress = too_big || ((options & 3) == 3 && s >= 1024);
        if (compress) {
            stored.resize(s);
            if (!link->Get(stored.data(), s)) return kEncodeTooLong;
            const uint8_t* o = stored.data();
            const uint8_t* nul = s > 5 ? static_cast<const uint8_t*>(std::memchr(o + 5, 0, s - 5)) : nullptr;
            // g counts the kind byte and the g - 1 bytes left uncompressed, which let Decode look
            // up an OLE id before expanding. With the NUL at offset 10 and a head of 77 bytes, g
            // is 88 and the stream starts at offset 87. Without a NUL, g is 0 and rules
            // compression out.
            const uint64_t g = nul ? static_cast<uint64_t>(nul - o) + link->GetHeadLength() + 1 : 0;
            if (g >= 1 && g - 1 < s && g <= 0xFF && Compress(o + g - 1, static_cast<uint32_t>(s - (g - 1)), packed) &&
                (!too_big || w.at() + lw + g + packed.size() + 1 <= capacity) && g + packed.size() + 1 <= length_limit) {
                w.Byte(kFieldObject | kFieldCompressed);
                w.Length(static_cast<uint32_t>(g + packed.size() + 1), wide);
                w.Byte(static_cast<uint8_t>(g));
                w.Byte(link->kind());
                w.Bytes(o, g - 1);
                w.Bytes(packed.data(), packed.size());
                continue;
            }
            // An object that fits as it is falls back to the plain form when compression fails or
            // g passes its single byte; one that does not fit has no other way in.
            if (too_big) return kEncodeTooLong;
            if (uint64_t{s} + 1 > length_limit) return kEncodeNeedsWide;
            w.Byte(kFieldObject);
            w.Length(s + 1, wide);
            w.Byte(link->kind());
            w.Bytes(o, s);
            continue;
        }
        if (uint64_t{s} + 1 > length_limit) return kEncodeNeedsWide;
        w.Byte(kFieldObject);
        w.Length(s + 1, wide);
        w.Byte(link->kind());
        if (!w.Object(*link, s)) return kEncodeTooLong;
    }
    w.Byte(kFieldEnd);
    // Measures the finished body with its end mark; the checks inside the loop only stop early.
    if (w.at() > capacity) return kEncodeTooLong;
    return static_cast<int64_t>(w.at()) | (wide ? kEncodedWide : 0);
}

void Japa::Decode(const uint8_t* body, size_t length, bool huge, uint8_t attribute_byte, Qarn* dictionary,
                  bool raw_objects) {
    // Fields that the body lacks must come out empty, not keep the values of the previous entry.
    Clear();
    attribute = attribute_byte;
    if (length == 0) return;
    const uint8_t* p = body;
    const uint8_t* end = body + length;
    if (!(attribute & kAttrFields)) {
        translation = DecodeText(p, length);
        return;
    }
    const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, length));
    translation = DecodeText(p, length);
    if (!nul) return;
    p = nul + 1;
    const size_t lw = huge ? 4 : 2;
    std::vector<uint8_t> expanded;
    while (p < end) {
        uint8_t type = *p++;
        // Bit 0x10 marks a field with a length word, so an unknown type of this sort can be
        // skipped. The end mark 0x80 lacks the bit and is no text type, so it leaves the loop at
        // the test further down.
        if (type & 0x10) {
            if (static_cast<size_t>(end - p) < lw) return;
            const uint32_t n = huge ? ReadLE32(p) : ReadLE16(p);
            p += lw;
            // Comparing with the bytes left avoids forming a pointer past the body from a damaged
            // length.
            if (n > static_cast<size_t>(end - p)) return;
            const uint8_t* data = p;
            uint32_t data_length = n;
            p += n;
            if (type & kFieldCompressed) {
                // Byte g, g raw bytes, the rc1 stream of the rest.
                if (n < 1 || data[0] > n - 1) return;
                const uint32_t g = data[0];
                // An OLE object whose id another live object of the
                // dictionary holds shares that one's item: its image need
                // not be expanded.
                if (type == (kFieldObject | kFieldCompressed) && !raw_objects && g >= 2 && data[1] == kLinkOle) {
                    auto ole = std::make_unique<JLOle>(dictionary, nullptr);
                    // data + 2 passes over g and the kind byte. If no item is shared, this object
                    // is dropped and the field is expanded as usual.
                    if (ole->ShareById(data + 2, g - 1)) {
                        links.push_back(std::move(ole));
                        continue;
                    }
                }
                std::vector<uint8_t> rest;
                if (!Expand(data + 1 + g, n - 1 - g, rest)) return;
                // Kind byte, raw start and expanded rest are joined into the layout of an
                // uncompressed field. Clearing the flag then turns 0x54 into 0x14, so the branch
                // for plain objects handles both.
                expanded.assign(data + 1, data + 1 + g);
                expanded.insert(expanded.end(), rest.begin(), rest.end());
                data = expanded.data();
                data_length = static_cast<uint32_t>(expanded.size());
                type = static_cast<uint8_t>(type & ~kFieldCompressed);
            }
            if (type == kFieldExampleLen) {
                example = DecodeText(data, data_length);
            } else if (type == kFieldPronunciationLen) {
                pronunciation = DecodeText(data, data_length);
            } else if (type == kFieldObject && data_length >= 1) {
                if (raw_objects) {
                    links.push_back(std::make_unique<JLRaw>(data[0], data + 1, data_length - 1));
                } else {
                    std::unique_ptr<JLink> link = JLink::Make(data[0], dictionary);
                    // An object that cannot take its form in keeps it whole.
                    link->Set(data + 1, data_length - 1);
                    links.push_back(std::move(link));
                }
            }
            continue;
        }
        if (type != kFieldExample && type != kFieldPronunciation) return;
        const auto* text_end = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        const size_t n = text_end ? static_cast<size_t>(text_end - p) : static_cast<size_t>(end - p);
        (type == kFieldExample ? example : pronunciation) = DecodeText(p, n);
        // A text that runs to the end of the body without a NUL is kept, but nothing can follow
        // it.
        if (!text_end) return;
        p = text_end + 1;
    }
}

}  // namespace qnapiu
