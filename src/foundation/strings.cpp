// String classes, buffers and the raw-text helpers. Allocation failures are
// quiet: nothing throws; the documented old or empty state remains.
#include "foundation/strings.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/codepage.h"
#include "foundation/encodings.h"

namespace {

template <typename T>
size_t Len(const T* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

template <>
size_t Len(const char* s) {
    return s ? std::strlen(s) : 0;
}

// The strings know no length of their own, so this runs over every text
// the engine stores (several times for each). Past the first aligned unit it
// reads whole aligned 16-byte words, which never cross a page: the word
// that holds the terminator may reach past the text's allocation, as the C
// library's string functions do, which the sanitizers are told. Clang's
// AddressSanitizer still checks the inlined vector load (the fuzz build):
// there the plain loop serves.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QARN_PLAIN_WIDE_LEN 1
#endif
#endif
#if defined(__SSE2__) && !defined(QARN_PLAIN_WIDE_LEN)
template <>
[[gnu::no_sanitize("address", "thread")]] size_t Len(const char16_t* s) {
    if (!s) return 0;
    const char16_t* p = s;
    if (reinterpret_cast<uintptr_t>(p) & 1) {
        while (*p) ++p;
        return static_cast<size_t>(p - s);
    }
    for (; reinterpret_cast<uintptr_t>(p) & 15; ++p)
        if (!*p) return static_cast<size_t>(p - s);
    const __m128i zero = _mm_setzero_si128();
    for (;; p += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero));
        if (mask) return static_cast<size_t>(p - s) + (static_cast<unsigned>(__builtin_ctz(mask)) >> 1);
    }
}
#endif

// Characters of s before a NUL, at most n.
template <typename T>
size_t LenMax(const T* s, size_t n) {
    if (!s) return 0;
    size_t k = 0;
    while (k < n && s[k]) ++k;
    return k;
}

// Keys and 8-bit texts are copied on every step of a walk: the C library's
// vector scan.
template <>
size_t LenMax(const char* s, size_t n) {
    return s ? strnlen(s, n) : 0;
}

#if defined(__SSE2__) && !defined(QARN_PLAIN_WIDE_LEN)
// Every field an import reads, and the room of every text assigned, is
// measured this way: as Len, whole aligned 16-byte words (which never cross
// a page) past the first aligned unit, stopping at the NUL or at n.
template <>
[[gnu::no_sanitize("address", "thread")]] size_t LenMax(const char16_t* s, size_t n) {
    if (!s) return 0;
    size_t k = 0;
    if (reinterpret_cast<uintptr_t>(s) & 1) {
        while (k < n && s[k]) ++k;
        return k;
    }
    for (; k < n && (reinterpret_cast<uintptr_t>(s + k) & 15); ++k)
        if (!s[k]) return k;
    const __m128i zero = _mm_setzero_si128();
    for (; k < n; k += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(s + k));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)))
            return std::min(n, k + (static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask))) >> 1));
    }
    return n;
}
#endif

template <typename T>
T* NewText(size_t n) {
    return new (std::nothrow) T[n + 1];
}

template <typename T>
T* DupN(const T* s, size_t n) {
    T* p = NewText<T>(n);
    if (!p) return nullptr;
    if (n) std::memcpy(p, s, n * sizeof(T));
    p[n] = 0;
    return p;
}

template <typename T, typename V>
T* WriteDecimal(V value, T* out) {
    char digits[24];
    int k = 0;
    // Work on the negative side so the smallest value needs no special case.
    V v = value < 0 ? value : -value;
    do {
        digits[k++] = static_cast<char>('0' - (v % 10));
        v /= 10;
    } while (v != 0);
    if (value < 0) *out++ = '-';
    while (k > 0) *out++ = static_cast<T>(digits[--k]);
    *out = 0;
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Accumulates digits in base 16; `hex` admits A-F as well.
long ParseBase16(const char* s, const char** end, long def, bool hex) {
    if (!s) {
        if (end) *end = s;
        return def;
    }
    unsigned long value = 0;
    const char* p = s;
    for (;; ++p) {
        const int d = hex ? HexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
        if (d < 0) break;
        value = value * 16 + static_cast<unsigned long>(d);
    }
    if (end) *end = p;
    return p == s ? def : static_cast<long>(value);
}

// The empty rule of the conversions: a null or empty source empties an
// existing text and leaves a null text null. Otherwise `convert` fills a new
// buffer of per_char * n + 1 characters, which replaces the old text unless
// the conversion answers false or the allocation fails.
template <typename T, typename S, typename F>
void ConvertInto(T*& text, const S* s, int n, size_t per_char, F convert) {
    const size_t len = n < 0 ? Len(s) : static_cast<size_t>(n);
    if (!s || len == 0 || s[0] == 0) {
        if (text) text[0] = 0;
        return;
    }
    const size_t room = per_char * len;
    T* p = NewText<T>(room);
    if (!p) return;
    if (!convert(s, static_cast<int>(len), p, room)) {
        delete[] p;
        return;
    }
    delete[] text;
    text = p;
}

}  // namespace

// ---- __tnstrT -------------------------------------------------------------

template <typename T>
const T* __tnstrT<T>::EmptyText() {
    static const T empty[1] = {0};
    return empty;
}

template <typename T>
size_t __tnstrT<T>::StrLen(const T* s) {
    return Len(s);
}

template <typename T>
__tnstrT<T>::__tnstrT(const T* s) {
    const size_t n = Len(s);
    if (n) text = DupN(s, n);
}

template <typename T>
__tnstrT<T>::__tnstrT(const __tnstrT& other) : __tnstrT(other.text) {}

template <typename T>
__tnstrT<T>::~__tnstrT() {
    delete[] text;
}

template <typename T>
__tnstrT<T>& __tnstrT<T>::operator=(const __tnstrT& other) {
    if (this != &other) *this = other.text;
    return *this;
}

template <typename T>
__tnstrT<T>& __tnstrT<T>::operator=(__tnstrT&& other) noexcept {
    if (this != &other) {
        delete[] text;
        text = other.text;
        other.text = nullptr;
    }
    return *this;
}

template <typename T>
__tnstrT<T>& __tnstrT<T>::operator=(const T* s) {
    if (s == text) return *this;
    const size_t n = Len(s);
    T* p = n ? DupN(s, n) : nullptr;
    if (n && !p) return *this;
    delete[] text;
    text = p;
    return *this;
}

template <typename T>
void __tnstrT<T>::tnstrAssign(const T* s, size_t n) {
    AssignCounted(s, LenMax(s, n));
}

template <typename T>
void __tnstrT<T>::AssignCounted(const T* s, size_t k) {
    // The room is what the allocation of the text holds (a new[] of a
    // character type is a plain malloc'd block): a text reused record by
    // record, and cut to nothing in between, keeps it.
    if (text && k < malloc_usable_size(text) / sizeof(T)) {
        // The text held has room: no allocation (s may lie inside it).
        if (k) std::memmove(text, s, k * sizeof(T));
        text[k] = 0;
        return;
    }
    T* p = DupN(s, k);
    if (!p) return;
    delete[] text;
    text = p;
}

template <typename T>
void __tnstrT<T>::tnstrAppend(const T* s, size_t n) {
    const size_t old = Len(text);
    const size_t k = LenMax(s, n);
    T* p = NewText<T>(old + k);
    if (!p) return;
    if (old) std::memcpy(p, text, old * sizeof(T));
    if (k) std::memcpy(p + old, s, k * sizeof(T));
    p[old + k] = 0;
    delete[] text;
    text = p;
}

template <typename T>
int __tnstrT<T>::tnstrFind(const T* s) const {
    if (IsEmpty() || !s) return -1;
    const size_t n = Len(text);
    const size_t m = Len(s);
    if (m > n) return -1;
    for (size_t i = 0; i + m <= n; ++i)
        if (std::memcmp(text + i, s, m * sizeof(T)) == 0) return static_cast<int>(i);
    return -1;
}

template <typename T>
bool __tnstrT<T>::tnstrTruncate(size_t i) {
    // Only the first i + 1 characters tell whether the text is longer.
    if (!text || i == SIZE_MAX || LenMax(text, i + 1) <= i) return false;
    text[i] = 0;
    return true;
}

template <typename T>
void __tnstrT<T>::Attach(T* s) {
    if (s == text) return;
    delete[] text;
    text = s;
}

template <typename T>
T* __tnstrT<T>::Detach() {
    T* p = text;
    text = nullptr;
    return p;
}

template <typename T>
void __tnstrT<T>::Clear() {
    delete[] text;
    text = nullptr;
}

template class __tnstrT<char16_t>;
template class __tnstrT<char>;

// ---- __tnstrW -------------------------------------------------------------

__tnstrW::__tnstrW(int value) {
    char16_t buf[16];
    IntToStrW(value, buf);
    text = DupN(buf, Len(buf));
}

__tnstrW::__tnstrW(long long value) {
    char16_t buf[24];
    Int64ToStrW(value, buf);
    text = DupN(buf, Len(buf));
}

__tnstrW::__tnstrW(const char* s, bool utf8) {
    if (utf8)
        SetUtf8(s);
    else
        SetAnsi(s);
}

__tnstrW::__tnstrW(std::u16string_view s) {
    const size_t n = LenMax(s.data(), s.size());
    if (n) text = DupN(s.data(), n);
}

void __tnstrW::SetUtf8(const char* s, int n) {
    // A byte gives at most one unit; twice the room as the callers expect.
    ConvertInto(text, s, n, 2, [](const char* src, int len, char16_t* dst, size_t room) {
        Utf8ToUtf16(src, len, dst, static_cast<int>(room + 1));
        return true;
    });
}

void __tnstrW::SetAnsi(const char* s, int n) {
    ConvertInto(text, s, n, 2, [](const char* src, int len, char16_t* dst, size_t room) {
        const int units = MultiByteToWide(kCpAnsi, src, len, dst, static_cast<int>(room));
        dst[units > 0 ? units : 0] = 0;
        return true;
    });
}

void __tnstrW::Concat4(const char16_t* a, const char16_t* b, const char16_t* c, const char16_t* d) {
    const char16_t* parts[4] = {a, b, c, d};
    size_t lens[4];
    size_t total = 0;
    for (int i = 0; i < 4; ++i) total += lens[i] = Len(parts[i]);
    char16_t* p = NewText<char16_t>(total);
    if (!p) return;
    char16_t* q = p;
    for (int i = 0; i < 4; ++i) {
        if (lens[i]) std::memcpy(q, parts[i], lens[i] * sizeof(char16_t));
        q += lens[i];
    }
    *q = 0;
    delete[] text;
    text = p;
}

std::string __tnstrW::ToUtf8() const { return U16ToUtf8(view()); }

void __tnstrW::AssignWideString(std::u16string_view s) {
    // Into the room the text has (a reader fills the same strings line by
    // line); an empty text is the null one, as a new string is.
    const size_t n = LenMax(s.data(), s.size());
    if (n == 0) {
        Clear();
        return;
    }
    AssignCounted(s.data(), n);
}

std::string __tnstrW::ToAnsiString() const {
    if (IsEmpty()) return std::string();
    __tnstrA a;
    a.SetAnsi(text);
    return std::string(a.c_str());
}

// ---- __tnstrA -------------------------------------------------------------

__tnstrA::__tnstrA(const char16_t* s, bool utf8) {
    if (utf8)
        SetUtf8(s);
    else
        SetAnsi(s);
}

void __tnstrA::SetUtf8(const char16_t* s, int n) {
    ConvertInto(text, s, n, 4, [](const char16_t* src, int len, char* dst, size_t) {
        Utf16ToUtf8(src, len, dst, -1);
        return true;
    });
}

void __tnstrA::SetAnsi(const char16_t* s, int n) {
    // Converting nothing keeps the old text.
    ConvertInto(text, s, n, 2, [](const char16_t* src, int len, char* dst, size_t room) {
        const int bytes = WideToMultiByte(kCpAnsi, src, len, dst, static_cast<int>(room));
        if (bytes <= 0) return false;
        dst[bytes] = 0;
        return true;
    });
}

// ---- concatenation --------------------------------------------------------

__tnstrW operator+(const __tnstrW& a, const char16_t* b) {
    __tnstrW r;
    if (a.IsEmpty() && (!b || !b[0])) return r;
    r.Concat4(a.c_str(), b, nullptr, nullptr);
    return r;
}

__tnstrW operator+(const __tnstrW& a, int value) {
    char16_t buf[16];
    IntToStrW(value, buf);
    return a + buf;
}

__tnstrA operator+(const __tnstrA& a, const char* b) {
    __tnstrA r(a);
    if (b && b[0]) r.tnstrAppend(b);
    return r;
}

// ---- __tnstrbufT ----------------------------------------------------------

template <typename T>
size_t __tnstrbufT<T>::StrLen(const T* s) {
    return Len(s);
}

template <typename T>
__tnstrbufT<T>::__tnstrbufT(const __tnstrbufT& other) {
    if (other.length) Set(other.text, other.length);
}

template <typename T>
__tnstrbufT<T>& __tnstrbufT<T>::operator=(const __tnstrbufT& other) {
    if (this != &other) Set(other.text, other.length);
    return *this;
}

template <typename T>
__tnstrbufT<T>::~__tnstrbufT() {
    delete[] text;
}

template <typename T>
const T* __tnstrbufT<T>::c_str() const {
    static const T empty[1] = {0};
    return text ? text : empty;
}

template <typename T>
T* __tnstrbufT<T>::Append(const T* s, size_t n) {
    const size_t k = LenMax(s, n);
    if (length + k + 1 > capacity) {
        if (k > SIZE_MAX / sizeof(T) / 2 - length - 256) return nullptr;
        // Always at least length + k + 1.
        const size_t cap = (length + k + 256) / 256 * 256;
        T* p = new (std::nothrow) T[cap];
        if (!p) return nullptr;
        p[0] = 0;
        if (length) std::memcpy(p, text, (length + 1) * sizeof(T));
        delete[] text;
        text = p;
        capacity = cap;
    }
    if (k) std::memcpy(text + length, s, k * sizeof(T));
    length += k;
    text[length] = 0;
    return text;
}

template <typename T>
T* __tnstrbufT<T>::Set(const T* s, size_t n) {
    return SetCounted(s, LenMax(s, n));
}

template <typename T>
T* __tnstrbufT<T>::SetCounted(const T* s, size_t k) {
    if (k + 1 > capacity) {
        if (k > SIZE_MAX / sizeof(T) / 2 - 256) return nullptr;
        const size_t want = k + 1 > 256 ? k + 1 : 256;
        const size_t cap = (want + 255) / 256 * 256;
        T* p = new (std::nothrow) T[cap];
        if (!p) return nullptr;
        delete[] text;
        text = p;
        capacity = cap;
    }
    // s may point into our own text; memmove keeps that safe.
    if (k) std::memmove(text, s, k * sizeof(T));
    length = k;
    text[length] = 0;
    return text;
}

template <typename T>
void __tnstrbufT<T>::Clear() {
    length = 0;
    if (text) text[0] = 0;
}

template class __tnstrbufT<char16_t>;
template class __tnstrbufT<char>;

// ---- uustr, Utf8Buffer ----------------------------------------------------

uustr::uustr(const char* utf8) : text_(utf8), kind_(1) {}

uustr::uustr(const char16_t* text, int length) { Init(text, length); }

uustr::~uustr() { delete[] cache_; }

void uustr::Init(const char16_t* text, int length) {
    delete[] cache_;
    cache_ = nullptr;
    text_ = text;
    length_ = length < 0 ? static_cast<int>(Len(text)) : length;
    kind_ = 2;
}

const char* uustr::Get() {
    if (kind_ == 1) return text_ ? static_cast<const char*>(text_) : "";
    if (kind_ != 2 || !text_) return "";
    if (!cache_) {
        cache_ = new (std::nothrow) char[static_cast<size_t>(length_) * 4 + 1];
        if (!cache_) return "";
        Utf16ToUtf8(static_cast<const char16_t*>(text_), length_, cache_, -1);
    }
    return cache_;
}

Utf8Buffer::~Utf8Buffer() { delete[] cache_; }

const char* Utf8Buffer::Get() {
    if (!text_) return "";
    if (!cache_) {
        const size_t n = Len(text_);
        // A unit gives at most three bytes.
        cache_ = new (std::nothrow) char[n * 3 + 1];
        if (!cache_) return "";
        Utf16ToUtf8(text_, static_cast<int>(n), cache_, -1);
    }
    return cache_;
}

// ---- VarBuffer ------------------------------------------------------------

VarBuffer::VarBuffer(int block_size) : block_size_(block_size > 0 ? block_size : 1) {
    items_ = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(block_size_)));
    if (items_) block_count_ = 1;
}

VarBuffer::~VarBuffer() { std::free(items_); }

int VarBuffer::Add(uint16_t value) {
    if (count_ >= block_size_ * block_count_) {
        const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(block_size_) * (static_cast<size_t>(block_count_) + 1);
        void* p = std::realloc(items_, bytes);
        if (!p) return -1;
        items_ = static_cast<uint16_t*>(p);
        ++block_count_;
    }
    items_[count_++] = value;
    return 0;
}

// ---- free helpers ---------------------------------------------------------

size_t tnstrLengthA(const char* s) { return Len(s); }
size_t SafeStrLen(const char16_t* s) { return Len(s); }
size_t SafeStrLen(const char* s) { return Len(s); }

char16_t* StrDupW(const char16_t* s) { return s ? DupN(s, Len(s)) : nullptr; }

char16_t* StrNDupW(const char16_t* s, size_t n) {
    if (!s) return nullptr;
    char16_t* p = NewText<char16_t>(n);
    if (!p) return nullptr;
    const size_t k = LenMax(s, n);
    if (k) std::memcpy(p, s, k * sizeof(char16_t));
    for (size_t i = k; i <= n; ++i) p[i] = 0;
    return p;
}

char* StrDupA(const char* s) { return s ? DupN(s, Len(s)) : nullptr; }

char16_t* AnsiToWideDup(const char* s) {
    if (!s) return nullptr;
    const size_t n = Len(s);
    char16_t* p = NewText<char16_t>(n);
    if (!p) return nullptr;
    // A byte gives at most one unit.
    const int units = n ? MultiByteToWide(kCpAnsi, s, static_cast<int>(n), p, static_cast<int>(n + 1)) : 0;
    p[units > 0 ? units : 0] = 0;
    return p;
}

char16_t CharUpperW(char16_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 u = u_toupper(c);
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t CharLowerW(char16_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 u = u_tolower(c);
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

int CompareNoCaseNW(const char16_t* a, const char16_t* b, size_t n) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (size_t i = 0; i < n; ++i) {
        const int ua = CharUpperW(a[i]);
        const int ub = CharUpperW(b[i]);
        if (ua != ub) return ua - ub;
        if (ua == 0) return 0;
    }
    return 0;
}

int CompareNoCaseW(const char16_t* a, const char16_t* b) { return CompareNoCaseNW(a, b, SIZE_MAX); }

const char16_t* SkipSpacesW(const char16_t* s) {
    if (!s) return s;
    while (*s && *s <= 0x20) ++s;
    return s;
}

const char* SkipSpacesA(const char* s) {
    if (!s) return s;
    while (*s && static_cast<unsigned char>(*s) <= 0x20) ++s;
    return s;
}

char16_t* IntToStrW(int value, char16_t* buffer) { return WriteDecimal(value, buffer); }
char16_t* Int64ToStrW(long long value, char16_t* buffer) { return WriteDecimal(value, buffer); }

long ParseHexA(const char* s, const char** end, long def) { return ParseBase16(s, end, def, true); }
long ParseDigitsA(const char* s, const char** end, long def) { return ParseBase16(s, end, def, false); }

long ParseIntA(const char* s, const char** end, long def) {
    if (s && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseHexA(s + 2, end, def);
    return ParseDigitsA(s, end, def);
}

bool TruncateAtW(char16_t* s, size_t i) {
    if (!s || i >= Len(s)) return false;
    s[i] = 0;
    return true;
}

std::u16string Utf8ToU16(std::string_view utf8) {
    std::u16string out(utf8.size() + 1, u'\0');
    const int n = Utf8ToUtf16(utf8.data(), static_cast<int>(utf8.size()), out.data(), -1);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string U16ToUtf8(std::u16string_view text) {
    std::string out(text.size() * 3 + 1, '\0');
    const int n = Utf16ToUtf8(text.data(), static_cast<int>(text.size()), out.data(), -1);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}
