#include "dictionary/bocu_needle.h"

#include <cstring>
#include <memory>

#include "foundation/encodings.h"
#include "foundation/strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QARN_NEEDLE_AVX2 1
#endif

namespace {

constexpr int32_t kUnknown = -1;
// Variants looked at per unit; more leave the unit out of the needle.
constexpr int kMaxCollected = 16;

// CharLowerW of every unit, made once: the units a case-folding finder
// takes for one pattern unit are those with the same entry.
const char16_t* LowerTable() {
    static const std::unique_ptr<char16_t[]> table = [] {
        std::unique_ptr<char16_t[]> t(new char16_t[0x10000]);
        for (uint32_t u = 0; u < 0x10000; ++u) t[u] = CharLowerW(static_cast<char16_t>(u));
        return t;
    }();
    return table.get();
}

bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// The bytes of one run of the needle being built.
struct Run {
    int length = 0;
    // The pattern units the run covers: [first, end).
    size_t first = 0;
    size_t end = 0;
    uint8_t values[BocuNeedle::kMaxBytes][BocuNeedle::kMaxVariants] = {};
    uint8_t counts[BocuNeedle::kMaxBytes] = {};

    bool Add(int at, uint8_t value) {
        for (int i = 0; i < counts[at]; ++i)
            if (values[at][i] == value) return true;
        if (counts[at] == BocuNeedle::kMaxVariants) return false;
        values[at][counts[at]++] = value;
        return true;
    }
};

// How common a byte is in stored text, roughly: lower is rarer. ASCII
// characters after ASCII stand as 0x90 + (c - 0x40).
int Commonness(uint8_t b) {
    static constexpr char kLetters[] = "etaoinsrhdlucmfgwypbvkzjxq";  // most common first
    if (b == 0x20) return 100;
    if (b < 0x71 || b > 0xCF) return 30;
    const char c = static_cast<char>(b - 0x90 + 0x40);
    if (c >= 'a' && c <= 'z') {
        for (int i = 0; kLetters[i]; ++i)
            if (kLetters[i] == c) return 95 - 3 * i;
    }
    if (c >= 'A' && c <= 'Z') return 12;
    if (c >= '0' && c <= '9') return 10;
    if (c == ',' || c == '.' || c == '<' || c == '>' || c == '/') return 45;
    return 20;
}

}  // namespace

bool BocuNeedle::Build(const char16_t* pattern, size_t n, bool no_case) {
    length_ = 0;
    if (!pattern || n < 2) return false;
    const char16_t* lower = no_case ? LowerTable() : nullptr;
    Run best, run;
    int32_t prev = kUnknown;  // the state after the units so far, when all variants agree
    auto close_run = [&] {
        if (run.length > best.length) best = run;
        run = Run();
    };
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = pattern[i];
        if (u < 0x20 || IsSurrogate(u)) return false;
        uint32_t variants[kMaxCollected];
        int count = 0;
        bool complete = true;
        if (!lower || u == 0x20) {
            variants[count++] = u;
        } else {
            const char16_t folded = lower[u];
            for (uint32_t v = 1; v < 0x10000; ++v) {
                if (lower[v] != folded || IsSurrogate(static_cast<char16_t>(v))) continue;
                if (count == kMaxCollected) {
                    complete = false;
                    break;
                }
                variants[count++] = v;
            }
        }
        // The bytes of this unit's variants against the state before it.
        bool eligible = complete && count <= kMaxVariants && (u == 0x20 || prev != kUnknown);
        uint8_t bytes[kMaxVariants][4];
        int width = -1;
        for (int v = 0; eligible && v < count; ++v) {
            int32_t state = prev == kUnknown ? 0x40 : prev;
            const int w = Bocu1EncodeCodePoint(variants[v], &state, bytes[v]);
            if (width >= 0 && w != width) eligible = false;
            width = w;
        }
        if (eligible && run.length + width > kMaxBytes) close_run();
        if (eligible) {
            for (int k = 0; k < width && eligible; ++k)
                for (int v = 0; v < count && eligible; ++v) eligible = run.Add(run.length + k, bytes[v][k]);
        }
        if (eligible) {
            if (run.length == 0) run.first = i;
            run.length += width;
            run.end = i + 1;
        } else {
            // A unit left out may still have left the values of a longer
            // stretch in its slots: clear them with the run.
            Run keep = run;
            for (int k = keep.length; k < kMaxBytes; ++k) keep.counts[k] = 0;
            run = keep;
            close_run();
        }
        // The state after this unit: spaces keep it; otherwise all variants
        // must leave the same one.
        if (u != 0x20) {
            int32_t next = complete ? Bocu1NextPrev(variants[0]) : kUnknown;
            for (int v = 1; v < count && next != kUnknown; ++v)
                if (Bocu1NextPrev(variants[v]) != next) next = kUnknown;
            prev = next;
        }
    }
    close_run();
    if (best.length == 0) return false;
    length_ = best.length;
    exact_ = true;
    tail_ = false;
    std::memset(allowed_, 0, sizeof allowed_);
    for (int k = 0; k < length_; ++k) {
        value_count_[k] = best.counts[k];
        for (int v = 0; v < best.counts[k]; ++v) {
            const uint8_t b = best.values[k][v];
            values_[k][v] = b;
            allowed_[k][b >> 6] |= uint64_t{1} << (b & 63);
        }
        exact_bytes_[k] = best.values[k][0];
        if (best.counts[k] != 1) exact_ = false;
    }
    // The state before unit 1 is the one its first unit leaves, and a
    // space would leave it unknown.
    tail_ = exact_ && !no_case && best.first == 1 && best.end == n && pattern[0] != 0x20;
    first_unit_ = pattern[0];
    first_one_count_ = 0;
    if (tail_) CollectFirstForms(pattern[0]);
    CollectPositions();
    // The rarest position first, then the rarest other one.
    int score[kMaxBytes];
    for (int k = 0; k < length_; ++k) {
        score[k] = 0;
        for (int v = 0; v < value_count_[k]; ++v) score[k] += Commonness(values_[k][v]);
    }
    anchor_[0] = 0;
    for (int k = 1; k < length_; ++k)
        if (score[k] < score[anchor_[0]]) anchor_[0] = k;
    // A needle of one byte tests it twice.
    anchor_[1] = length_ == 1 ? 0 : anchor_[0] == 0 ? 1 : 0;
    for (int k = 0; k < length_; ++k)
        if (k != anchor_[0] && score[k] < score[anchor_[1]]) anchor_[1] = k;
    return true;
}

void BocuNeedle::CollectFirstForms(char16_t u) {
    std::memset(first_forms_, 0, sizeof first_forms_);
    first_pairs_.assign(3 * kPairWords, 0);
    auto add = [&](int32_t state) {
        uint8_t bytes[4];
        const int width = Bocu1EncodeCodePoint(u, &state, bytes);
        if (width < 1 || width > 4) return;
        first_forms_[width - 1][bytes[0] >> 6] |= uint64_t{1} << (bytes[0] & 63);
        if (width == 1) return;
        const size_t bit = size_t{bytes[0]} << 8 | bytes[1];
        first_pairs_[static_cast<size_t>(width - 2) * kPairWords + (bit >> 6)] |= uint64_t{1} << (bit & 63);
    };
    // The states a character can leave: one for each block of 128 code
    // points (the ASCII one among them), and those of the three scripts the
    // encoder gives a state of their own. States no character leaves only
    // widen the sets.
    for (uint32_t c = 0; c <= 0x10FFFF; c += 0x80) add(Bocu1NextPrev(c + 0x7F));
    for (uint32_t c : {0x3040u, 0x4E00u, 0xAC00u}) add(Bocu1NextPrev(c));
    first_one_count_ = 0;
    for (int b = 0; b < 256; ++b) {
        if (!InSet(first_forms_[0], static_cast<uint8_t>(b))) continue;
        // More than two one-byte forms: the vector look-back is not made.
        if (first_one_count_ == 2) {
            first_one_count_ = 0;
            break;
        }
        first_one_[first_one_count_++] = static_cast<uint8_t>(b);
    }
}

void BocuNeedle::CollectPositions() {
    for (int b = 0; b < 256; ++b) {
        positions_[b] = 0;
        for (int k = 0; k < length_; ++k)
            if (Allowed(k, static_cast<uint8_t>(b))) positions_[b] |= uint32_t{1} << k;
    }
}

bool BocuNeedle::Matches(const uint8_t* at) const {
    if (exact_) {
        // Short needles, whose candidates are many, without a call.
        if (length_ <= 2) return at[0] == exact_bytes_[0] && (length_ == 1 || at[1] == exact_bytes_[1]);
        return std::memcmp(at, exact_bytes_, static_cast<size_t>(length_)) == 0;
    }
    for (int k = 0; k < length_; ++k)
        if (!((allowed_[k][at[k] >> 6] >> (at[k] & 63)) & 1)) return false;
    return true;
}

#if defined(__SSE2__)
namespace {
// A long scan reads a dictionary's blocks nearly in file order, a few KB
// apart at most, through a mapping: asking for the bytes some pages ahead
// keeps the page walks and the memory latency off the scan's path (it
// takes a fifth off a walk that finds nothing). A prefetch never faults,
// so it may look past the mapping's end.
constexpr uintptr_t kPrefetchAhead = 8192;
inline void Prefetch(const uint8_t* p) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead), _MM_HINT_T0);
}
}  // namespace
#endif

#if defined(QARN_NEEDLE_AVX2)
namespace {
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Marks the bytes at [at, at + 32) that can lead a form of two to four
// bytes: 21-4F and D0-FE.
__attribute__((target("avx2"))) inline __m256i LeadBytes(const uint8_t* at) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i span = _mm256_set1_epi8(0x2E);
    const __m256i d1 = _mm256_sub_epi8(x, _mm256_set1_epi8(0x21));
    const __m256i d2 = _mm256_sub_epi8(x, _mm256_set1_epi8(static_cast<char>(0xD0)));
    return _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(d1, span), d1),
                           _mm256_cmpeq_epi8(_mm256_min_epu8(d2, span), d2));
}
// The places of the 32 starting at q whose anchor bytes (at ka and kb
// after each place) are among their allowed values (va, vb).
__attribute__((target("avx2"))) inline unsigned AnchorWindow(const uint8_t* q, int ka, const __m256i* va, int na,
                                                             int kb, const __m256i* vb, int nb) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + ka));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + kb));
    __m256i ma = _mm256_cmpeq_epi8(a, va[0]);
    for (int v = 1; v < na; ++v) ma = _mm256_or_si256(ma, _mm256_cmpeq_epi8(a, va[v]));
    __m256i mb = _mm256_cmpeq_epi8(b, vb[0]);
    for (int v = 1; v < nb; ++v) mb = _mm256_or_si256(mb, _mm256_cmpeq_epi8(b, vb[v]));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(ma, mb)));
}
}  // namespace

__attribute__((target("avx2"))) const uint8_t* BocuNeedle::FindWide(const uint8_t** from, const uint8_t* stop,
                                                                   const uint8_t* begin) const {
    const uint8_t* p = *from;
    const int ka = anchor_[0], kb = anchor_[1];
    __m256i va[kMaxVariants], vb[kMaxVariants];
    const int na = value_count_[ka], nb = value_count_[kb];
    for (int v = 0; v < na; ++v) va[v] = _mm256_set1_epi8(static_cast<char>(values_[ka][v]));
    for (int v = 0; v < nb; ++v) vb[v] = _mm256_set1_epi8(static_cast<char>(values_[kb][v]));
    if (begin && length_ == 1 && first_one_count_ > 0) {
        // A needle of one byte stands at many places: the bytes before each
        // must also be able to end the first unit. The look-back is made
        // for 32 places at once, as a wider test than FirstMayStand's: a
        // one-byte form or FF right before, or a byte that can lead a
        // longer form (21-4F, D0-FE) two to four bytes before.
        for (const uint8_t* safe = begin + 4; p < safe && p <= stop; ++p)
            if (Allowed(0, *p) && Accepts(p, begin)) return p;
        const __m256i one_a = _mm256_set1_epi8(static_cast<char>(first_one_[0]));
        const __m256i one_b = _mm256_set1_epi8(static_cast<char>(first_one_[first_one_count_ - 1]));
        const __m256i reset = _mm256_set1_epi8(static_cast<char>(0xFF));
        // The byte stands in about every other window of text: the window
        // is tested whole, without a branch on the byte alone. Lead bytes
        // are marked once a window, for its own bytes; the marks of the 4
        // before it are the last window's (for the first, one look at
        // p - 4), and all are moved to the places in a register.
        uint32_t leads_before = stop - p >= 31 ? static_cast<uint32_t>(_mm256_movemask_epi8(LeadBytes(p - 4))) & 0xFu : 0;
        for (; stop - p >= 31; p += 32) {
            Prefetch(p);
            const __m256i m = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), va[0]);
            const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
            const __m256i one = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(before, one_a), _mm256_cmpeq_epi8(before, one_b)),
                _mm256_cmpeq_epi8(before, reset));
            const auto at = static_cast<uint32_t>(_mm256_movemask_epi8(m));
            const auto simple = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(m, one)));
            // Bit i: a lead byte at p - 4 + i (i < 36).
            const auto own = static_cast<uint32_t>(_mm256_movemask_epi8(LeadBytes(p)));
            const uint64_t leads = leads_before | uint64_t{own} << 4;
            leads_before = own >> 28;
            // A place k may follow a longer form whose lead stands 2 to 4
            // bytes before it: bits k + 2, k + 1, k.
            const auto near = static_cast<uint32_t>(leads | leads >> 1 | leads >> 2);
            const uint32_t mask = simple | (at & near);
            if (const uint8_t* hit = FirstAccepted(p, mask, begin)) return hit;
        }
        *from = p;
        return nullptr;
    }
    if (na == 1 && nb == 1) {
        // One byte at each anchor, the usual case: 64 places a round.
        for (; stop - p >= 63; p += 64) {
            Prefetch(p);
            const __m256i m0 = _mm256_and_si256(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + ka)), va[0]),
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kb)), vb[0]));
            const __m256i m1 = _mm256_and_si256(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + ka)), va[0]),
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + kb)), vb[0]));
            if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1))) continue;
            uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
                            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(m1))} << 32;
            if (const uint8_t* hit = FirstAccepted(p, mask, begin)) return hit;
        }
    }
    for (; stop - p >= 31; p += 32) {
        Prefetch(p);
        if (const uint8_t* hit = FirstAccepted(p, AnchorWindow(p, ka, va, na, kb, vb, nb), begin)) return hit;
    }
    if (p <= stop) {
        // The last places, fewer than 32: one window that ends on the last
        // place (the caller gave at least 32), the places already looked
        // at masked off.
        const uint8_t* q = stop - 31;
        const auto seen = static_cast<unsigned>(p - q);
        const unsigned mask = AnchorWindow(q, ka, va, na, kb, vb, nb) & (~0u << seen);
        if (const uint8_t* hit = FirstAccepted(q, mask, begin)) return hit;
        p = stop + 1;
    }
    *from = p;
    return nullptr;
}
#else
const uint8_t* BocuNeedle::FindWide(const uint8_t**, const uint8_t*, const uint8_t*) const { return nullptr; }
#endif

const uint8_t* BocuNeedle::Find(const uint8_t* from, const uint8_t* end, const uint8_t* begin) const {
    if (length_ == 0 || !from || end - from < length_) return nullptr;
    if (!tail_) begin = nullptr;
    // The last place a match can start.
    const uint8_t* const stop = end - length_;
    const uint8_t* p = from;
#if defined(QARN_NEEDLE_AVX2)
    if (stop - p >= 31 && HasAvx2())
        if (const uint8_t* hit = FindWide(&p, stop, begin)) return hit;
#endif
#if defined(__SSE2__)
    // Candidates must show an allowed byte at the two rarest positions:
    // both are tested for 16 places at once, the rest of the needle only
    // where both hold.
    const int ka = anchor_[0], kb = anchor_[1];
    __m128i va[kMaxVariants], vb[kMaxVariants];
    const int na = value_count_[ka], nb = value_count_[kb];
    for (int v = 0; v < na; ++v) va[v] = _mm_set1_epi8(static_cast<char>(values_[ka][v]));
    for (int v = 0; v < nb; ++v) vb[v] = _mm_set1_epi8(static_cast<char>(values_[kb][v]));
    for (; stop - p >= 15; p += 16) {
        Prefetch(p);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ka));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kb));
        __m128i ma = _mm_cmpeq_epi8(a, va[0]);
        for (int v = 1; v < na; ++v) ma = _mm_or_si128(ma, _mm_cmpeq_epi8(a, va[v]));
        __m128i mb = _mm_cmpeq_epi8(b, vb[0]);
        for (int v = 1; v < nb; ++v) mb = _mm_or_si128(mb, _mm_cmpeq_epi8(b, vb[v]));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ma, mb)));
        if (const uint8_t* hit = FirstAccepted(p, mask, begin)) return hit;
    }
#else
    const int ka = anchor_[0], kb = anchor_[1];
#endif
    for (; p <= stop; ++p)
        if (Allowed(ka, p[ka]) && Allowed(kb, p[kb]) && Accepts(p, begin)) return p;
    return nullptr;
}

bool BocuNeedle::RequiredLiterals(const char16_t* pattern, std::vector<std::u16string>* out) {
    out->clear();
    if (!pattern) return false;
    const std::u16string p(pattern);
    if (p.find(u'\\') != std::u16string::npos || p.find(u"(?") != std::u16string::npos) return false;
    std::u16string run, best;
    int depth = 0;
    size_t class_start = std::u16string::npos;
    auto flush = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    auto end_alternative = [&] {
        flush();
        if (best.size() < 2) return false;
        out->push_back(best);
        best.clear();
        return true;
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (class_start != std::u16string::npos) {
            // A ']' right after '[' or "[^" belongs to the class.
            const bool first = i == class_start + 1 || (i == class_start + 2 && p[class_start + 1] == u'^');
            if (c == u']' && !first) class_start = std::u16string::npos;
            continue;
        }
        switch (c) {
        case u'[':
            flush();
            class_start = i;
            continue;
        case u'(':
            flush();
            ++depth;
            continue;
        case u')':
            flush();
            if (--depth < 0) return false;
            continue;
        default:
            break;
        }
        if (depth > 0) continue;
        switch (c) {
        case u'|':
            if (!end_alternative()) return false;
            break;
        case u'*':
        case u'+':
        case u'?':
        case u'{':
            // The quantifier takes the character before it out of the run.
            if (!run.empty()) run.pop_back();
            flush();
            if (c == u'{')
                while (i + 1 < p.size() && p[i + 1] != u'}') ++i;
            break;
        case u'^':
        case u'$':
        case u'.':
        case u'}':
        case u']':
            flush();
            break;
        default:
            run += c;
        }
    }
    if (class_start != std::u16string::npos || depth != 0) return false;
    if (!end_alternative()) return false;
    return true;
}

bool BocuNeedle::StaysBetweenResets(const char16_t* pattern) {
    if (!pattern) return false;
    const std::u16string p(pattern);
    for (char16_t c : p)
        if (c < 0x20) return false;
    return p.find_first_of(u".^$\\") == std::u16string::npos && p.find(u"[^") == std::u16string::npos &&
           p.find(u"[:") == std::u16string::npos && p.find(u"(?") == std::u16string::npos &&
           p.find(u"(*") == std::u16string::npos;
}

bool BocuNeedle::RequiredClassRun(const char16_t* pattern, std::vector<std::u16string>* out) {
    out->clear();
    if (!pattern) return false;
    const std::u16string p(pattern);
    if (p.find_first_of(u"\\|") != std::u16string::npos || p.find(u"(?") != std::u16string::npos) return false;
    auto plain = [](char16_t c) { return c > 0x20 && c < 0x7F; };
    std::vector<std::u16string> run, best;
    auto flush = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    int depth = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (c == u'(') {
            flush();
            ++depth;
            continue;
        }
        if (c == u')') {
            flush();
            if (--depth < 0) return false;
            continue;
        }
        std::u16string set;
        if (c == u'[') {
            // Plain characters and ranges only: no negation, nested classes,
            // intersections or a leading or closing '-' or ']'.
            const size_t close = p.find(u']', i + 1);
            if (close == std::u16string::npos || close == i + 1) return false;
            const std::u16string body = p.substr(i + 1, close - i - 1);
            if (body[0] == u'^' || body[0] == u'-' || body.back() == u'-' || body.find(u'[') != std::u16string::npos ||
                body.find(u"&&") != std::u16string::npos)
                return false;
            for (size_t k = 0; k < body.size(); ++k) {
                if (!plain(body[k])) return false;
                if (k + 2 < body.size() && body[k + 1] == u'-') {
                    if (!plain(body[k + 2]) || body[k + 2] < body[k]) return false;
                    for (char16_t u = body[k]; u <= body[k + 2]; ++u)
                        if (set.find(u) == std::u16string::npos) set += u;
                    k += 2;
                } else if (set.find(body[k]) == std::u16string::npos) {
                    set += body[k];
                }
            }
            i = close;
        } else if (c == u'*' || c == u'+' || c == u'?' || c == u'{') {
            // The quantifier takes the position before it out of the run.
            if (!run.empty()) run.pop_back();
            flush();
            if (c == u'{')
                while (i + 1 < p.size() && p[i + 1] != u'}') ++i;
            continue;
        } else if (c == u'^' || c == u'$' || c == u'.' || c == u'}' || c == u']' || !plain(c)) {
            flush();
            continue;
        } else {
            set = c;
        }
        if (depth == 0) {
            run.push_back(set);
        } else {
            flush();
        }
    }
    if (depth != 0) return false;
    flush();
    if (best.size() < 2) return false;
    *out = best;
    return true;
}

bool BocuNeedle::BuildClasses(const std::vector<std::u16string>& sets) {
    length_ = 0;
    tail_ = false;
    if (sets.size() < 2 || sets.size() - 1 > kMaxBytes) return false;
    for (const std::u16string& set : sets)
        for (char16_t u : set)
            if (u <= 0x20 || u >= 0x80) return false;
    // After an ASCII unit the state is the ASCII one, so positions after
    // the first take one byte each, 0x90 + (unit - 0x40).
    const int n = static_cast<int>(sets.size()) - 1;
    std::memset(allowed_, 0, sizeof allowed_);
    int score[kMaxBytes];
    int anchors = 0;
    for (int k = 0; k < n; ++k) {
        const std::u16string& set = sets[static_cast<size_t>(k) + 1];
        value_count_[k] = 0;
        score[k] = 1 << 20;
        for (char16_t u : set) {
            const uint8_t b = static_cast<uint8_t>(0x90 + u - 0x40);
            allowed_[k][b >> 6] |= uint64_t{1} << (b & 63);
            if (set.size() <= static_cast<size_t>(kMaxVariants)) values_[k][value_count_[k]++] = b;
        }
        if (value_count_[k] > 0) {
            score[k] = 0;
            for (int v = 0; v < value_count_[k]; ++v) score[k] += Commonness(values_[k][v]);
            ++anchors;
        }
    }
    if (anchors == 0) return false;
    length_ = n;
    exact_ = false;
    CollectPositions();
    anchor_[0] = 0;
    for (int k = 1; k < n; ++k)
        if (score[k] < score[anchor_[0]]) anchor_[0] = k;
    // With one position to anchor on, the scan tests it twice.
    anchor_[1] = anchor_[0];
    for (int k = 0; k < n; ++k)
        if (k != anchor_[0] && score[k] < (1 << 20) && (anchor_[1] == anchor_[0] || score[k] < score[anchor_[1]]))
            anchor_[1] = k;
    return true;
}

const uint8_t* BocuNeedle::AfterLastReset(const uint8_t* from, const uint8_t* at) {
    const uint8_t* p = at;
#if defined(__SSE2__)
    // Reset bytes are 07-0F, 1A and 1B: 16 bytes at a time, backwards.
    const __m128i seven = _mm_set1_epi8(7), flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i nine = _mm_set1_epi8(static_cast<char>(9 ^ 0x80));
    const __m128i sub = _mm_set1_epi8(0x1A), esc = _mm_set1_epi8(0x1B);
    auto resets_at = [&](const uint8_t* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i controls = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(v, seven), flip), nine);
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(controls, _mm_or_si128(_mm_cmpeq_epi8(v, sub), _mm_cmpeq_epi8(v, esc)))));
    };
    while (p - from >= 16) {
        if (const unsigned mask = resets_at(p - 16)) return p - 16 + (32 - __builtin_clz(mask));
        p -= 16;
    }
    if (p > from && at - from >= 16) {
        // The bytes left, fewer than 16: one look at the 16 from `from`
        // (they lie before `at`), those from p on masked off.
        const unsigned mask = resets_at(from) & ((1u << (p - from)) - 1);
        return mask ? from + (32 - __builtin_clz(mask)) : from;
    }
#endif
    while (p > from && !IsStateReset(p[-1])) --p;
    return p;
}

void BocuNeedle::SegmentAround(const uint8_t* begin, const uint8_t* end, const uint8_t* at, size_t count,
                               const uint8_t** out_begin, const uint8_t** out_end) {
    const uint8_t* b = AfterLastReset(begin, at);
    const uint8_t* e = at + count;
    while (e < end && !IsStateReset(*e)) ++e;
    *out_begin = b;
    *out_end = e;
}
