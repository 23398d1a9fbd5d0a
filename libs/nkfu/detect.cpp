#include "detect.h"

#include <iconv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace nkfu {
namespace {

// The charset detector's statistics settle within a kilobyte or two of text
// and its cost grows with the input: it is shown this much, from the first
// byte that is not 7-bit on (the 7-bit part tells nothing); its guess must
// still decode the whole window cleanly.
constexpr size_t kDetectorSample = 2 * 1024;
// The longest UTF-8 sequence iconv reads (it takes the old 5- and 6-byte
// forms as sequences, to refuse them).
constexpr size_t kLongestUtf8 = 6;

uint64_t Load8(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

static_assert(std::endian::native == std::endian::little, "the word scans read bytes from the low end");

// How many of the 8 bytes at p, from the first, are below 0x80.
size_t AsciiPrefix8(const unsigned char* p) {
    const uint64_t high = Load8(p) & 0x8080808080808080ull;
    return high ? static_cast<size_t>(__builtin_ctzll(high)) / 8 : 8;
}

// The high bit of each byte of the word that is zero (the bytes in memory
// order from the lowest bits: the machine is little-endian).
uint64_t ZeroBytes(uint64_t word) {
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & low7) + low7) | word) & 0x8080808080808080ull;
}

// A code of single bytes and byte pairs as iconv reads it: what each byte
// is on its own, and which pairs a lead byte begins are characters.
struct ByteCode {
    enum Kind : uint8_t { kInvalid, kSingle, kLead };
    bool usable = false;
    bool ascii_single = false;  // 0x00..0x7F are all characters
    Kind kind[256] = {};
    uint64_t pairs[65536 / 64] = {};  // bit lead << 8 | trail

    bool Pair(unsigned lead, unsigned trail) const {
        const unsigned bit = lead << 8 | trail;
        return (pairs[bit >> 6] >> (bit & 63)) & 1;
    }
    void SetPair(unsigned lead, unsigned trail, bool valid) {
        const unsigned bit = lead << 8 | trail;
        if (valid)
            pairs[bit >> 6] |= uint64_t{1} << (bit & 63);
        else
            pairs[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
    }
};

// The descriptors not lent out, closed when the library is unloaded.
class IconvPool {
public:
    ~IconvPool() {
        for (Entry& e : free_) iconv_close(e.cd);
    }
    iconv_t Take(const char* charset) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (size_t i = 0; i < free_.size(); ++i) {
                if (free_[i].charset == charset) {
                    iconv_t cd = free_[i].cd;
                    free_[i] = free_.back();
                    free_.pop_back();
                    iconv(cd, nullptr, nullptr, nullptr, nullptr);
                    return cd;
                }
            }
        }
        return iconv_open("UTF-16LE", charset);
    }
    void Give(const char* charset, iconv_t cd) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (free_.size() < kKept) {
                free_.push_back({charset, cd});
                return;
            }
        }
        iconv_close(cd);
    }

private:
    struct Entry {
        std::string charset;
        iconv_t cd;
    };
    static constexpr size_t kKept = 64;
    std::mutex lock_;
    std::vector<Entry> free_;
};

IconvPool& Pool() {
    static IconvPool pool;
    return pool;
}

// Converts [bytes, bytes + n) from the start state; answers 0 when all went
// through, else errno; `consumed` the bytes taken before it stopped.
int Try(iconv_t cd, const unsigned char* bytes, size_t n, size_t* consumed) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[4096];
    auto* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t left = n;
    int error = 0;
    for (;;) {
        char* op = out;
        size_t room = sizeof out;
        if (iconv(cd, &in, &left, &op, &room) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        error = errno;
        break;
    }
    *consumed = n - left;
    return error;
}

// Reads the code's tables from iconv: each byte alone, then every pair
// after each lead byte, in one run per lead (a run goes on past each
// refused pair). Unusable when the code has longer sequences or iconv
// answers in a way a code of pairs cannot.
ByteCode ProbeByteCode(const char* charset) {
    ByteCode code;
    PooledIconv handle(charset);
    if (!handle.valid()) return code;
    iconv_t cd = handle.get();
    bool usable = true;
    size_t consumed = 0;
    for (int b = 0; b < 256 && usable; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const int error = Try(cd, &byte, 1, &consumed);
        code.kind[b] = error == 0 ? ByteCode::kSingle : error == EINVAL ? ByteCode::kLead : ByteCode::kInvalid;
        usable = error == 0 || error == EINVAL || error == EILSEQ;
    }
    unsigned char run[512];
    for (int lead = 0; lead < 256 && usable; ++lead) {
        if (code.kind[lead] != ByteCode::kLead) continue;
        for (int t = 0; t < 256; ++t) {
            run[2 * t] = static_cast<unsigned char>(lead);
            run[2 * t + 1] = static_cast<unsigned char>(t);
            code.SetPair(lead, t, true);
        }
        size_t at = 0;
        while (at < sizeof run && usable) {
            const int error = Try(cd, run + at, sizeof run - at, &consumed);
            if (error == 0) break;
            at += consumed;
            usable = error == EILSEQ && at % 2 == 0;
            if (usable) code.SetPair(lead, run[at + 1], false);
            at += 2;
        }
    }
    code.usable = usable;
    code.ascii_single = std::all_of(code.kind, code.kind + 128, [](ByteCode::Kind k) { return k == ByteCode::kSingle; });
    return code;
}

const ByteCode* ByteCodeFor(const char* charset) {
    if (std::strcmp(charset, "CP932") == 0) {
        static const ByteCode code = ProbeByteCode("CP932");
        return code.usable ? &code : nullptr;
    }
    if (std::strcmp(charset, "CP1252") == 0) {
        static const ByteCode code = ProbeByteCode("CP1252");
        return code.usable ? &code : nullptr;
    }
    return nullptr;
}

// The verdicts on one window, each worked out once.
class Window {
public:
    Window(const unsigned char* p, size_t n, bool whole) : p_(p), n_(n), whole_(whole) {}

    bool Clean(const char* charset) {
        for (size_t i = 0; i < known_; ++i)
            if (std::strcmp(names_[i], charset) == 0) return verdicts_[i];
        bool clean;
        if (std::strcmp(charset, "UTF-8") == 0)
            clean = ValidUtf8(p_, n_);
        else if (std::strcmp(charset, "UTF-16BE") == 0)
            clean = !(whole_ && n_ % 2) && ValidUtf16(p_, n_, true);
        else if (std::strcmp(charset, "UTF-16LE") == 0)
            clean = !(whole_ && n_ % 2) && ValidUtf16(p_, n_, false);
        else
            clean = ValidDoubleByte(charset, p_, n_);
        if (known_ < kSlots) {
            names_[known_] = charset;
            verdicts_[known_++] = clean;
        }
        return clean;
    }

    static bool Check(const char* charset, void* self) { return static_cast<Window*>(self)->Clean(charset); }

private:
    static constexpr size_t kSlots = 8;
    const unsigned char* p_;
    size_t n_;
    bool whole_;
    const char* names_[kSlots] = {};
    bool verdicts_[kSlots] = {};
    size_t known_ = 0;
};

}  // namespace

PooledIconv::PooledIconv(const char* charset) : charset_(charset), cd_(Pool().Take(charset)) {}

PooledIconv::~PooledIconv() {
    if (valid()) Pool().Give(charset_, cd_);
}

bool DecodesCleanly(const char* charset, const unsigned char* bytes, size_t n) {
    PooledIconv handle(charset);
    if (!handle.valid()) return false;
    iconv_t cd = handle.get();
    char out[8192];
    auto* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t left = n;
    bool clean = true;
    while (left > 0) {
        char* op = out;
        size_t room = sizeof out;
        if (iconv(cd, &in, &left, &op, &room) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        clean = errno == EINVAL;
        break;
    }
    return clean;
}

bool ValidUtf8(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            const size_t ascii = AsciiPrefix8(p + i);
            i += ascii;
            if (ascii == 8) continue;
        } else if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const unsigned char c = p[i];
        // The common case first: three bytes with no range of their own.
        if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 3 <= n && (p[i + 1] & 0xC0) == 0x80 &&
            (p[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        // Complete well-formed sequences; the second byte's range keeps out
        // overlong forms, surrogates and code points past U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        bool good = length > 0 && i + length <= n && p[i + 1] >= low && p[i + 1] <= high;
        for (size_t k = 2; good && k < length; ++k) good = (p[i + k] & 0xC0) == 0x80;
        if (good) {
            i += length;
            continue;
        }
        // Anything else is refused, except near the end, where iconv takes a
        // cut sequence by rules of its own: it answers for the rest itself.
        return n - i < kLongestUtf8 && DecodesCleanly("UTF-8", p + i, n - i);
    }
    return true;
}

bool ValidUtf16(const unsigned char* p, size_t n, bool big_endian) {
    const size_t hi = big_endian ? 0 : 1;  // the byte that tells a surrogate
    for (size_t i = 0; i + 1 < n; i += 2) {
        const unsigned char h = p[i + hi];
        if (h < 0xD8 || h > 0xDF) continue;
        if (h >= 0xDC) return false;  // a low surrogate alone
        if (i + 4 > n) return true;   // a pair cut at the end
        const unsigned char h2 = p[i + 2 + hi];
        if (h2 < 0xDC || h2 > 0xDF) return false;
        i += 2;
    }
    return true;  // an odd last byte is a unit cut at the end
}

bool ValidDoubleByte(const char* charset, const unsigned char* p, size_t n) {
    const ByteCode* code = ByteCodeFor(charset);
    if (!code) return DecodesCleanly(charset, p, n);
    size_t i = 0;
    while (i < n) {
        if (code->ascii_single && i + 8 <= n) {
            const size_t ascii = AsciiPrefix8(p + i);
            i += ascii;
            if (ascii == 8) continue;
        }
        const ByteCode::Kind kind = code->kind[p[i]];
        if (kind == ByteCode::kSingle) {
            ++i;
        } else if (kind == ByteCode::kInvalid) {
            return false;
        } else {
            if (i + 1 == n) return true;  // a pair cut at the end
            if (!code->Pair(p[i], p[i + 1])) return false;
            i += 2;
        }
    }
    return true;
}

const char* IconvName(const char* detected) {
    static const struct {
        const char* detected;
        const char* iconv;
    } kNames[] = {
        {"Shift_JIS", "CP932"},       {"EUC-JP", "EUC-JP-MS"},   {"ISO-2022-JP", "ISO-2022-JP-2"},
        {"UTF-8", "UTF-8"},           {"UTF-16LE", "UTF-16LE"},  {"UTF-16BE", "UTF-16BE"},
        {"windows-1252", "CP1252"},   {"ISO-8859-1", "CP1252"},
    };
    for (const auto& n : kNames) {
        if (std::strcmp(n.detected, detected) == 0) return n.iconv;
    }
    return nullptr;
}

const char* DetectorGuess(const unsigned char* sample, size_t sample_n, CleanCheck clean, void* context) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status)) return nullptr;
    const char* chosen = nullptr;
    ucsdet_setText(detector, reinterpret_cast<const char*>(sample), static_cast<int32_t>(sample_n), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &count, &status) : nullptr;
    for (int32_t i = 0; matches && U_SUCCESS(status) && i < count && !chosen; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const char* charset = name && U_SUCCESS(status) ? IconvName(name) : nullptr;
        if (charset && clean(charset, context)) chosen = charset;
    }
    ucsdet_close(detector);
    return chosen;
}

void DetectorSample(const unsigned char* p, size_t n, size_t* from, size_t* length) {
    size_t at = 0;
    while (at < n && p[at] < 0x80) ++at;
    at -= std::min<size_t>(at, 64);  // some context before it
    *from = at;
    *length = std::min(kDetectorSample, n - at);
}

Detected Detect(const unsigned char* p, size_t n, bool whole) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {"UTF-8", 3, 1};
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {"UTF-16LE", 2, 2};
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {"UTF-16BE", 2, 2};
    // Text in an 8-bit code holds no NUL; UTF-16 of mostly Latin text holds
    // one in nearly every unit, on the high byte's side.
    size_t zero_even = 0;
    size_t zero_odd = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t zeros = ZeroBytes(Load8(p + i));
        if (zeros == 0) continue;
        // One bit for each of the four pairs' bytes, summed in the top bits.
        constexpr uint64_t kSum = 0x0001000100010001ull;
        zero_even += static_cast<size_t>((((zeros & 0x0080008000800080ull) >> 7) * kSum) >> 48);
        zero_odd += static_cast<size_t>((((zeros & 0x8000800080008000ull) >> 15) * kSum) >> 48);
    }
    for (; i + 1 < n; i += 2) {
        zero_even += p[i] == 0;
        zero_odd += p[i + 1] == 0;
    }
    const size_t units = n / 2;
    if (units > 0 && zero_odd > zero_even * 4 && zero_odd * 8 >= units) return {"UTF-16LE", 0, 2};
    if (units > 0 && zero_even > zero_odd * 4 && zero_even * 8 >= units) return {"UTF-16BE", 0, 2};
    bool seven_bit = true;
    bool escapes = false;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            seven_bit = false;
            break;
        }
        if (p[i] == 0x1B && i + 1 < n && (p[i + 1] == '$' || p[i + 1] == '(')) escapes = true;
    }
    if (seven_bit) return {escapes ? "ISO-2022-JP-2" : "UTF-8", 0, 1};
    Window window(p, n, whole);
    if (window.Clean("UTF-8")) return {"UTF-8", 0, 1};
    // A guess is taken only when its code decodes the window. When no code
    // but CP932 or CP1252 does, and not both, the fallbacks below give the
    // same answer whatever the detector would guess.
    if (!window.Clean("UTF-16BE") && !window.Clean("UTF-16LE") && !window.Clean("EUC-JP-MS") &&
        !window.Clean("ISO-2022-JP-2")) {
        const bool cp932 = window.Clean("CP932");
        const bool cp1252 = window.Clean("CP1252");
        if (!cp932 || !cp1252) return {cp932 ? "CP932" : cp1252 ? "CP1252" : "ISO-8859-1", 0, 1};
    }
    size_t from = 0, length = 0;
    DetectorSample(p, n, &from, &length);
    if (const char* guess = DetectorGuess(p + from, length, &Window::Check, &window)) return {guess, 0, 1};
    if (window.Clean("CP932")) return {"CP932", 0, 1};
    if (window.Clean("CP1252")) return {"CP1252", 0, 1};
    return {"ISO-8859-1", 0, 1};
}

}  // namespace nkfu
