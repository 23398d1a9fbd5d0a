#include "foundation/text_file_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/file_io.h"

namespace {

// The units the line reader must see one by one.
inline bool IsLineControl(unsigned u) { return u == 0 || u == 0x0A || u == 0x0D || u == 0x1A; }

// Length of the UTF-8 sequence at p (n bytes available) and its code point:
// 0 when cut off by the end of what is available, -1 when malformed.
inline int DecodeUtf8(const uint8_t* p, int n, uint32_t* cp) {
    uint8_t b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    int len;
    uint32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        *cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        *cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        *cp = b & 0x07;
        min = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i < len; ++i) {
        if (i >= n) return 0;
        if ((p[i] & 0xC0) != 0x80) return -1;
        *cp = (*cp << 6) | (p[i] & 0x3F);
    }
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return -1;
    return len;
}

// Appends the units from *pos up to the next line control of units[0..size)
// and moves *pos behind them.
void CopyRun(UnitLine& out, const char16_t* units, int* pos, int size) {
    int i = *pos;
    while (i < size && !IsLineControl(units[i])) ++i;
    size_t n = static_cast<size_t>(i - *pos);
    if (n == 0 || !out.Reserve(out.Size() + n)) return;
    memcpy(out.End(), units + *pos, n * sizeof(char16_t));
    out.Commit(n);
    *pos = i;
}

}  // namespace

UnitLine::~UnitLine() { free(data_); }

bool UnitLine::Grow(size_t n) {
    size_t wanted = capacity_ * 2 > n ? capacity_ * 2 : n;
    if (wanted < 256) wanted = 256;
    void* fresh = realloc(data_, wanted * sizeof(char16_t));
    if (!fresh) return false;
    data_ = static_cast<char16_t*>(fresh);
    capacity_ = wanted;
    return true;
}

size_t AsciiPrefixLength(const uint8_t* bytes, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        if (high) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#endif
    while (i < n && bytes[i] < 0x80) ++i;
    return i;
}

void WidenBytes(char16_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i) dst[i] = src[i];
}

bool IsValidUtf8(const uint8_t* bytes, size_t n, bool cut_allowed) {
    size_t i = 0;
    while (i < n) {
        if (bytes[i] < 0x80) {
            i += AsciiPrefixLength(bytes + i, n - i);
            continue;
        }
        size_t left = n - i;
        uint32_t cp;
        int len = DecodeUtf8(bytes + i, left > 4 ? 4 : static_cast<int>(left), &cp);
        if (len < 0) return false;
        if (len == 0) return cut_allowed;
        i += static_cast<size_t>(len);
    }
    return true;
}

// ---- TCharCodeStreamFD ----

int TCharCodeStreamFD::Read(void* buffer, int n) {
    ssize_t r = Fio().Read(handle_, buffer, static_cast<size_t>(n));
    return static_cast<int>(r);
}

int TCharCodeStreamFD::Write(const void* bytes, int n) {
    return WriteFull(handle_, bytes, static_cast<size_t>(n)) == 0 ? n : -1;
}

int64_t TCharCodeStreamFD::Seek(int64_t offset, int origin) {
    FileSeekOrigin o = origin == 1 ? kFioSeekCur : origin == 2 ? kFioSeekEnd : kFioSeekSet;
    return Fio().Seek(handle_, offset, o);
}

int64_t TCharCodeStreamFD::Tell() { return Fio().Seek(handle_, 0, kFioSeekCur); }

// ---- TTextFileBufferRaw ----

TTextFileBufferRaw::TTextFileBufferRaw(int handle)
    : TTextFileBuffer(handle), raw_(static_cast<uint8_t*>(malloc(kCapacity))) {}

TTextFileBufferRaw::~TTextFileBufferRaw() { free(raw_); }

void TTextFileBufferRaw::Reset() {
    TTextFileBuffer::Reset();
    pos_ = 0;
    size_ = 0;
}

int TTextFileBufferRaw::Fill(int want) {
    int have = size_ - pos_;
    if (have >= want || !raw_ || handle_ < 0) return have;
    if (pos_ > 0) {
        memmove(raw_, raw_ + pos_, static_cast<size_t>(have));
        pos_ = 0;
        size_ = have;
    }
    while (size_ < want) {
        ssize_t r = Fio().Read(handle_, raw_ + size_, static_cast<size_t>(kCapacity - size_));
        if (r < 0) read_failed_ = true;
        if (r <= 0) break;
        size_ += static_cast<int>(r);
    }
    return size_ - pos_;
}

// ---- TTextFileBufferAnsi ----

int TTextFileBufferAnsi::NextUnit() {
    if (pos_ >= size_ && Fill(1) <= 0) return -1;
    return raw_[pos_++];
}

void TTextFileBufferAnsi::TakeRawRun(std::string& out) {
    if (pending_ >= 0) return;
    if (pos_ >= size_ && Fill(1) <= 0) return;
    const uint8_t* p = raw_ + pos_;
    const uint8_t* end = raw_ + size_;
    const uint8_t* q = p;
#if defined(__SSE2__)
    while (end - q >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A))),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A))));
        int mask = _mm_movemask_epi8(hit);
        if (mask) {
            q += __builtin_ctz(static_cast<unsigned>(mask));
            break;
        }
        q += 16;
    }
#endif
    while (q < end && !IsLineControl(*q)) ++q;
    out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    pos_ += static_cast<int>(q - p);
}

// ---- TTextFileBufferUTF8 ----

void TTextFileBufferUTF8::Reset() {
    TTextFileBufferRaw::Reset();
    pending_low_ = -1;
    last_bytes_ = 0;
}

int TTextFileBufferUTF8::NextUnit() {
    if (pending_low_ >= 0) {
        int low = pending_low_;
        pending_low_ = -1;
        last_bytes_ = 0;
        return low;
    }
    // Keep a whole character ahead: up to 4 bytes.
    if (size_ - pos_ < 4 && Fill(4) <= 0) return -1;
    uint32_t cp;
    int n = DecodeUtf8(raw_ + pos_, size_ - pos_, &cp);
    if (n == 0) {
        // Cut off by the end of the file: the text ends here.
        pos_ = size_;
        return -1;
    }
    if (n < 0) {
        ++pos_;
        last_bytes_ = 1;
        return 0xFFFD;
    }
    pos_ += n;
    last_bytes_ = n;
    if (cp >= 0x10000) {
        cp -= 0x10000;
        pending_low_ = static_cast<int>(0xDC00 + (cp & 0x3FF));
        return static_cast<int>(0xD800 + (cp >> 10));
    }
    return static_cast<int>(cp);
}

bool TTextFileBufferUTF8::TakeRun(UnitLine& out) {
    if (pending_ >= 0 || pending_low_ >= 0) return false;
    if (size_ - pos_ < 4) Fill(4);
    const uint8_t* p = raw_ + pos_;
    const uint8_t* end = raw_ + size_;
    // Never more units than bytes; 16 more for the bulk stores' overshoot.
    if (!out.Reserve(out.Size() + static_cast<size_t>(end - p) + 16)) return false;
    char16_t* const first = out.End();
    char16_t* dst = first;
    bool ended = false;
    while (p < end) {
        // Printable ASCII runs in bulk: every byte >= 0x20 and < 0x80.
#if defined(__SSE2__)
        while (end - p >= 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Signed: bytes >= 0x80 are negative, so one compare finds both;
            // TAB is common in dictionary text and needs no decision.
            __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
            __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x09));
            int special = _mm_movemask_epi8(_mm_andnot_si128(tab, low));
            __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, zero));
            int plain = special ? __builtin_ctz(static_cast<unsigned>(special)) : 16;
            dst += plain;
            p += plain;
            if (special) break;
        }
#else
        while (end - p >= 8) {
            uint64_t w;
            memcpy(&w, p, 8);
            uint64_t special = (w | ((w - 0x2020202020202020ull) & ~w)) & 0x8080808080808080ull;
            if (special) break;
            for (int j = 0; j < 8; ++j) dst[j] = p[j];
            dst += 8;
            p += 8;
        }
#endif
        if (p >= end) break;
        uint8_t b = *p;
        if (b < 0x80) {
            if (!IsLineControl(b)) {
                *dst++ = b;
                ++p;
                continue;
            }
            if (b == 0 || b == 0x1A) {
                ++p;
                continue;
            }
            if (b == 0x0A) {
                ++p;
                ended = true;
                break;
            }
            // CR: settled here only when the next byte is buffered.
            if (end - p < 2) break;
            p += p[1] == 0x0A ? 2 : 1;
            ended = true;
            break;
        }
        // Runs of two-byte characters (accented Latin letters, phonetic
        // signs) and of three-byte ones (most CJK text) stay in this loop.
        bool decoded = false;
        while (end - p >= 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            uint32_t c2 = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            if (c2 < 0x80) break;
            *dst++ = static_cast<char16_t>(c2);
            p += 2;
            decoded = true;
        }
        while (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            uint32_t c3 = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            if (c3 < 0x800 || (c3 >= 0xD800 && c3 <= 0xDFFF)) break;
            *dst++ = static_cast<char16_t>(c3);
            p += 3;
            decoded = true;
        }
        if (decoded) continue;
        uint32_t cp;
        int n = DecodeUtf8(p, static_cast<int>(end - p), &cp);
        if (n <= 0) break;  // malformed or cut: NextUnit decides
        p += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(cp);
        }
    }
    out.Commit(static_cast<size_t>(dst - first));
    pos_ = static_cast<int>(p - raw_);
    last_bytes_ = 0;
    return ended;
}

// ---- TTextFileBufferUTF16 ----

int TTextFileBufferUTF16::NextUnit() {
    if (size_ - pos_ < 2 && Fill(2) < 2) {
        pos_ = size_;  // an odd last byte is no unit
        return -1;
    }
    const uint8_t* p = raw_ + pos_;
    pos_ += 2;
    return big_endian_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

bool TTextFileBufferUTF16::TakeRun(UnitLine& out) {
    if (pending_ >= 0) return false;
    if (size_ - pos_ < 2) Fill(2);
    const uint8_t* p = raw_ + pos_;
    int units = (size_ - pos_) / 2;
    if (!out.Reserve(out.Size() + static_cast<size_t>(units))) return false;
    char16_t* dst = out.End();
    int i = 0;
    for (; i < units; ++i) {
        unsigned u = big_endian_ ? (p[2 * i] << 8 | p[2 * i + 1]) : (p[2 * i + 1] << 8 | p[2 * i]);
        if (IsLineControl(u)) break;
        dst[i] = static_cast<char16_t>(u);
    }
    out.Commit(static_cast<size_t>(i));
    pos_ += 2 * i;
    return false;
}

// ---- TTextFileBufferCC ----

TTextFileBufferCC::TTextFileBufferCC(int handle, CharCodeConverter* converter, int code)
    : TTextFileBuffer(handle), converter_(converter), code_(code) {}

void TTextFileBufferCC::Reset() {
    TTextFileBuffer::Reset();
    raw_size_ = 0;
    at_end_ = false;
    unit_pos_ = 0;
    unit_size_ = 0;
}

bool TTextFileBufferCC::Refill() {
    for (;;) {
        if (!at_end_ && raw_size_ < kRawBytes) {
            int free_space = kRawBytes - raw_size_;
            int want = free_space / 4 > 0 ? free_space / 4 : free_space;
            ssize_t r = Fio().Read(handle_, raw_ + raw_size_, static_cast<size_t>(want));
            if (r < 0) read_failed_ = true;
            if (r <= 0) {
                at_end_ = true;
            } else {
                raw_size_ += static_cast<int>(r);
            }
        }
        if (raw_size_ == 0) return false;
        int consumed = raw_size_;
        int produced = converter_->Convert(code_, 1200, raw_, &consumed, units_, kUnits);
        if (consumed < 0 || consumed > raw_size_) consumed = raw_size_;
        memmove(raw_, raw_ + consumed, static_cast<size_t>(raw_size_ - consumed));
        raw_size_ -= consumed;
        if (produced > 0) {
            unit_pos_ = 0;
            unit_size_ = produced > kUnits ? kUnits : produced;
            return true;
        }
        // Nothing came out: only more input can help.
        if (at_end_ || (consumed == 0 && raw_size_ == kRawBytes)) return false;
    }
}

int TTextFileBufferCC::NextUnit() {
    if (unit_pos_ >= unit_size_ && !Refill()) return -1;
    return units_[unit_pos_++];
}

bool TTextFileBufferCC::TakeRun(UnitLine& out) {
    if (pending_ < 0) CopyRun(out, units_, &unit_pos_, unit_size_);
    return false;
}

// ---- TTextFileBufferMemory ----

TTextFileBufferMemory::TTextFileBufferMemory(int units)
    : TTextFileBuffer(-1),
      units_(units > 0 ? new (std::nothrow) char16_t[static_cast<size_t>(units)] : nullptr),
      capacity_(units_ ? units : 0) {}

TTextFileBufferMemory::~TTextFileBufferMemory() { delete[] units_; }

void TTextFileBufferMemory::SetSize(int units) {
    size_ = units < 0 ? 0 : units > capacity_ ? capacity_ : units;
    pos_ = 0;
}

bool TTextFileBufferMemory::TakeRun(UnitLine& out) {
    if (pending_ < 0) CopyRun(out, units_, &pos_, size_);
    return false;
}
