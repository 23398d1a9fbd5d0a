#include "dictionary/hit_batch.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/kstr.h"
#include "foundation/encodings.h"

namespace {

// The units before the first NUL of [text, text + n).
size_t UnitsBeforeNul(const char16_t* text, size_t n) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; n - k >= 8; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
        if (const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())))
            return k + (static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(zeros))) >> 1);
    }
#endif
    while (k < n && text[k]) ++k;
    return k;
}

}  // namespace

char16_t* HitBatch::Room(size_t units) {
    // Offsets are 32-bit: a batch never holds that much text.
    const size_t need = used_ + units + 1;
    if (need > UINT32_MAX) return nullptr;
    if (need > capacity_) {
        const size_t grown = std::max(need, 2 * capacity_ + 1024);
        auto* bigger = new (std::nothrow) char16_t[grown];
        if (!bigger) return nullptr;
        if (used_) std::memcpy(bigger, units_.get(), used_ * sizeof(char16_t));
        units_.reset(bigger);
        capacity_ = grown;
    }
    try {
        if (items_.capacity() == items_.size()) items_.reserve(items_.empty() ? 64 : 2 * items_.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return units_.get() + used_;
}

void HitBatch::Commit(size_t length, int dictionary, int same) {
    units_[used_ + length] = 0;
    items_.push_back({static_cast<uint32_t>(used_), static_cast<uint32_t>(length), dictionary, same});
    used_ += length + 1;
}

bool HitBatch::AddKey(const uint8_t* key, size_t length, const CodeContext* context, int dictionary, int same,
                      bool padded) {
    const CodeMapFunc map = context ? context->from_key : nullptr;
    padded = padded && !map;
    // A byte never yields more than two units; a padded decoding writes up
    // to 16 past them.
    char16_t* at = Room(2 * length + (padded ? 16 : 0));
    if (!at) return false;
    const uint8_t* cursor = key;
    int units = 0;
    if (length > 0 && padded)
        units = Bocu1DecodePadded(&cursor, key + length, static_cast<int>(2 * length), at);
    else if (length > 0)
        Bocu1Decode(&cursor, key + length, static_cast<int>(2 * length), at, &units, map);
    // A NUL the bytes decode to ends the word, as it ends the text a step
    // hands out.
    Commit(UnitsBeforeNul(at, static_cast<size_t>(units < 0 ? 0 : units)), dictionary, same);
    return true;
}

bool HitBatch::AddWord(const char16_t* word, size_t length, int dictionary, int same) {
    char16_t* at = Room(length);
    if (!at) return false;
    if (length) std::memcpy(at, word, length * sizeof(char16_t));
    Commit(length, dictionary, same);
    return true;
}
