/*
 * Turns a dictionary record between its in-memory fields and the packed body bytes stored in a
 * block, and combines two records into one. Encode picks the short form (attribute, then
 * translation) or the extended form of typed fields, compressing long ones through the two helpers
 * around the LHA codec; Decode walks the same layout back into the fields. Both sides must agree
 * on the width of the length fields, which the body does not record: Encode reports it in its
 * return value and Decode is told it. The cutting functions and Merge work on the decoded fields
 * alone.
 */
#include "engine/japa.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dictionary/dic_bytes.h"
#include "engine/find_str.h"
#include "engine/lha.h"

namespace qnapiw {
namespace {

constexpr uint8_t kExtended = 0x10;
constexpr uint8_t kEndMark = 0x80;
// Texts below this many bytes (with the NUL) are compressed only when they
// do not fit.
constexpr size_t kCompressFrom = 1024;
constexpr uint32_t kWideFrom = 65281;

// Appends to the caller's string without checking any limit; Encode compares sizes against its
// limit itself. The width is fixed for the whole body, so every length field in it takes the same
// 2 or 4 bytes, little-endian.
class Writer {
public:
    Writer(std::string* out, bool wide) : out_(out), wide_(wide) {}
    void Byte(uint8_t b) { out_->push_back(static_cast<char>(b)); }
    void Bytes(const void* p, size_t n) { out_->append(static_cast<const char*>(p), n); }
    void Length(size_t n) {
        uint8_t b[4];
        WriteLE32(b, static_cast<uint32_t>(n));
        Bytes(b, wide_ ? 4 : 2);
    }
    size_t length_bytes() const { return wide_ ? 4 : 2; }
    size_t size() const { return out_->size(); }

private:
    std::string* out_;
    bool wide_;
};

// The stream of `data`, when it pays by more than 11 bytes.
bool Compress(const std::string& data, std::string* stream) {
    stream->resize(data.size() + kLhaHeaderSize);
    size_t got = 0;
    if (!LhaCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                     reinterpret_cast<uint8_t*>(stream->data()), stream->size(), &got))
        return false;
    stream->resize(got);
    // A 1000-byte field must shrink to 988 bytes or fewer to count; at 989 the answer is false and
    // the caller falls back to the uncompressed form if that fits.
    return got + 11 < data.size();
}

bool Expand(const uint8_t* stream, size_t length, size_t max_field, std::string* out) {
    uint32_t size = LhaStoredSize(stream, length);
    // The size comes from the stream itself, so it is bounded before memory is reserved for it.
    // Afterwards the expansion must yield exactly that many bytes.
    if (size > max_field) return false;
    out->resize(size);
    size_t got = 0;
    return LhaDecompress(stream, length, reinterpret_cast<uint8_t*>(out->data()), size, &got) && got == size;
}

}  // namespace

void Japa::Clear() {
    attribute = 0x80;
    translation.clear();
    example.clear();
    pronunciation.clear();
    links.clear();
}

// Upper figure for the body without compression, with 2-byte lengths. The 7 covers the attribute,
// the translation's NUL, type byte and NUL for each of the two optional texts, and the end mark;
// an absent text gives its 2 back. An object adds 4 (type, length, kind), and a kind 7 link
// without data is a type byte plus 6.
size_t Japa::SizeEstimate() const {
    if (IsPlain()) return translation.size() + 1;
    size_t n = example.size() + pronunciation.size() + translation.size() + 7;
    if (example.empty()) n -= 2;
    if (pronunciation.empty()) n -= 2;
    for (const JLink& l : links) n += l.data.empty() ? (l.kind == 7 ? 7 : 0) : l.data.size() + 4;
    return n;
}

// Returns the body's length, with kNeedsWide or'ed in when it applies, so callers must mask that
// bit before using the number. 0 means the record does not fit the limit, and `out` may then hold
// a partial body; a real body has at least the attribute byte.
uint32_t Japa::Encode(uint32_t options, size_t limit, std::string* out) const {
    out->clear();
    size_t estimate = SizeEstimate();
    if (estimate >= limit && options == 0) return 0;
    if (IsPlain()) {
        out->push_back(static_cast<char>(attribute & ~kExtended));
        out->append(translation);
        if (out->size() > limit) return 0;
        uint32_t n = static_cast<uint32_t>(out->size());
        return (options & kOptWide) && n >= kWideFrom ? n | kNeedsWide : n;
    }
    // Decided from the estimate before anything is written, because the first length field already
    // depends on it. A body that compression later makes small still carries 4-byte lengths and is
    // reported as wide.
    bool wide = (options & kOptWide) && estimate >= kWideFrom;
    if ((options & 3) == 1 && estimate >= limit) options |= kOptCompressWanted;
    bool wanted = (options & 3) == 3;
    Writer w(out, wide);
    w.Byte(attribute | kExtended);
    w.Bytes(translation.data(), translation.size());
    w.Byte(0);
    // Writes one text field, compressed when it is long and compression is wanted, or when it
    // would not fit otherwise. False means that no permitted form fits, and Encode gives up.
    auto text_field = [&](uint8_t type, const std::string& text) {
        size_t t = text.size() + 1;
        bool fits = w.size() + t + 1 <= limit;
        if (!fits && !(options & kOptCompress)) return false;
        if ((options & kOptCompress) && ((wanted && t >= kCompressFrom) || !fits)) {
            // The NUL is compressed along with the text, so a 1023-byte text counts as 1024 and
            // reaches kCompressFrom. Decode cuts the expanded text at its first NUL.
            std::string plain(text.data(), text.size() + 1);
            std::string stream;
            if (Compress(plain, &stream)) {
                // Counts type byte, length field, prefix count, stream and the later end mark.
                if (w.size() + 1 + w.length_bytes() + 1 + stream.size() + 1 > limit) return false;
                // Turns type 0x01 into 0x51 and 0x02 into 0x52, the compressed forms that Decode
                // expects.
                w.Byte(type | 0x50);
                w.Length(stream.size() + 1);
                // Number of uncompressed bytes in front of the stream: texts have none. The length
                // written before includes this byte.
                w.Byte(0);
                w.Bytes(stream.data(), stream.size());
                return true;
            }
            if (!fits) return false;
        }
        w.Byte(type);
        w.Bytes(text.data(), text.size());
        w.Byte(0);
        return true;
    };
    if (!example.empty() && !text_field(0x01, example)) return 0;
    if (!pronunciation.empty() && !text_field(0x02, pronunciation)) return 0;
    if (w.size() + 1 > limit) return 0;
    for (const JLink& l : links) {
        // An object without data leaves no trace in the body unless its kind is 7, where book and
        // position are the content. SizeEstimate counts it the same way.
        if (l.data.empty()) {
            if (l.kind == 7) {
                w.Byte(0x05);
                uint8_t b[6];
                WriteLE16(b, l.book);
                WriteLE32(b + 2, l.position);
                w.Bytes(b, 6);
            }
            continue;
        }
        size_t f = l.data.size();
        bool fits = w.size() + 1 + w.length_bytes() + 1 + f + 1 <= limit;
        if (!fits && !(options & kOptTypeBit)) return 0;
        if (!fits || (wanted && f >= kCompressFrom)) {
            // raw_prefix counts the kind byte as well as the data bytes kept uncompressed. With
            // raw_prefix 5 and 2000 data bytes, raw is 4 and n is 5: the field holds the count 5,
            // the kind, 4 plain bytes and the stream of the other 1996. Decode then restores
            // raw_prefix as 5.
            size_t raw = std::min<size_t>(l.raw_prefix ? l.raw_prefix - 1 : 0, f);
            std::string rest = l.data.substr(raw), stream;
            if (Compress(rest, &stream)) {
                size_t n = raw + 1;
                if (w.size() + 1 + w.length_bytes() + 1 + n + stream.size() + 1 <= limit) {
                    w.Byte(0x54);
                    w.Length(1 + n + stream.size());
                    w.Byte(static_cast<uint8_t>(n));
                    w.Byte(l.kind);
                    w.Bytes(l.data.data(), raw);
                    w.Bytes(stream.data(), stream.size());
                    continue;
                }
            }
            if (!fits) return 0;
        }
        w.Byte(0x14);
        w.Length(f + 1);
        w.Byte(l.kind);
        w.Bytes(l.data.data(), f);
    }
    w.Byte(kEndMark);
    // Catches what was appended without a check of its own, such as the kind 7 links and the end
    // mark.
    if (out->size() > limit) return 0;
    uint32_t n = static_cast<uint32_t>(out->size());
    return wide ? n | kNeedsWide : n;
}

// False means a broken structure: a missing NUL or a length running past the body. Fields read
// before that point stay filled, so a caller must not take the record as empty. `wide` must match
// what Encode reported for this body, and `filter` leaves out objects by kind while still stepping
// over their bytes.
bool Japa::Decode(const uint8_t* body, size_t length, bool wide, size_t max_field, uint32_t filter) {
    Clear();
    // An empty body is a valid record with the cleared defaults, attribute 0x80.
    if (length == 0) return true;
    attribute = body[0];
    if (!(attribute & kExtended)) {
        translation.assign(reinterpret_cast<const char*>(body + 1), length - 1);
        return true;
    }
    // Bit 4 tells the body's form; the entry itself does not keep it.
    attribute &= static_cast<uint8_t>(~kExtended);
    const uint8_t* p = body + 1;
    const uint8_t* end = body + length;
    auto text_to_nul = [&](std::string* out) {
        const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!nul) return false;
        out->assign(reinterpret_cast<const char*>(p), static_cast<size_t>(nul - p));
        p = nul + 1;
        return true;
    };
    if (!text_to_nul(&translation)) return false;
    size_t lw = wide ? 4 : 2;
    auto read_length = [&](size_t* n) {
        if (static_cast<size_t>(end - p) < lw) return false;
        *n = wide ? ReadLE32(p) : ReadLE16(p);
        p += lw;
        // Compared after `p` has passed the length field, so a true answer guarantees that n bytes
        // can be read at `p`.
        return *n <= static_cast<size_t>(end - p);
    };
    auto add_object = [&](uint8_t kind, const uint8_t* data, size_t n, uint8_t raw_prefix) {
        if ((kind == 1 && (filter & kSkipOle)) || ((kind == 2 || kind == 8) && (filter & kSkipFiles)) ||
            (kind == 3 && (filter & kSkipSound)))
            return;
        JLink l;
        l.kind = kind;
        l.data.assign(reinterpret_cast<const char*>(data), n);
        l.raw_prefix = raw_prefix;
        links.push_back(std::move(l));
    };
    while (p < end) {
        uint8_t type = *p++;
        switch (type) {
            case 0x01:
                if (!text_to_nul(&example)) return false;
                break;
            case 0x02:
                if (!text_to_nul(&pronunciation)) return false;
                break;
            case 0x05: {
                if (end - p < 6) return false;
                if (!(filter & kSkipEpwing)) {
                    JLink l;
                    l.kind = 7;
                    l.book = ReadLE16(p);
                    l.position = ReadLE32(p + 2);
                    links.push_back(l);
                }
                // Advances whether or not the link was kept; otherwise the next type byte would be
                // read from inside this one.
                p += 6;
                break;
            }
            // Uncompressed texts with an explicit length instead of a NUL. Encode does not write
            // them, but Decode accepts them.
            case 0x11:
            case 0x12: {
                size_t n;
                if (!read_length(&n)) return false;
                (type == 0x11 ? example : pronunciation).assign(reinterpret_cast<const char*>(p), n);
                p += n;
                break;
            }
            case 0x14: {
                size_t n;
                if (!read_length(&n) || n < 1) return false;
                add_object(p[0], p + 1, n - 1, 0);
                p += n;
                break;
            }
            case 0x51:
            case 0x52:
            case 0x54: {
                size_t n;
                if (!read_length(&n) || n < 1) return false;
                const uint8_t* field = p;
                // Steps past the field at once, so that a filtered object can leave the switch
                // below with `p` already at the next type byte.
                p += n;
                size_t raw = field[0];
                if (raw + 1 > n) return false;
                // With the kind among the uncompressed bytes, an unwanted object is dropped before
                // the cost of expanding it. When raw is 0 the kind is known only after expansion,
                // and add_object filters it then.
                if (type == 0x54 && raw >= 1) {
                    uint8_t kind = field[1];
                    if ((kind == 1 && (filter & kSkipOle)) || ((kind == 2 || kind == 8) && (filter & kSkipFiles)) ||
                        (kind == 3 && (filter & kSkipSound)))
                        break;
                }
                std::string whole(reinterpret_cast<const char*>(field + 1), raw), expanded;
                // A stream that fails to expand or exceeds max_field ends the decoding but not the
                // record: the fields read so far are kept and the answer is true.
                if (!Expand(field + 1 + raw, n - 1 - raw, max_field, &expanded)) return true;
                whole += expanded;
                if (type == 0x54) {
                    if (whole.empty()) return true;
                    add_object(static_cast<uint8_t>(whole[0]), reinterpret_cast<const uint8_t*>(whole.data()) + 1,
                               whole.size() - 1, static_cast<uint8_t>(raw));
                } else {
                    size_t nul = whole.find('\0');
                    if (nul != std::string::npos) whole.resize(nul);
                    (type == 0x51 ? example : pronunciation) = std::move(whole);
                }
                break;
            }
            default:
                return true;  // the end mark, or a type that ends the fields
        }
    }
    return true;
}

bool Japa::TooLong() const {
    return translation.size() > kLimitTranslation || example.size() > kLimitExample ||
           pronunciation.size() > kLimitPronunciation;
}

bool Japa::CutToLimits() {
    // Must be taken before the cuts, which would make it false.
    bool cut = TooLong();
    if (translation.size() > kLimitTranslation) translation.resize(kLimitTranslation);
    if (example.size() > kLimitExample) example.resize(kLimitExample);
    if (pronunciation.size() > kLimitPronunciation) pronunciation.resize(kLimitPronunciation);
    return cut;
}

bool Japa::FitsV2() const {
    return links.empty() && pronunciation.empty() && translation.size() <= kLimitV2 && example.size() <= kLimitV2;
}

// Reduces the record to translation and example. The answer is true if anything had to go, even
// just a link or a pronunciation.
bool Japa::CutToV2() {
    bool cut = !FitsV2();
    if (translation.size() > kLimitV2) translation.resize(kLimitV2);
    if (example.size() > kLimitV2) example.resize(kLimitV2);
    pronunciation.clear();
    links.clear();
    return cut;
}

void Japa::SetFromText(std::string_view text, bool split) {
    Clear();
    // Splits at the first separator only: "a / b / c" gives translation "a" and example "b / c".
    size_t at = split ? text.find(" / ") : std::string_view::npos;
    if (at == std::string_view::npos) {
        translation.assign(text);
    } else {
        translation.assign(text.substr(0, at));
        example.assign(text.substr(at + 3));
    }
}

// ------------------------------------------------------------------ merge

namespace {

constexpr std::string_view kLevelMarker = "\x81\x79\x83\x8C\x83\x78\x83\x8B\x81\x7A";  // 【レベル】
constexpr std::string_view kAtMarkerWide = "\x81\x79\x81\x97\x81\x7A";               // 【＠】
constexpr std::string_view kAtMarker = "\x81\x79\x40\x81\x7A";                       // 【@】
constexpr size_t kWorkBuffer = 46100;

// The level a marker names in `text` (-1 when none); with `remove` the
// marker, its digits and one separator after them go.
int TakeLevelMarker(std::string& text, bool remove) {
    size_t at = text.find(kLevelMarker);
    if (at == std::string::npos) return -1;
    size_t i = at + kLevelMarker.size();
    int level = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The cap keeps a long run of digits from overflowing the int.
        level = std::min(level * 10 + (text[i] - '0'), 1000);
        digits = true;
        ++i;
    }
    // A marker without digits is left in the text even when removal was asked for.
    if (!digits) return -1;
    if (remove) {
        size_t bytes = 0;
        if (i < text.size()) {
            uint16_t c = CharAt(reinterpret_cast<const uint8_t*>(text.data()), text.size(), i, &bytes);
            if (!(c != 0 && IsSeparator(c))) bytes = 0;
        }
        text.erase(at, i + bytes - at);
    }
    // Levels take four bits, so 12 stays 12 while 20 becomes 4.
    return level & 0x0F;
}

}  // namespace

// Merges the parts of `src` chosen by `b` into `dst`. A separator joins texts simply; with a null
// separator the callbacks in `lists` do the joining, and a missing callback gives -1 when it is
// needed. Otherwise the answer collects the callbacks' results, and 1 also reports an example left
// out for its size. The translation and attribute are stored before the later fields are tried, so
// a -1 from those does not mean `dst` is unchanged.
int Merge(Japa& dst, const Japa& src, const char* separator, uint32_t flags_a, uint32_t b, const MergeLists& lists) {
    int answer = 0;
    std::string merged;
    bool have_merged = false;
    if (!(b & kMergeTranslation) && !((b & kMergeLevel) && (b & kMergeLevelMarker))) {
        if (b & (kMergeMark1 | kMergeMark2)) dst.attribute |= src.attribute & 0x60;
        // A level already in the low four bits is kept and only the upper bits come from the
        // source: 0x83 with 0x65 gives 0x63. With level 0, as in 0x80, the whole source attribute
        // is taken, 0x65.
        if (b & kMergeLevel)
            dst.attribute = (dst.attribute & 0x0F) ? static_cast<uint8_t>((dst.attribute & 0x0F) | (src.attribute & 0xF0))
                                                   : src.attribute;
    } else {
        if (b & kMergeTranslation) {
            merged.reserve(kWorkBuffer);
            if (separator) {
                // A lone "?" counts as no translation, so merging "cat" into it gives "cat"
                // without a separator.
                std::string d = dst.translation == "?" ? std::string() : dst.translation;
                merged = d;
                if (!d.empty()) merged += separator;
                merged += src.translation;
            } else {
                if (!lists.words) return -1;
                const int r = lists.words(dst.translation, src.translation, 9000, flags_a, b, &merged);
                if (r < 0) return -1;
                answer |= r;
            }
            have_merged = true;
        }
        if (b & kMergeLevelMarker) {
            std::string scratch = src.translation;
            // When translations were merged, the marker is searched in the result and removed from
            // it. Otherwise it is only read from a copy of the source's translation, and neither
            // record's text changes.
            int level = TakeLevelMarker(have_merged ? merged : scratch, have_merged);
            // The marker names the entry's level; with the level merge the
            // source's marks come along as well.
            if (level >= 0) {
                if (b & kMergeLevel) dst.attribute = static_cast<uint8_t>((dst.attribute & 0x0F) | (src.attribute & 0xF0));
                dst.attribute = static_cast<uint8_t>((dst.attribute & 0xF0) | level);
            }
        }
        if (have_merged && (b & kMergeRemoveAt)) {
            RemoveAnnotations(merged, kAtMarkerWide, {}, true);
            RemoveAnnotations(merged, kAtMarker, {}, true);
        }
        if (have_merged) dst.translation = std::move(merged);
    }
    if ((b & kMergePronunciation) && !src.pronunciation.empty()) {
        if (separator) {
            if (dst.pronunciation.empty()) dst.pronunciation = src.pronunciation;
            else dst.pronunciation += separator + src.pronunciation;
        } else {
            std::string out;
            const int r = lists.exact ? lists.exact(dst.pronunciation, src.pronunciation, ',', 3000, &out) : -1;
            if (r < 0) return -1;
            answer |= r;
            dst.pronunciation = std::move(out);
        }
    }
    if ((b & kMergeExample) && !src.example.empty()) {
        // The sum leaves the separator out. From 60000 bytes on, for example 40000 and 20000, the
        // destination's example stays as it was and the answer becomes 1.
        if (dst.example.size() + src.example.size() < 60000) {
            if (separator) {
                if (dst.example.empty()) dst.example = src.example;
                else dst.example += ((b & (kMergeNormalize1 | kMergeNormalize2)) ? std::string(" / ") : std::string(separator)) + src.example;
            } else {
                std::string out;
                const int r = lists.exact ? lists.exact(dst.example, src.example, ',', kWorkBuffer, &out) : -1;
                if (r < 0) return -1;
                answer |= r;
                dst.example = std::move(out);
            }
        } else {
            answer = 1;
        }
    }
    if (b & kMergeObjects)
        for (const JLink& l : src.links) dst.links.push_back(l);
    return answer;
}

}  // namespace qnapiw
