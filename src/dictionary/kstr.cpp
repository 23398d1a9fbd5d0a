/*
 * Holds one word as key bytes or UTF-16 text and converts it to the other form on demand. The
 * given form is the source and kind_ tells which it is; GetKey and GetWide return the source
 * itself or fill converted_ once and return that. The converted form lasts until SetKey or the
 * destructor frees it, unless TakeWide hands it over. DecodeKeyTo decodes without a kstr and
 * passes its result to AssignWordTo.
 */
#include "dictionary/kstr.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Null keys are pointed here, so source_ is never null; a kstr does not free its source, so all of
// them can share it.
const uint8_t kEmptyKey[1] = {0};
// Replaces a null context, so the mappings can be read without a null test.
const CodeContext kDefaultContext{};

size_t WideLen(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

}  // namespace

const CodeContext* DefaultCodeContext() { return &kDefaultContext; }

kstr::kstr(const CodeContext* context)
    : context_(context ? context : &kDefaultContext), source_(kEmptyKey), kind_(kKeyBytes) {}

kstr::kstr(const uint8_t* key, const CodeContext* context)
    : context_(context ? context : &kDefaultContext), source_(key ? key : kEmptyKey), kind_(kKeyBytes) {
    length_ = std::strlen(static_cast<const char*>(source_));
}

kstr::kstr(const char16_t* text, const CodeContext* context)
    : context_(context ? context : &kDefaultContext), source_(text ? text : u""), kind_(kWide) {
    length_ = WideLen(static_cast<const char16_t*>(source_));
}

kstr::~kstr() { FreeConverted(); }

void kstr::FreeConverted() {
    if (!converted_) return;
    // The converted form is the opposite of the source, and delete[] needs the type that new[]
    // made: bytes for a wide source, UTF-16 units for key bytes.
    if (kind_ == kWide)
        delete[] static_cast<uint8_t*>(converted_);
    else
        delete[] static_cast<char16_t*>(converted_);
    converted_ = nullptr;
    converted_length_ = 0;
}

void kstr::SetKey(const uint8_t* key) {
    // Has to come before kind_ changes, because the old kind decides the array type to delete.
    FreeConverted();
    kind_ = kKeyBytes;
    source_ = key ? key : kEmptyKey;
    length_ = std::strlen(static_cast<const char*>(source_));
}

const uint8_t* kstr::GetKey() {
    if (kind_ == kKeyBytes) return static_cast<const uint8_t*>(source_);
    if (!converted_) {
        // Three bytes a unit is the most BOCU-1 takes for a BMP character;
        // a surrogate pair (two units) takes at most four.
        auto* buf = new (std::nothrow) uint8_t[3 * length_ + 1];
        if (!buf) return nullptr;
        const auto* src = static_cast<const char16_t*>(source_);
        uint8_t* end = Bocu1EncodeRange(src, src + length_, buf, context_->to_key);
        *end = 0;
        converted_ = buf;
        converted_length_ = static_cast<size_t>(end - buf);
    }
    return static_cast<const uint8_t*>(converted_);
}

const char16_t* kstr::GetWide() {
    if (kind_ == kWide) return static_cast<const char16_t*>(source_);
    if (!converted_) {
        // A byte never yields more than two units, so 4 units a byte is
        // generous; the decoder is bounded by it all the same.
        size_t max_units = 4 * length_;
        auto* buf = new (std::nothrow) char16_t[max_units + 1];
        if (!buf) return nullptr;
        buf[0] = 0;
        if (length_ > 0) {
            const auto* cursor = static_cast<const uint8_t*>(source_);
            int units = 0;
            Bocu1Decode(&cursor, cursor + length_, static_cast<int>(max_units), buf, &units, context_->from_key);
            // The buffer has one unit beyond max_units for this NUL; a negative count gives an
            // empty text.
            buf[units < 0 ? 0 : units] = 0;
            converted_length_ = units < 0 ? 0 : static_cast<size_t>(units);
        }
        converted_ = buf;
    }
    return static_cast<const char16_t*>(converted_);
}

char16_t* kstr::TakeWide() {
    // With a wide source converted_ would hold key bytes, which cannot be handed out as text.
    if (kind_ == kWide || !GetWide()) return nullptr;
    auto* text = static_cast<char16_t*>(converted_);
    converted_ = nullptr;
    converted_length_ = 0;
    return text;
}

size_t kstr::KeyLength() {
    if (kind_ == kKeyBytes) return length_;
    // A result of 0 means an empty key or a conversion that found no memory.
    return GetKey() ? converted_length_ : 0;
}

bool DecodeKeyTo(const uint8_t* key, const CodeContext* context, __tnstrW* out) {
    const size_t length = key ? std::strlen(reinterpret_cast<const char*>(key)) : 0;
    // A byte never yields more than two units. Keys are short: most words
    // are decoded on the stack.
    char16_t local[512];
    std::unique_ptr<char16_t[]> heap;
    char16_t* units = local;
    const size_t room = 2 * length + 1;
    // A key of 255 bytes needs 2 * 255 + 1 = 511 units and stays on the stack; one of 256 bytes
    // needs 513 and goes to the heap.
    if (room > sizeof local / sizeof local[0]) {
        heap.reset(new (std::nothrow) char16_t[room]);
        if (!heap) return false;
        units = heap.get();
    }
    int n = 0;
    units[0] = 0;
    if (length > 0) {
        const uint8_t* cursor = key;
        Bocu1Decode(&cursor, key + length, static_cast<int>(room - 1), units, &n,
                    (context ? context : &kDefaultContext)->from_key);
    }
    return AssignWordTo(units, static_cast<size_t>(n < 0 ? 0 : n), out);
}

bool AssignWordTo(const char16_t* word, size_t length, __tnstrW* out) {
    size_t k = 0;
    while (k < length && word[k]) ++k;
    // Room is judged by the text held now: a 3-unit word overwrites a 5-unit one in place, a
    // 6-unit word gets a new buffer.
    if (out->data() && k <= out->Length()) {
        out->tnstrAssign(word, k);  // into the room it has: no allocation
        return true;
    }
    auto* text = new (std::nothrow) char16_t[k + 1];
    if (!text) return false;
    if (k) std::memcpy(text, word, k * sizeof(char16_t));
    text[k] = 0;
    out->Attach(text);
    return true;
}
