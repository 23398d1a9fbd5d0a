// BOCU-1 coder for the keys and entry texts of native dictionaries.
//
// The byte form is the standard one (Unicode Technical Note 6) with these
// differences, on which stored files depend: the unit 0 / byte 00 ends a
// text; a high surrogate not followed by a low one is dropped together with
// the unit after it; a lone low surrogate is coded as a code point; control
// bytes 01-20 are not passed through the mapping function on decoding; and
// malformed input ends decoding quietly with what was decoded so far.
//
// The state is the single value `prev`, starting at 0x40 for every call.
#include "foundation/encodings.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kAsciiPrev = 0x40;
constexpr int32_t kTrailCount = 243;
constexpr int32_t kReachPos1 = 63;
constexpr int32_t kReachNeg1 = -64;
constexpr int32_t kReachPos2 = kReachPos1 + 43 * kTrailCount;                // 10512
constexpr int32_t kReachNeg2 = kReachNeg1 - 43 * kTrailCount;                // -10513
constexpr int32_t kReachPos3 = kReachPos2 + 3 * kTrailCount * kTrailCount;  // 187659
constexpr int32_t kReachNeg3 = kReachNeg2 - 3 * kTrailCount * kTrailCount;  // -187660
constexpr int32_t kMiddle = 0x90;
constexpr int32_t kStartPos2 = 0xD0;
constexpr int32_t kStartPos3 = 0xFB;
constexpr int32_t kStartPos4 = 0xFE;
constexpr int32_t kStartNeg2 = 0x50;
constexpr int32_t kStartNeg3 = 0x25;
constexpr int32_t kStartNeg4 = 0x22;
constexpr uint8_t kReset = 0xFF;

// Trail value (0-242) -> byte. Values 0-19 use the control bytes that are
// not themselves significant; 20-242 are value + 13, so 242 is FF.
struct TrailTables {
    uint8_t to_byte[kTrailCount];
    int16_t to_value[256];  // -1: not a trail byte
};

constexpr TrailTables MakeTrailTables() {
    TrailTables t{};
    constexpr uint8_t controls[20] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x11, 0x12, 0x13,
                                      0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1C, 0x1D, 0x1E, 0x1F};
    for (int i = 0; i < 256; ++i) t.to_value[i] = -1;
    for (int v = 0; v < 20; ++v) {
        t.to_byte[v] = controls[v];
        t.to_value[controls[v]] = static_cast<int16_t>(v);
    }
    for (int v = 20; v < kTrailCount; ++v) {
        t.to_byte[v] = static_cast<uint8_t>(v + 13);
        t.to_value[v + 13] = static_cast<int16_t>(v);
    }
    return t;
}

constexpr TrailTables kTrail = MakeTrailTables();

// The prev that follows code point c, in two equal forms. The encoder's
// uses selects: its next prev does not depend on the last one, and in mixed
// text the script changes too often for branches to predict. In the
// decoder prev feeds the next code point, and a predicted branch keeps that
// chain short.
inline int32_t NextPrev(int32_t c) {
    int32_t r = (c & ~0x7F) + kAsciiPrev;
    r = static_cast<uint32_t>(c - 0x3040) < 0x60u ? 0x3070 : r;     // Hiragana
    r = static_cast<uint32_t>(c - 0x4E00) <= 0x51A5u ? 0x7711 : r;  // CJK ideographs
    r = static_cast<uint32_t>(c - 0xAC00) <= 0x2BA3u ? 0xC1D1 : r;  // Hangul
    return r;
}

inline int32_t NextPrevBranching(int32_t c) {
    if (c < 0x3040) return (c & ~0x7F) + kAsciiPrev;
    if (c <= 0x309F) return 0x3070;
    if (c >= 0x4E00 && c <= 0x9FA5) return 0x7711;
    if (c >= 0xAC00 && c <= 0xD7A3) return 0xC1D1;
    return (c & ~0x7F) + kAsciiPrev;
}

// Writes a difference that does not fit in one byte. Negative differences
// are shifted by the reach of their form so that all divisions are
// unsigned: lead = first lead of the form + quotient.
[[gnu::always_inline]] inline uint8_t* WriteLongDiff(int32_t d, uint8_t* p) {
    const uint8_t* const tb = kTrail.to_byte;
    if (static_cast<uint32_t>(d - kReachNeg2) <= static_cast<uint32_t>(kReachPos2 - kReachNeg2)) {
        // Two bytes, either sign (the one-byte range never comes here).
        const bool pos = d > 0;
        const uint32_t u = static_cast<uint32_t>(pos ? d - (kReachPos1 + 1) : d - kReachNeg2);
        p[0] = static_cast<uint8_t>((pos ? kStartPos2 : kStartNeg3) + u / kTrailCount);
        p[1] = tb[u % kTrailCount];
        return p + 2;
    }
    if (d > 0) {
        if (d <= kReachPos2) {
            const uint32_t u = static_cast<uint32_t>(d - (kReachPos1 + 1));
            p[0] = static_cast<uint8_t>(kStartPos2 + u / kTrailCount);
            p[1] = tb[u % kTrailCount];
            return p + 2;
        }
        if (d <= kReachPos3) {
            uint32_t u = static_cast<uint32_t>(d - (kReachPos2 + 1));
            p[2] = tb[u % kTrailCount];
            u /= kTrailCount;
            p[1] = tb[u % kTrailCount];
            p[0] = static_cast<uint8_t>(kStartPos3 + u / kTrailCount);
            return p + 3;
        }
        uint32_t u = static_cast<uint32_t>(d - (kReachPos3 + 1));
        p[3] = tb[u % kTrailCount];
        u /= kTrailCount;
        p[2] = tb[u % kTrailCount];
        u /= kTrailCount;
        p[1] = tb[u];
        p[0] = static_cast<uint8_t>(kStartPos4);
        return p + 4;
    }
    if (d >= kReachNeg2) {
        // d in [-10513, -65]: u in [0, 10448].
        const uint32_t u = static_cast<uint32_t>(d - kReachNeg2);
        p[0] = static_cast<uint8_t>(kStartNeg3 + u / kTrailCount);
        p[1] = tb[u % kTrailCount];
        return p + 2;
    }
    if (d >= kReachNeg3) {
        uint32_t u = static_cast<uint32_t>(d - kReachNeg3);
        p[2] = tb[u % kTrailCount];
        u /= kTrailCount;
        p[1] = tb[u % kTrailCount];
        p[0] = static_cast<uint8_t>(kStartNeg4 + u / kTrailCount);
        return p + 3;
    }
    // Four bytes: the lead is always 21.
    uint32_t u = static_cast<uint32_t>(d - (kReachNeg3 - kTrailCount * kTrailCount * kTrailCount));
    p[3] = tb[u % kTrailCount];
    u /= kTrailCount;
    p[2] = tb[u % kTrailCount];
    u /= kTrailCount;
    p[1] = tb[u % kTrailCount];
    p[0] = static_cast<uint8_t>(kStartNeg4 - 1);
    return p + 4;
}

// Writes the difference of c from prev and moves prev on.
[[gnu::always_inline]] inline uint8_t* WriteCodePoint(int32_t c, int32_t& prev, uint8_t* p) {
    const int32_t d = c - prev;
    prev = NextPrev(c);
    if (static_cast<uint32_t>(d - kReachNeg1) <= static_cast<uint32_t>(kReachPos1 - kReachNeg1)) {
        *p = static_cast<uint8_t>(kMiddle + d);
        return p + 1;
    }
    return WriteLongDiff(d, p);
}

// One pass over the source. kBounded: stop at `end` as well as at a 0
// unit. kCount: only count (dst unused). kMapped: pass units through `map`.
template <bool kBounded, bool kCount, bool kMapped>
size_t EncodeCore(const char16_t* s, const char16_t* end, uint8_t* dst, CodeMapFunc map) {
    int32_t prev = kAsciiPrev;
    uint8_t scratch[4];
    uint8_t* out = dst;
    size_t counted = 0;
    for (;;) {
#if defined(__SSE2__)
        if constexpr (kBounded && !kCount && !kMapped) {
            // After any character below 0x80 prev is 0x40 again, and every
            // unit from 01 to 7F is one byte: itself up to the space, else
            // itself + 0x50, with prev staying 0x40. Runs of them go eight
            // units at a time.
            while (prev == kAsciiPrev && end - s >= 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                const __m128i zero = _mm_setzero_si128();
                const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
                const unsigned bad = static_cast<unsigned>(
                    ~_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) | _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero))) &
                                     0xFFFFu;
                const __m128i add = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x20)), _mm_set1_epi16(0x50));
                const __m128i bytes = _mm_packus_epi16(_mm_add_epi16(v, add), zero);
                if (!bad) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
                    out += 8;
                    s += 8;
                    continue;
                }
                const unsigned ascii = static_cast<unsigned>(__builtin_ctz(bad)) / 2;
                uint8_t run[8];
                _mm_storel_epi64(reinterpret_cast<__m128i*>(run), bytes);
                for (unsigned k = 0; k < ascii; ++k) out[k] = run[k];
                out += ascii;
                s += ascii;
                break;
            }
        }
#endif
        if (kBounded && s >= end) break;
        uint32_t c = *s++;
        if (kMapped) {
            c = map(c);
            if (c > 0x10FFFF) continue;
        }
        uint8_t* p = kCount ? scratch : out;
        uint8_t* q;
        if (c - 0x21u < 0x3040u - 0x21u) {
            // Below Hiragana: prev is always the simple rule.
            const int32_t d = static_cast<int32_t>(c) - prev;
            prev = static_cast<int32_t>(c & ~0x7Fu) + kAsciiPrev;
            if (static_cast<uint32_t>(d - kReachNeg1) <= static_cast<uint32_t>(kReachPos1 - kReachNeg1)) {
                *p = static_cast<uint8_t>(kMiddle + d);
                q = p + 1;
            } else {
                q = WriteLongDiff(d, p);
            }
        } else if (c <= 0x20) {
            if (c == 0) break;
            if (c != 0x20) prev = kAsciiPrev;
            *p = static_cast<uint8_t>(c);
            q = p + 1;
        } else if (c - 0xD800u < 0x400u) {
            // The partner is taken as it stands, without the mapping.
            if (kBounded && s >= end) break;
            const uint32_t low = *s;
            if (low == 0) break;
            ++s;
            if (low - 0xDC00u >= 0x400u) continue;  // drop both units
            q = WriteCodePoint(static_cast<int32_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)), prev, p);
        } else {
            q = WriteCodePoint(static_cast<int32_t>(c), prev, p);
        }
        if (kCount)
            counted += static_cast<size_t>(q - p);
        else
            out = q;
    }
    return kCount ? counted : static_cast<size_t>(out - dst);
}

template <bool kBounded, bool kCount>
size_t Encode(const char16_t* s, const char16_t* end, uint8_t* dst, CodeMapFunc map) {
    return map ? EncodeCore<kBounded, kCount, true>(s, end, dst, map) : EncodeCore<kBounded, kCount, false>(s, end, dst, nullptr);
}

inline bool NoEnd(const void* end) { return end == nullptr || end == reinterpret_cast<const void*>(~uintptr_t{0}); }

// Lead bytes of multi-byte differences: the base difference and the trail
// count. count 0: not a lead byte of that kind (single bytes, controls, FF).
struct LeadInfo {
    int32_t base[256];
    uint8_t count[256];
};

constexpr LeadInfo MakeLeadInfo() {
    LeadInfo t{};
    for (int b = 0; b < 256; ++b) {
        int32_t base = 0;
        int count = 0;
        if (b >= kStartPos2 && b < kStartPos3) {
            base = (b - kStartPos2) * kTrailCount + kReachPos1 + 1;
            count = 1;
        } else if (b >= kStartPos3 && b < kStartPos4) {
            base = (b - kStartPos3) * kTrailCount * kTrailCount + kReachPos2 + 1;
            count = 2;
        } else if (b == kStartPos4) {
            base = kReachPos3 + 1;
            count = 3;
        } else if (b >= kStartNeg3 && b < kStartNeg2) {
            base = (b - kStartNeg2) * kTrailCount + kReachNeg1;
            count = 1;
        } else if (b >= kStartNeg4 && b < kStartNeg3) {
            base = (b - kStartNeg3) * kTrailCount * kTrailCount + kReachNeg2;
            count = 2;
        } else if (b == kStartNeg4 - 1) {
            base = -kTrailCount * kTrailCount * kTrailCount + kReachNeg3;
            count = 3;
        }
        t.base[b] = base;
        t.count[b] = static_cast<uint8_t>(count);
    }
    return t;
}

constexpr LeadInfo kLead = MakeLeadInfo();

// Where one decoding pass stands.
struct DecodeState {
    const uint8_t* in;
    char16_t* out;
    int32_t prev;
};

// Decodes one character (or a reset byte). Answers false when decoding
// ends: a 00 (the cursor then stays after it), a malformed or cut sequence,
// a code point out of range or a pair without room (the cursor then stays
// at the character). kCheckIn: the input may end within the character;
// kCheckOut: the output may be short of two units. Without them the caller
// guarantees that room.
template <bool kCheckIn, bool kCheckOut, bool kMapped>
[[gnu::always_inline]] inline bool DecodeStep(DecodeState& st, const uint8_t* end, char16_t* out_end, CodeMapFunc map) {
    const uint8_t* const start = st.in;
    const uint32_t b = *st.in++;
    int32_t c;
    if (b - static_cast<uint32_t>(kStartNeg2) < static_cast<uint32_t>(kStartPos2 - kStartNeg2)) {
        c = st.prev + static_cast<int32_t>(b) - kMiddle;
        if (!kMapped && c < 0x3040) {
            st.prev = (c & ~0x7F) + kAsciiPrev;
            *st.out++ = static_cast<char16_t>(c);
            return true;
        }
    } else if (b <= 0x20) {
        if (b == 0) return false;
        if (b != 0x20) st.prev = kAsciiPrev;
        *st.out++ = static_cast<char16_t>(b);
        return true;
    } else if (b == kReset) {
        st.prev = kAsciiPrev;
        return true;
    } else {
        const int count = kLead.count[b];
        if (kCheckIn && end - st.in < count) {
            st.in = start;
            return false;
        }
        int32_t diff = kLead.base[b];
        int32_t v = kTrail.to_value[st.in[0]];
        if (count > 1 && v >= 0) {
            const int32_t v2 = kTrail.to_value[st.in[1]];
            v = v2 < 0 ? -1 : v * kTrailCount + v2;
            if (count > 2 && v >= 0) {
                const int32_t v3 = kTrail.to_value[st.in[2]];
                v = v3 < 0 ? -1 : v * kTrailCount + v3;
            }
        }
        if (v < 0) {
            st.in = start;
            return false;
        }
        st.in += count;
        c = st.prev + diff + v;
        if (static_cast<uint32_t>(c) > 0x10FFFF) {
            st.in = start;
            return false;
        }
    }
    st.prev = NextPrevBranching(c);
    uint32_t m = kMapped ? map(static_cast<uint32_t>(c)) : static_cast<uint32_t>(c);
    if (m <= 0xFFFF) {
        *st.out++ = static_cast<char16_t>(m);
        return true;
    }
    if (m > 0x10FFFF || (kCheckOut && out_end - st.out < 2)) {
        st.in = start;
        return false;
    }
    m -= 0x10000;
    st.out[0] = static_cast<char16_t>(0xD800 + (m >> 10));
    st.out[1] = static_cast<char16_t>(0xDC00 + (m & 0x3FF));
    st.out += 2;
    return true;
}

#if defined(__SSE2__)
// In the ASCII state the bytes 01-20 stand for themselves and 50-CF for
// the characters 00-7F, and none of them leaves that state. For the 16
// bytes `v`: *low marks the bytes 01-20, and the answer's bits the bytes
// that are neither. (b - 0x50 has its top bit clear for 50-CF, and b - 1
// is below 0x20 for 01-20: signed, after flipping the top bit, below
// -0x60.)
inline unsigned AsciiRunBreaks(__m128i v, __m128i* low) {
    *low = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(static_cast<char>(0x80))),
                          _mm_set1_epi8(static_cast<char>(0xA0)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(*low, _mm_sub_epi8(v, _mm_set1_epi8(0x50)))));
}

// Decodes the run of such bytes at st.in, up to `most` of them (at most
// 16), writing 16 units (st.out has room for them) and moving both by the
// run's length; false when the first byte is not one of them. The 16 bytes
// at st.in are read.
inline bool DecodeAsciiRunOf(DecodeState& st, ptrdiff_t most) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(st.in));
    __m128i low;
    const unsigned other = AsciiRunBreaks(v, &low);
    const ptrdiff_t n = std::min<ptrdiff_t>(other ? __builtin_ctz(other) : 16, most);
    if (n <= 0) return false;
    const __m128i units = _mm_sub_epi8(v, _mm_andnot_si128(low, _mm_set1_epi8(0x50)));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(st.out), _mm_unpacklo_epi8(units, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(st.out + 8), _mm_unpackhi_epi8(units, zero));
    st.in += n;
    st.out += n;
    return true;
}

inline bool DecodeAsciiRun(DecodeState& st) { return DecodeAsciiRunOf(st, 16); }

// DecodeAsciiRun for input whose 16 bytes at st.in may be read whatever
// `end` says, and output with room for 16 units whatever `out_end` says:
// the run also ends at `end` and at `out_end`.
inline bool DecodeAsciiRunTo(DecodeState& st, const uint8_t* end, const char16_t* out_end) {
    return DecodeAsciiRunOf(st, std::min(end - st.in, out_end - st.out));
}
#endif

// Decodes into dst[0..max_units); answers the units written and moves
// *cursor. kMapped: pass code points through `map`. kPadded (bounded, not
// mapped): the input may be read 16 bytes on from any place before `end`,
// and dst has room for 16 units past max_units, so that runs in the ASCII
// state go 16 bytes at a time up to the end.
template <bool kBounded, bool kMapped, bool kPadded = false>
int DecodeCore(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst, CodeMapFunc map) {
    DecodeState st{*cursor, dst, kAsciiPrev};
    char16_t* const out_end = dst + max_units;
    if (kBounded) {
        // A step reads at most four bytes and writes at most two units for
        // each byte it takes (one byte can stand for a whole surrogate pair,
        // after a character beyond U+FFFF). So while `in` stays below
        // in + room, four bytes remain and room for two units: no step
        // needs a bounds check. The room is measured again after each
        // round; a round uses up a share of the output that is left (a
        // character takes four bytes at most), so the rounds stay few.
        for (;;) {
            const ptrdiff_t room = std::min<ptrdiff_t>(end - st.in - 3, (out_end - st.out) / 2);
            if (room <= 0) break;
            const uint8_t* const fast_end = st.in + room;
            while (st.in < fast_end) {
#if defined(__SSE2__)
                // A run in the ASCII state, 16 bytes at a time: each byte is
                // a unit, so in and out move alike.
                if (!kMapped && st.prev == kAsciiPrev &&
                    (kPadded ? DecodeAsciiRunTo(st, end, out_end)
                             : end - st.in >= 16 && out_end - st.out >= 16 && DecodeAsciiRun(st)))
                    continue;
#endif
                if (!kMapped && st.prev == kAsciiPrev) {
                    // The same bytes one at a time, where fewer than 16 are
                    // left (a key, say): within fast_end there is room for
                    // a unit each.
                    const uint8_t* p = st.in;
                    char16_t* o = st.out;
                    for (uint8_t b; p < fast_end && ((b = *p) - 1u < 0x20u || b - 0x50u < 0x80u); ++p)
                        *o++ = static_cast<char16_t>(b <= 0x20 ? b : b - 0x50);
                    if (p != st.in) {
                        st.in = p;
                        st.out = o;
                        continue;
                    }
                }
                if (!DecodeStep<false, false, kMapped>(st, end, out_end, map)) goto done;
            }
        }
        while (st.in < end && st.out < out_end) {
#if defined(__SSE2__)
            if (kPadded && st.prev == kAsciiPrev && DecodeAsciiRunTo(st, end, out_end)) continue;
#endif
            if (!DecodeStep<true, true, kMapped>(st, end, out_end, map)) goto done;
        }
    } else {
        // Without an end the text ends at its 00, which is no trail byte, so
        // only the output needs checking.
        while (out_end - st.out >= 2)
            if (!DecodeStep<false, false, kMapped>(st, nullptr, out_end, map)) goto done;
        while (st.out < out_end)
            if (!DecodeStep<false, true, kMapped>(st, nullptr, out_end, map)) goto done;
    }
done:
    *cursor = st.in;
    return static_cast<int>(st.out - dst);
}

template <bool kBounded>
int Decode(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst, CodeMapFunc map) {
    return map ? DecodeCore<kBounded, true>(cursor, end, max_units, dst, map)
               : DecodeCore<kBounded, false>(cursor, end, max_units, dst, nullptr);
}

}  // namespace

uint8_t* Bocu1EncodeRange(const char16_t* src, const char16_t* src_end, uint8_t* dst, CodeMapFunc map) {
    if (!src) return dst;
    const size_t n = NoEnd(src_end) ? Encode<false, false>(src, nullptr, dst, map) : Encode<true, false>(src, src_end, dst, map);
    return dst + n;
}

int Bocu1Encode(const char16_t* src, const char16_t* src_end, uint8_t* dst) {
    if (!src) return 0;
    size_t n;
    if (NoEnd(src_end))
        n = dst ? Encode<false, false>(src, nullptr, dst, nullptr) : Encode<false, true>(src, nullptr, nullptr, nullptr);
    else
        n = dst ? Encode<true, false>(src, src_end, dst, nullptr) : Encode<true, true>(src, src_end, nullptr, nullptr);
    return static_cast<int>(n);
}

char16_t* Bocu1Decode(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst,
                      int* out_units, CodeMapFunc map) {
    if (max_units < 0) max_units = 0;
    if (!dst) {
        dst = new (std::nothrow) char16_t[static_cast<size_t>(max_units) + 1];
        if (!dst) {
            if (out_units) *out_units = 0;
            return nullptr;
        }
    }
    int units = 0;
    if (cursor && *cursor) {
        units = NoEnd(end) ? Decode<false>(cursor, nullptr, max_units, dst, map) : Decode<true>(cursor, end, max_units, dst, map);
    }
    dst[units] = 0;
    if (out_units) *out_units = units;
    return dst;
}

int Bocu1DecodePadded(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst) {
    if (max_units < 0) max_units = 0;
    const int units = *cursor ? DecodeCore<true, false, true>(cursor, end, max_units, dst, nullptr) : 0;
    dst[units] = 0;
    return units;
}

Bocu1Walked Bocu1Walk(const uint8_t** cursor, const uint8_t* target, const uint8_t* end, int32_t* prev_io,
                      int32_t* last) {
    // The walk writes no text: it takes each character's value as
    // DecodeStep decodes it, without the units.
    const uint8_t* p = *cursor;
    int32_t prev = *prev_io;
    int32_t passed = *last;
    Bocu1Walked result;
    for (;;) {
        if (p >= target) {
            result = p == target ? kBocu1AtTarget : kBocu1PastTarget;
            break;
        }
        const uint32_t b = *p;
        int32_t c;
        if (b - static_cast<uint32_t>(kStartNeg2) < static_cast<uint32_t>(kStartPos2 - kStartNeg2)) {
            if (prev < 0x3000 && (prev & 0x7F) == kAsciiPrev) {
                // Below the scripts with a prev of their own, a one-byte
                // form keeps the character in prev's block of 128 and a
                // space keeps prev: prev stays for the run of them (in
                // the ASCII state, of the bytes 01-20 too).
                const uint8_t* q = p + 1;
                if (prev == kAsciiPrev) {
#if defined(__SSE2__)
                    // A long run 16 bytes at a time, after the first few.
                    for (int k = 0; k < 8 && q < target && ((*q - 1u) < 0x20u || (*q - 0x50u) < 0x80u); ++k) ++q;
                    if (q - p == 9) {
                        while (target - q >= 16) {
                            __m128i low;
                            const unsigned other =
                                AsciiRunBreaks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), &low);
                            if (other) {
                                q += __builtin_ctz(other);
                                break;
                            }
                            q += 16;
                        }
                    }
#endif
                    while (q < target && ((*q - 1u) < 0x20u || (*q - 0x50u) < 0x80u)) ++q;
                    const uint8_t e = q[-1];
                    passed = e <= 0x20 ? e : e - 0x50;
                } else {
                    while (q < target && ((*q - 0x50u) < 0x80u || *q == 0x20)) ++q;
                    const uint8_t e = q[-1];
                    passed = e == 0x20 ? 0x20 : prev + e - kMiddle;
                }
                p = q;
                continue;
            }
            c = prev + static_cast<int32_t>(b) - kMiddle;
            ++p;
        } else if (b <= 0x20) {
            ++p;
            if (b == 0) {
                result = kBocu1Stopped;
                break;
            }
            if (b != 0x20) prev = kAsciiPrev;
            passed = static_cast<int32_t>(b);
            continue;
        } else if (b == kReset) {
            prev = kAsciiPrev;
            ++p;
            continue;
        } else {
            const int count = kLead.count[b];
            const uint8_t* t = p + 1;
            if (end - t < count) {
                result = kBocu1Stopped;
                break;
            }
            int32_t v = kTrail.to_value[t[0]];
            if (count > 1 && v >= 0) {
                const int32_t v2 = kTrail.to_value[t[1]];
                v = v2 < 0 ? -1 : v * kTrailCount + v2;
                if (count > 2 && v >= 0) {
                    const int32_t v3 = kTrail.to_value[t[2]];
                    v = v3 < 0 ? -1 : v * kTrailCount + v3;
                }
            }
            c = prev + kLead.base[b] + v;
            if (v < 0 || static_cast<uint32_t>(c) > 0x10FFFF) {
                result = kBocu1Stopped;
                break;
            }
            p = t + count;
        }
        prev = NextPrevBranching(c);
        passed = c;
    }
    *cursor = p;
    *prev_io = prev;
    *last = passed;
    return result;
}

int32_t Bocu1NextPrev(uint32_t c) {
    if (c < 0x20) return kAsciiPrev;
    return NextPrev(static_cast<int32_t>(c));
}

int Bocu1EncodeCodePoint(uint32_t c, int32_t* prev, uint8_t* out) {
    if (c > 0x10FFFF) return 0;
    if (c <= 0x20) {
        if (c != 0x20) *prev = kAsciiPrev;
        *out = static_cast<uint8_t>(c);
        return 1;
    }
    return static_cast<int>(WriteCodePoint(static_cast<int32_t>(c), *prev, out) - out);
}

char16_t* Bocu1DecodeString(const uint8_t* src, const uint8_t** nul_out) {
    size_t n = 0;
    if (src)
        while (src[n]) ++n;
    if (nul_out) *nul_out = src ? src + n : nullptr;
    // Room for 4 units a byte and 2 more; a byte gives two at most (a whole
    // surrogate pair, after a character beyond U+FFFF).
    const size_t room = 4 * n + 1;
    char16_t* dst = new (std::nothrow) char16_t[room + 1];
    if (!dst) return nullptr;
    const uint8_t* cursor = src;
    int units = 0;
    if (src) units = Decode<true>(&cursor, src + n, static_cast<int>(std::min<size_t>(room, INT_MAX)), dst, nullptr);
    dst[units] = 0;
    return dst;
}
