/*
 * Converts entries between their in-memory texts and objects and the bytes of a dictionary record,
 * and keeps a count of live entries. An entry with nothing but a translation is stored as bare
 * encoded text; otherwise EncodeWith writes the translation with a NUL, then tagged fields, and
 * Decode walks the same tags back. Attribute bit kAttrExtended tells Decode which of the two forms
 * it has. Both directions work through buffers in one process-wide state, guarded by its lock. The
 * encode buffer is freed when the live count returns to zero, the decode buffer at static
 * destruction.
 */
#include "dictionary/japa.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "dictionary/block_format.h"
#include "dictionary/dic_bytes.h"
#include "foundation/debug_trace.h"
#include "dictionary/rc1.h"
#include "foundation/encodings.h"
#include "foundation/md5.h"

namespace {

// Units of the shared decode buffer: the longest translation and its NUL.
constexpr int kTranslationUnits = 525288;
constexpr size_t kDecodeBufferUnits = kTranslationUnits + 1;
// One unit above Japa::kMaxTextUnits (262144 + 1), as the next constant is one above
// kMaxPronunciationUnits (1000 + 1).
constexpr int kExampleUnits = 262145;
constexpr int kPronunciationUnits = 1001;
// Below this estimate the encoder keeps 2-byte field lengths.
constexpr uint32_t kWideLengthEstimate = 64504;

// The lock is recursive because ~Japa holds it while calling FreeJapaBuffers, which takes it
// again. encode_size is the capacity of encode_buffer and must be 0 whenever that pointer is null,
// since EncodeShared compares the size alone to decide whether to allocate.
struct CodecState {
    std::recursive_mutex lock;
    int live = 0;
    char16_t* decode_buffer = nullptr;
    uint8_t* encode_buffer = nullptr;
    size_t encode_size = 0;
};

// The state itself is never destroyed, so its lock stays usable by entries
// that outlive static destruction; the holder below marks the end.
CodecState& State() {
    static CodecState* state = new CodecState;
    return *state;
}

// Atomic because ~Japa reads it before taking the lock.
std::atomic<bool> g_codec_alive{true};

// Nulling the pointer after the delete lets a later DecodeText allocate a new buffer instead of
// writing to freed memory. Clearing the flag makes entries destroyed from then on skip the live
// count.
struct CodecStateEnd {
    ~CodecStateEnd() {
        CodecState& s = State();
        std::lock_guard<std::recursive_mutex> hold(s.lock);
        delete[] s.decode_buffer;
        s.decode_buffer = nullptr;
        g_codec_alive = false;
    }
} g_codec_end;

// Decodes [begin, end) into `out`; false when the bytes do not decode
// whole (a sequence that is not BOCU-1, a NUL, more text than the limit):
// `out` then holds what came before.
bool DecodeText(const uint8_t* begin, const uint8_t* end, int max_units, __tnstrW& out) {
    // An empty range is a valid empty text and needs neither the lock nor the buffer.
    if (begin >= end) {
        out.Clear();
        return true;
    }
    CodecState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    // Allocated at the first decode and then kept for reuse. Failure is reported like damaged
    // bytes: an empty text and false.
    if (!s.decode_buffer) s.decode_buffer = new (std::nothrow) char16_t[kDecodeBufferUnits];
    if (!s.decode_buffer) {
        out.Clear();
        return false;
    }
    const uint8_t* cursor = begin;
    int units = 0;
    // The decoder moves `cursor` to where it stopped, so reaching `end` is the proof of a whole
    // decode. The count is clamped before use so that the assignment stays within the buffer. The
    // lock must be held until `out` has been filled, since the next decode overwrites the same
    // buffer.
    Bocu1Decode(&cursor, end, max_units, s.decode_buffer, &units, nullptr);
    if (units < 0) units = 0;
    if (units > max_units) units = max_units;
    out.tnstrAssign(s.decode_buffer, static_cast<size_t>(units));
    return cursor == end;
}

// A NUL-terminated text at `p` inside [p, end): decodes it and answers the
// position after its NUL, or null when the text runs to the end (the part
// that is there is decoded). *whole is cleared when the text does not
// decode whole or has no NUL.
const uint8_t* DecodeTerminated(const uint8_t* p, const uint8_t* end, int max_units, __tnstrW& out, bool* whole) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    // DecodeText stands first in the condition so that `out` is filled even when the NUL is
    // missing. An empty range has no NUL either, so it clears *whole although its text decodes.
    if (!DecodeText(p, nul ? nul : end, max_units, out) || !nul) *whole = false;
    return nul ? nul + 1 : nullptr;
}

// A bounded output cursor.
class Out {
public:
    Out(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    bool Put(uint8_t b) {
        // A failed write clears ok_, and no later write sets it again. Callers can therefore
        // ignore the single results and test ok() once, but must do so before trusting pos(),
        // because later, smaller writes may still have gone in.
        if (pos_ >= capacity_) return ok_ = false;
        buffer_[pos_++] = b;
        return true;
    }
    bool Bytes(const uint8_t* p, size_t n) {
        // pos_ never exceeds capacity_ through the checked writes, so the subtraction cannot wrap,
        // whereas pos_ + n could overflow.
        if (n > capacity_ - pos_) return ok_ = false;
        if (n) std::memcpy(buffer_ + pos_, p, n);
        pos_ += n;
        return true;
    }
    bool Length(uint32_t v, int size) {
        if (static_cast<size_t>(size) > capacity_ - pos_) return ok_ = false;
        if (size == 2)
            WriteLE16(buffer_ + pos_, v);
        else
            WriteLE32(buffer_ + pos_, v);
        pos_ += static_cast<size_t>(size);
        return true;
    }
    bool Text(const __tnstrW& text) { return text.IsEmpty() || Text(text.c_str(), text.Length()); }
    bool Text(const char16_t* s, size_t units) {
        // Three bytes a unit is the worst case, so most texts need no measuring pass. For 100
        // units with 250 bytes left, 300 is too many, and the exact size is measured first; the
        // text is refused if that exceeds 250 too.
        if (3 * units > capacity_ - pos_) {
            int n = Bocu1Encode(s, s + units, nullptr);
            if (n < 0 || static_cast<size_t>(n) > capacity_ - pos_) return ok_ = false;
        }
        uint8_t* end = Bocu1EncodeRange(s, s + units, buffer_ + pos_, nullptr);
        pos_ = static_cast<size_t>(end - buffer_);
        return true;
    }
    uint8_t* cursor() { return buffer_ + pos_; }
    size_t room() const { return capacity_ - pos_; }
    // Unchecked: the caller must have written those bytes through cursor() and within room().
    void Advance(size_t n) { pos_ += n; }
    size_t pos() const { return pos_; }
    // Gives access to bytes already written, which EncodeWith uses to fill in an object's length
    // afterwards.
    uint8_t* at(size_t offset) { return buffer_ + offset; }
    bool ok() const { return ok_; }

private:
    uint8_t* buffer_;
    size_t capacity_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// With size 2, 65535 fits and 65536 does not.
bool FitsLength(uint64_t v, int size) { return size == 4 ? v <= 0xFFFFFFFFu : v <= 0xFFFFu; }

}  // namespace

int LiveJapaCount() {
    CodecState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    return s.live;
}

// Size and pointer are reset together so that the next EncodeShared allocates again. Any pointer
// EncodeShared returned earlier is dead after this.
void FreeJapaBuffers() {
    CodecState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    delete[] s.encode_buffer;
    s.encode_buffer = nullptr;
    s.encode_size = 0;
}

Japa::Japa() {
    CodecState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    ++s.live;
}

// The last entry to go frees the encode buffer, so bytes from EncodeShared must be used while some
// entry still lives. After static destruction has cleared the flag, the count is left alone and a
// trace is written instead.
Japa::~Japa() {
    if (g_codec_alive) {
        CodecState& s = State();
        std::lock_guard<std::recursive_mutex> hold(s.lock);
        if (--s.live == 0) FreeJapaBuffers();
    } else {
        DebugTrace("Japa::FreeBuffers not called");
    }
}

void Japa::Assign(const Japa& source) {
    // Without this test, objects.Clear() below would empty the very list that is about to be
    // cloned.
    if (&source == this) return;
    attribute = source.attribute;
    // Into the room the texts have: an entry reused record by record does
    // not allocate for each.
    translation.AssignText(source.translation);
    example.AssignText(source.example);
    pronunciation.AssignText(source.pronunciation);
    objects.Clear();
    for (int i = 0; i < source.objects.Count(); ++i) {
        // The copies are made for no dictionary, unlike in Merge, which passes one. An object that
        // gives no clone is left out, so the copy can hold fewer objects than the source.
        JLink* clone = source.objects.Get(i)->CloneFor(nullptr);
        if (clone) objects.Add(clone);
    }
}

void Japa::Clear() {
    attribute = 0;
    translation.tnstrTruncate(0);
    example.tnstrTruncate(0);
    pronunciation.tnstrTruncate(0);
    objects.Clear();
}

// Decides the stored form: Encode writes such an entry without a NUL, tags or end mark.
bool Japa::IsTextOnly() const { return example.IsEmpty() && pronunciation.IsEmpty() && objects.Count() == 0; }
bool Japa::IsEmpty() const { return translation.IsEmpty() && IsTextOnly(); }
bool Japa::IsPlaceholder() const { return translation.view() == u"?"; }

// These limits count UTF-16 units, while EncodeWith limits the encoded bytes. A pronunciation of
// 600 units passes here, yet at 2 bytes a unit it makes 1201 bytes with its NUL and is refused
// there.
bool Japa::IsTooLong() const {
    return translation.Length() > kMaxTextUnits || example.Length() > kMaxTextUnits ||
           pronunciation.Length() > kMaxPronunciationUnits;
}

bool Japa::Truncate() {
    bool cut = translation.tnstrTruncate(kMaxTextUnits);
    // The call stands left of `|| cut` so that it runs even when an earlier text was already cut.
    cut = example.tnstrTruncate(kMaxTextUnits) || cut;
    cut = pronunciation.tnstrTruncate(kMaxPronunciationUnits) || cut;
    return cut;
}

void Japa::SetText(const char16_t* text, bool split) {
    Clear();
    if (!text) return;
    if (split) {
        std::u16string_view all(text);
        size_t at = all.find(u" / ");
        if (at != std::u16string_view::npos) {
            translation.tnstrAssign(text, at);
            example = text + at + 3;
            return;
        }
    }
    translation = text;
}

bool Japa::SameText(const Japa& other) const {
    return translation.view() == other.translation.view() && example.view() == other.example.view() &&
           pronunciation.view() == other.pronunciation.view();
}

// Tells equal from different and gives no order, so it cannot serve for sorting. Attribute and
// objects are not compared.
int CompareJapaText(const Japa& a, const Japa& b) { return a.SameText(b) ? 0 : 1; }

// Adds `overhead` for each object with stored bytes. A kind 7 object without any counts 7, the tag
// byte plus the 2-byte and 4-byte values EncodeWith writes for a reference. The sum is held at
// 0xFFFFFFFF instead of wrapping.
uint32_t Japa::ObjectsSize(uint32_t overhead) const {
    uint64_t sum = 0;
    for (int i = 0; i < objects.Count(); ++i) {
        JLink* link = objects.Get(i);
        uint32_t size = link->GetStoredSize();
        if (size)
            sum += uint64_t{size} + overhead;
        else if (link->kind() == 7)
            sum += 7;
    }
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

// Reckons 2 bytes a unit, so this is an estimate and not an upper bound. A translation of 10 units
// with one object of 20 bytes gives 20 + 25 + 9 - 3 - 3 = 48.
uint32_t Japa::EstimatedSize() const {
    if (IsTextOnly()) return 2 * static_cast<uint32_t>(translation.Length());
    uint64_t size = 2 * uint64_t{translation.Length() + example.Length() + pronunciation.Length()} + ObjectsSize(5) + 9;
    if (example.IsEmpty()) size -= 3;
    if (pronunciation.IsEmpty()) size -= 3;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// Makes one attempt with a fixed length size; Encode may call it again with the other. The order
// is translation and NUL, 0x01 example, 0x02 pronunciation, objects, 0x80, attribute. The answer
// counts up to and including 0x80, and the attribute byte lies just behind it.
int64_t Japa::EncodeWith(uint8_t* buffer, size_t capacity, uint32_t flags, uint32_t maximum, int length_size,
                         bool* wrote_lengths) {
    Out out(buffer, capacity);
    out.Text(translation);
    out.Put(0);
    if (!example.IsEmpty()) {
        out.Put(0x01);
        size_t start = out.pos();
        out.Text(example);
        out.Put(0);
        // `start` lies after the tag, so the limit covers the encoded text and its NUL.
        if (out.pos() - start > 0x40000) return -1;
    }
    if (!pronunciation.IsEmpty()) {
        out.Put(0x02);
        size_t start = out.pos();
        out.Text(pronunciation);
        out.Put(0);
        if (out.pos() - start > 1000) return -1;
    }
    // The added 1 reserves room for the closing 0x80.
    if (!out.ok() || out.pos() + 1 > maximum) return -1;

    for (int i = 0; i < objects.Count(); ++i) {
        JLink* link = objects.Get(i);
        uint32_t size = link->GetStoredSize();
        if (size == 0) {
            // A reference has no stored bytes and goes into a fixed field without a length. Other
            // objects of size 0 are not written at all.
            if (auto* ref = dynamic_cast<JLEPWing*>(link)) {
                out.Put(0x05);
                out.Length(ref->value16(), 2);
                out.Length(ref->value32(), 4);
            }
            continue;
        }
        // The 3 stands for the tag, the kind byte and the closing 0x80. At position 100 with
        // 2-byte lengths, an object of 50 bytes needs 155.
        bool overflow = uint64_t{out.pos()} + size + static_cast<uint64_t>(length_size) + 3 > maximum;
        if (overflow && !(flags & kEncodeCompress)) return -1;
        // Packing is tried either because the object would not fit plainly, or because both low
        // flags ask for it and the object has at least 1024 bytes.
        if (overflow || ((flags & 3) == 3 && size >= 1024)) {
            std::unique_ptr<uint8_t[]> plain(new (std::nothrow) uint8_t[size]);
            std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size]);
            bool done = false;
            if (plain && packed) {
                uint8_t* end = link->WriteStored(plain.get(), size);
                if (!end) return -1;
                uint32_t actual = static_cast<uint32_t>(end - plain.get());
                // The search starts at offset 5, so zero bytes among the first five are not taken
                // for the NUL.
                const void* nul = actual > 5 ? std::memchr(plain.get() + 5, 0, actual - 5) : nullptr;
                uint32_t packed_length = 0;
                if (nul) {
                    // The bytes up to `prefix` stay uncompressed, which lets Decode offer them to
                    // the object without expanding the rest. With the NUL at 12 and a header size
                    // of 4, prefix is 16 and m is 17, since m also counts the kind byte.
                    uint64_t prefix = static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - plain.get()) +
                                      link->GetHeaderSize();
                    uint64_t m = prefix + 1;
                    // m is one byte in the field; a longer prefix stays plain.
                    if (m <= 255 && prefix < actual &&
                        Rc1Compress(plain.get() + prefix, actual - static_cast<uint32_t>(prefix), packed.get(), size,
                                    &packed_length) == 1) {
                        if (overflow && out.pos() + m + packed_length + static_cast<uint64_t>(length_size) + 1 > maximum)
                            return -1;
                        // The added 1 is the byte that holds m: with m 17 and 200 packed bytes the
                        // field is 218 long.
                        uint64_t field = m + packed_length + 1;
                        if (!FitsLength(field, length_size)) return -1;
                        // 0x54 is the object tag 0x14 with the compression bit 0x40, which Decode
                        // strips after expanding.
                        out.Put(0x54);
                        out.Length(static_cast<uint32_t>(field), length_size);
                        out.Put(static_cast<uint8_t>(m));
                        out.Put(link->kind());
                        out.Bytes(plain.get(), static_cast<size_t>(prefix));
                        out.Bytes(packed.get(), packed_length);
                        *wrote_lengths = true;
                        done = true;
                    }
                }
            }
            if (done) {
                if (!out.ok()) return -1;
                continue;
            }
            // An object that did not pack goes on to be written plainly, unless it was already
            // known not to fit that way.
            if (overflow) return -1;
        }
        // Plainly, with the length of what the object really wrote.
        out.Put(0x14);
        size_t length_at = out.pos();
        // A placeholder: an object may write fewer bytes than GetStoredSize announced, so the
        // length is filled in afterwards.
        out.Length(0, length_size);
        out.Put(link->kind());
        if (!out.ok()) return -1;
        uint8_t* end = link->WriteStored(out.cursor(), static_cast<uint32_t>(std::min<size_t>(out.room(), size)));
        if (!end) return -1;
        // Must be computed before Advance, which moves cursor(). The length stored below is one
        // more because it includes the kind byte.
        uint64_t actual = static_cast<uint64_t>(end - out.cursor());
        out.Advance(static_cast<size_t>(actual));
        if (!FitsLength(actual + 1, length_size)) return -1;
        if (length_size == 2)
            WriteLE16(out.at(length_at), static_cast<uint32_t>(actual + 1));
        else
            WriteLE32(out.at(length_at), static_cast<uint32_t>(actual + 1));
        *wrote_lengths = true;
    }
    out.Put(0x80);
    size_t data_length = out.pos();
    // Written behind the data and not counted in its length. The extended bit must be set here, or
    // Decode would read the tags as translation text.
    out.Put(static_cast<uint8_t>(attribute | kAttrExtended));
    if (!out.ok() || data_length > maximum) return -1;
    return static_cast<int64_t>(data_length);
}

int64_t Japa::Encode(uint8_t* buffer, size_t capacity, uint32_t flags, uint32_t maximum, uint32_t estimate) {
    if (IsTextOnly()) {
        const size_t units = translation.Length();
        // Refuses on 2 bytes a unit before encoding, even where the encoded text would turn out
        // shorter.
        if (maximum < 2 * uint64_t{units}) return -1;
        Out out(buffer, capacity);
        out.Text(translation.c_str(), units);
        size_t data_length = out.pos();
        out.Put(static_cast<uint8_t>(attribute & ~kAttrExtended));
        if (!out.ok() || data_length > maximum) return -1;
        return static_cast<int64_t>(data_length);
    }
    if (estimate == 0) estimate = EstimatedSize();
    // When the estimate reaches the maximum, packing on need becomes packing of each object of
    // 1024 bytes or more, so that early objects leave room for later ones.
    if ((flags & 3) == kEncodeCompress && maximum <= estimate) flags |= 3;
    int length_size = 2;
    if ((flags & kEncodeWideLengths) && estimate >= kWideLengthEstimate) length_size = 4;
    bool wrote_lengths = false;
    int64_t n = EncodeWith(buffer, capacity, flags, maximum, length_size, &wrote_lengths);
    // A body this long is stored in the long form, whose reader takes 4-byte
    // lengths: 2-byte lengths there would corrupt the entry.
    if (n >= 0 && length_size == 2 && wrote_lengths && n >= kLongFormBody) {
        if (!(flags & kEncodeWideLengths)) return -1;
        length_size = 4;
        n = EncodeWith(buffer, capacity, flags, maximum, length_size, &wrote_lengths);
    }
    if (n < 0) return -1;
    // Callers must mask off bit 31 before using the result as a length.
    return length_size == 4 ? (n | kEncodedWideLengths) : n;
}

// The lock is released on return, so the bytes have to be used or copied before any thread encodes
// again. *out_length is set on success alone.
const uint8_t* Japa::EncodeShared(uint32_t* out_length, uint32_t flags, uint32_t maximum, DicOwner*) {
    CodecState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    uint32_t estimate = EstimatedSize();
    // Without flags nothing can shrink the entry, so the estimate is enough to refuse it.
    if (estimate >= maximum && flags == 0) return nullptr;
    // An estimate of 1000 with 3 objects gives 1000 + 6 + 500 + 101 = 1607 bytes.
    uint64_t needed = uint64_t{estimate} + 2 * uint64_t(objects.Count()) + estimate / 2 + 101;
    // BOCU-1 takes up to 3 bytes a unit; the rule above covers it, this
    // makes sure of it.
    uint64_t bound = 3 * uint64_t{translation.Length() + example.Length() + pronunciation.Length()} + ObjectsSize(14) + 16;
    if (needed < bound) needed = bound;
    // Keeps the length below bit 31, which carries the wide-length flag.
    if (needed > 0x7FFFFFFF) return nullptr;
    // The buffer grows and is otherwise reused. Its old content is not needed, so it is deleted
    // before the larger one is allocated.
    if (s.encode_size < needed) {
        delete[] s.encode_buffer;
        s.encode_buffer = new (std::nothrow) uint8_t[needed];
        s.encode_size = s.encode_buffer ? needed : 0;
        if (!s.encode_buffer) return nullptr;
    }
    int64_t n = Encode(s.encode_buffer, s.encode_size, flags, maximum, estimate);
    if (n < 0) return nullptr;
    *out_length = static_cast<uint32_t>(n);
    return s.encode_buffer;
}

// The field is a byte m, m plain bytes, then the stream. For a field of 218 bytes with m 17, the
// stream starts at offset 18 and has 200 bytes. The caller owns the result and frees it with
// delete[].
uint8_t* DecompressField(const uint8_t* field, uint32_t length, uint32_t* out_length) {
    if (length < 1) return nullptr;
    uint32_t m = field[0];
    if (uint64_t{m} + 1 > length) return nullptr;
    const uint8_t* stream = field + 1 + m;
    uint32_t stream_length = length - m - 1;
    uint32_t original = 0;
    if (!Rc1StreamLength(stream, stream_length, &original)) return nullptr;
    // The original length is the stream's own claim, so it is checked before memory is allocated
    // for it. A 10-byte stream may claim up to 1000 bytes.
    if (100 * uint64_t{stream_length} < original) {
        DebugTrace("orglen=%d complen=%d", static_cast<int>(original), static_cast<int>(stream_length));
        return nullptr;
    }
    auto* out = new (std::nothrow) uint8_t[size_t{m} + original + 1];
    if (!out) return nullptr;
    if (m) std::memcpy(out, field + 1, m);
    uint32_t decoded = 0;
    if (Rc1Decompress(stream, stream_length, out + m, original, &decoded) != 1) {
        delete[] out;
        return nullptr;
    }
    *out_length = m + decoded;
    return out;
}

bool Japa::Decode(const uint8_t* data, uint32_t length, DicOwner* dictionary, bool wide_lengths, uint8_t attr) {
    Clear();
    attribute = attr;
    if (!data) return length == 0;
    const uint8_t* end = data + length;
    if (!(attr & kAttrExtended)) return length == 0 || DecodeText(data, end, kTranslationUnits, translation);
    bool whole = true;
    // A field that cannot be read ends the entry: what came before stays.
    auto damaged = [&whole] {
        whole = false;
        return false;
    };
    // Without a dictionary the lengths are read as 2 bytes, whatever wide_lengths says.
    const int length_size = (dictionary && wide_lengths) ? 4 : 2;
    const uint32_t filter = dictionary ? dictionary->LoadFilter() : 0;
    const uint8_t* cursor = DecodeTerminated(data, end, kTranslationUnits, translation, &whole);
    while (cursor && cursor < end) {
        uint8_t tag = *cursor++;
        const uint8_t* value = cursor;
        uint32_t value_length = 0;
        // Remembers where the field ends in the record, because `value` may later point into an
        // expanded buffer instead.
        const uint8_t* stored_end = end;
        if (tag & 0x10) {
            if (end - cursor < length_size) return damaged();
            uint32_t n = length_size == 2 ? ReadLE16(cursor) : ReadLE32(cursor);
            cursor += length_size;
            if (n > static_cast<uint64_t>(end - cursor)) return damaged();  // the field runs past the record
            value = cursor;
            value_length = n;
            stored_end = cursor + n;
        }
        std::unique_ptr<uint8_t[]> expanded;
        if (tag & 0x40) {
            if (!(tag & 0x10)) return whole;  // a tag the format does not know ends the fields
            if (tag & 0x04) {
                if (value_length < 2) return damaged();
                uint8_t m = value[0];
                uint8_t kind = value[1];
                // m counts the kind byte, so it is at least 1, and the prefix must lie inside the
                // field.
                if (m < 1 || uint32_t{m} + 1 > value_length) return damaged();
                // These kinds are dropped entirely when filtered, whereas an object filtered
                // through kind_bit below is still added, without its content.
                if ((kind == 1 && (filter & 0x02)) || ((kind == 2 || kind == 5) && (filter & 0x04))) {
                    cursor = stored_end;
                    continue;
                }
                uint32_t kind_bit = 0;
                JLink* lazy = CreateLinkObject(dictionary, kind, &kind_bit, true);
                if (lazy) {
                    if (filter & kind_bit) {
                        objects.Add(lazy);
                        cursor = stored_end;
                        continue;
                    }
                    // An object that accepts its prefix is kept, and its packed bytes are not
                    // expanded here. One that declines is deleted, and the field takes the
                    // ordinary way below.
                    if (lazy->TakeOverPrefix(value + 2, m - 1u)) {
                        objects.Add(lazy);
                        cursor = stored_end;
                        continue;
                    }
                    delete lazy;
                }
            }
            uint32_t n = 0;
            // Declared per pass of the loop, `expanded` keeps the bytes alive until the switch
            // below has read them.
            expanded.reset(DecompressField(value, value_length, &n));
            if (!expanded) return damaged();
            value = expanded.get();
            value_length = n;
            tag = static_cast<uint8_t>(tag & ~0x40);
        }
        if (tag & 0x10) {
            // Moving on before the value is read means that an unknown tag or damaged content
            // costs this one field, and the fields after it are still decoded.
            cursor = stored_end;
            const uint8_t* value_end = value + value_length;
            switch (tag) {
            case 0x11: DecodeTerminated(value, value_end, kExampleUnits, example, &whole); break;
            case 0x12: DecodeTerminated(value, value_end, kPronunciationUnits, pronunciation, &whole); break;
            case 0x14: {
                if (value_length < 1) {
                    whole = false;
                    break;
                }
                uint32_t kind_bit = 0;
                JLink* link = CreateLinkObject(dictionary, value[0], &kind_bit, false);
                // A kind that gives no object is passed over without counting as damage.
                if (!link) break;
                if (!(filter & kind_bit)) link->ReadStored(value + 1, value_length - 1);
                objects.Add(link);
                break;
            }
            default: break;
            }
            continue;
        }
        switch (tag) {
        case 0x01: cursor = DecodeTerminated(cursor, end, kExampleUnits, example, &whole); break;
        case 0x02: cursor = DecodeTerminated(cursor, end, kPronunciationUnits, pronunciation, &whole); break;
        case 0x05: {
            // The field has no length, so its 2-byte and 4-byte values are checked against the
            // record's end here. They are stepped over even when the filter drops the reference.
            if (end - cursor < 6) return damaged();
            if (!(filter & 0x20)) {
                JLink* ref = CreateEPWingReference(dictionary, 0, ReadLE16(cursor), ReadLE32(cursor + 2));
                if (ref) objects.Add(ref);
            }
            cursor += 6;
            break;
        }
        default: return whole;  // 0x80 and every unknown tag without a length
        }
    }
    return whole;
}

// Hashes the texts, the attribute, then the objects in list order, so changing this order changes
// the digest. Objects of kind 1, those without stored bytes, and those whose bytes cannot be
// obtained do not enter it.
void Japa::GetDigest(uint8_t out[16]) const {
    MD5_CTX ctx;
    MD5Init(&ctx);
    auto add_text = [&ctx](const __tnstrW& t) {
        const char16_t* s = t.c_str();
        for (size_t i = 0, n = t.Length(); i < n; ++i) {
            // Units are fed low byte first by shifting, so the digest does not depend on the
            // machine's byte order.
            unsigned char two[2] = {static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i] >> 8)};
            MD5Update(&ctx, two, 2);
        }
    };
    add_text(translation);
    add_text(example);
    add_text(pronunciation);
    unsigned char a = attribute;
    MD5Update(&ctx, &a, 1);
    for (int i = 0; i < objects.Count(); ++i) {
        JLink* link = objects.Get(i);
        if (link->kind() == 1) continue;
        uint32_t size = link->GetStoredSize();
        if (!size) continue;
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
        if (!bytes) continue;
        uint8_t* end = link->WriteStored(bytes.get(), size);
        if (end) MD5Update(&ctx, bytes.get(), static_cast<unsigned>(end - bytes.get()));
    }
    MD5Final(&ctx);
    std::memcpy(out, ctx.digest, 16);
}

// The first text is set without a separator, and a null text counts as empty there. On a string
// that already has text, the separator is added even when `text` is null.
void AppendWithSeparator(__tnstrW& string, const char16_t* separator, const char16_t* text) {
    if (string.IsEmpty()) {
        string = text ? text : u"";
        return;
    }
    if (separator && *separator) string.tnstrAppend(separator);
    if (text) string.tnstrAppend(text);
}
