// The system's own string classes and the helpers every module uses on raw
// NUL-terminated texts.
//
// __tnstrW / __tnstrA: an owning UTF-16 / 8-bit string, one heap pointer; a
// null pointer is the empty string and every reader treats it so. Copies are
// deep. __tnstrbufW / __tnstrbufA: growable buffers whose capacity moves in
// steps of 256 characters. UTF-16 is char16_t throughout.
//
// Threads: no shared state; an object is used by one thread at a time.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

template <typename T>
class __tnstrT {
public:
    __tnstrT() = default;
    __tnstrT(const T* s);  // NOLINT: implicit by design, like the texts it wraps
    __tnstrT(const __tnstrT& other);
    __tnstrT(__tnstrT&& other) noexcept : text(other.text) { other.text = nullptr; }
    virtual ~__tnstrT();
    __tnstrT& operator=(const __tnstrT& other);
    __tnstrT& operator=(__tnstrT&& other) noexcept;
    __tnstrT& operator=(const T* s);

    static size_t StrLen(const T* s);

    // Never null: the empty text for a null string.
    const T* c_str() const { return text ? text : EmptyText(); }
    operator const T*() const { return c_str(); }  // NOLINT
    // The raw pointer, null when nothing is allocated.
    T* data() const { return text; }
    bool IsEmpty() const { return !text || !text[0]; }
    size_t Length() const { return StrLen(text); }

    // Copies at most n characters of s (stopping at a NUL); null s or n = 0
    // gives an allocated empty text. On allocation failure the old text stays.
    void tnstrAssign(const T* s, size_t n);
    void tnstrAssign(const T* s) { AssignCounted(s, StrLen(s)); }
    // Copies the text of `other` into the room this text has; an empty one
    // gives the null text, as a copy does.
    void AssignText(const __tnstrT& other) {
        if (other.IsEmpty()) {
            Clear();
        } else if (&other != this) {
            AssignCounted(other.text, StrLen(other.text));
        }
    }
    void tnstrAppend(const T* s, size_t n);
    void tnstrAppend(const T* s) { tnstrAppend(s, StrLen(s)); }
    // Index of the first occurrence of s; -1 when absent, when s is null or
    // when this string is empty.
    int tnstrFind(const T* s) const;
    // Cuts at i when i is below the length; answers whether it did.
    bool tnstrTruncate(size_t i);
    // Takes ownership of a new[] text / gives it up.
    void Attach(T* s);
    T* Detach();
    void Clear();

protected:
    static const T* EmptyText();
    // tnstrAssign of exactly the n characters at s (none of them a NUL).
    void AssignCounted(const T* s, size_t n);
    T* text = nullptr;
};

extern template class __tnstrT<char16_t>;
extern template class __tnstrT<char>;

class __tnstrA;

class __tnstrW : public __tnstrT<char16_t> {
public:
    using __tnstrT<char16_t>::__tnstrT;
    using __tnstrT<char16_t>::operator=;
    __tnstrW() = default;
    __tnstrW(const __tnstrW&) = default;
    __tnstrW(__tnstrW&&) noexcept = default;
    __tnstrW& operator=(const __tnstrW&) = default;
    __tnstrW& operator=(__tnstrW&&) noexcept = default;
    ~__tnstrW() override = default;

    explicit __tnstrW(int value);
    explicit __tnstrW(long long value);
    // From 8-bit text: utf8 true reads UTF-8, false the ANSI code page.
    __tnstrW(const char* s, bool utf8);
    __tnstrW(std::u16string_view s);

    // n < 0: the whole NUL-terminated text.
    void SetUtf8(const char* s, int n = -1);
    void SetAnsi(const char* s, int n = -1);
    void Concat4(const char16_t* a, const char16_t* b, const char16_t* c, const char16_t* d);

    std::u16string_view view() const { return text ? std::u16string_view(text) : std::u16string_view(); }
    std::string ToUtf8() const;
    // Copies to and from the standard string types (an empty string gives
    // an empty copy); ToAnsiString converts with the ANSI code page.
    std::u16string ToWideString() const { return std::u16string(view()); }
    void AssignWideString(std::u16string_view s);
    std::string ToAnsiString() const;
};

class __tnstrA : public __tnstrT<char> {
public:
    using __tnstrT<char>::__tnstrT;
    using __tnstrT<char>::operator=;
    __tnstrA() = default;
    __tnstrA(const __tnstrA&) = default;
    __tnstrA(__tnstrA&&) noexcept = default;
    __tnstrA& operator=(const __tnstrA&) = default;
    __tnstrA& operator=(__tnstrA&&) noexcept = default;
    ~__tnstrA() override = default;

    // From UTF-16: utf8 true writes UTF-8, false the ANSI code page.
    __tnstrA(const char16_t* s, bool utf8);

    void SetUtf8(const char16_t* s, int n = -1);
    void SetAnsi(const char16_t* s, int n = -1);
    void tnstrAssignA(const char* s, size_t n) { tnstrAssign(s, n); }
    void cat(const char* s, size_t n) { tnstrAppend(s, n); }
    void cat(const char* s) { tnstrAppend(s); }
};

using tnstrW = __tnstrW;
using tnstrA = __tnstrA;

__tnstrW operator+(const __tnstrW& a, const char16_t* b);
__tnstrW operator+(const __tnstrW& a, int value);
__tnstrA operator+(const __tnstrA& a, const char* b);

// Growable buffers {text, capacity, length}; capacity counts the NUL.
template <typename T>
class __tnstrbufT {
public:
    __tnstrbufT() = default;
    __tnstrbufT(const __tnstrbufT& other);
    __tnstrbufT& operator=(const __tnstrbufT& other);
    virtual ~__tnstrbufT();

    static size_t StrLen(const T* s);
    const T* c_str() const;
    size_t Length() const { return length; }
    size_t Capacity() const { return capacity; }
    bool IsEmpty() const { return length == 0; }

    // Appends at most n characters (stopping at a NUL). Answers the text, or
    // null (and changes nothing) when the allocation fails.
    T* Append(const T* s, size_t n);
    T* Append(const T* s) { return Append(s, StrLen(s)); }
    T* Set(const T* s, size_t n);
    T* Set(const T* s) { return SetCounted(s, StrLen(s)); }
    void Clear();
    // Trades texts with `other`, copying nothing.
    void Swap(__tnstrbufT& other) noexcept {
        std::swap(text, other.text);
        std::swap(capacity, other.capacity);
        std::swap(length, other.length);
    }

protected:
    // Set of exactly the n characters at s (none of them a NUL).
    T* SetCounted(const T* s, size_t n);
    T* text = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};

extern template class __tnstrbufT<char16_t>;
extern template class __tnstrbufT<char>;

class __tnstrbufW : public __tnstrbufT<char16_t> {
public:
    std::u16string ToWideString() const { return std::u16string(c_str(), length); }
};
class __tnstrbufA : public __tnstrbufT<char> {
public:
    char* cat(const char* s, size_t n) { return Append(s, n); }
};
using tnstrbufW = __tnstrbufW;
using tnstrbufA = __tnstrbufA;

// Holds a UTF-8 form of a UTF-16 text made on first request (kind 2), or a
// text that already is UTF-8 (kind 1). Does not own the source.
class uustr {
public:
    uustr() = default;
    explicit uustr(const char* utf8);
    uustr(const char16_t* text, int length = -1);
    ~uustr();
    uustr(const uustr&) = delete;
    uustr& operator=(const uustr&) = delete;
    void Init(const char16_t* text, int length);
    const char* Get();

private:
    const void* text_ = nullptr;
    char* cache_ = nullptr;
    int length_ = 0;
    int kind_ = 0;
};

class Utf8Buffer {
public:
    explicit Utf8Buffer(const char16_t* text) : text_(text) {}
    ~Utf8Buffer();
    Utf8Buffer(const Utf8Buffer&) = delete;
    Utf8Buffer& operator=(const Utf8Buffer&) = delete;
    const char* Get();

private:
    const char16_t* text_;
    char* cache_ = nullptr;
};

// A growable array of 16-bit values, grown a block at a time.
class VarBuffer {
public:
    explicit VarBuffer(int block_size = 256);
    ~VarBuffer();
    VarBuffer(const VarBuffer&) = delete;
    VarBuffer& operator=(const VarBuffer&) = delete;
    int Add(uint16_t value);  // 0, or -1 when growing failed
    int Count() const { return count_; }
    const uint16_t* Items() const { return items_; }
    uint16_t operator[](int i) const { return items_[i]; }

private:
    uint16_t* items_ = nullptr;
    int block_size_;
    int block_count_ = 0;
    int count_ = 0;
};

// Free helpers on raw NUL-terminated texts. Null texts read as empty.
size_t tnstrLengthA(const char* s);
size_t SafeStrLen(const char16_t* s);
size_t SafeStrLen(const char* s);
char16_t* StrDupW(const char16_t* s);
char16_t* StrNDupW(const char16_t* s, size_t n);
char* StrDupA(const char* s);
char16_t* AnsiToWideDup(const char* s);
int CompareNoCaseW(const char16_t* a, const char16_t* b);
int CompareNoCaseNW(const char16_t* a, const char16_t* b, size_t n);
// Upper case of one unit as the system's CharUpperW gives it.
char16_t CharUpperW(char16_t c);
char16_t CharLowerW(char16_t c);
const char16_t* SkipSpacesW(const char16_t* s);
const char* SkipSpacesA(const char* s);
char16_t* IntToStrW(int value, char16_t* buffer);
char16_t* Int64ToStrW(long long value, char16_t* buffer);
long ParseIntA(const char* s, const char** end, long def);
long ParseHexA(const char* s, const char** end, long def);
// Reads the digits 0-9 in base 16 ("10" is 16): the character tables rely on it.
long ParseDigitsA(const char* s, const char** end, long def);
bool TruncateAtW(char16_t* s, size_t i);

// printf-style formatting with the Windows width rules: in a UTF-16 format
// %s and %c take UTF-16, %hs/%hc 8-bit, %ws/%wc/%ls UTF-16, %S/%C the other
// width; in an 8-bit format %s is 8-bit and %S UTF-16. Supports flags
// (- + space # 0), width, precision (also '*'), %d %i %u %x %X %o %c %p %%
// %e %E %f %F %g %G %a %A, the sizes hh h l ll I64 I32 I z t j. As on Windows
// `l` is 32 bits: pass 64-bit values with ll or I64. %p prints 16 upper-case
// hex digits. 8-bit text in a UTF-16 result is read as UTF-8 when it is valid
// UTF-8, else through the ANSI code page; UTF-16 text in an 8-bit result is
// written as UTF-8. A null text prints "(null)". %n and malformed
// conversions are never performed: they are copied to the result as they
// stand and consume no argument. The formatter itself never fails.
__tnstrW FormatStr(const char16_t* format, ...);
__tnstrA FormatStrA(const char* format, ...);
__tnstrW VFormatStr(const char16_t* format, va_list args);
__tnstrA VFormatStrA(const char* format, va_list args);

// Kinds of argument a format expects, for checking a format read from a
// data file before it is used (ValidateFormat).
enum class FormatArg : char { Int = 'i', Int64 = 'I', Double = 'f', WideText = 'w', NarrowText = 'a', Pointer = 'p' };
// True when `format` consumes exactly the kinds in `expected` (a string of
// FormatArg characters), in order. A format that fails this check must not be
// used with those arguments; FormatChecked then answers the format itself.
bool ValidateFormat(const char16_t* format, std::string_view expected);
bool ValidateFormatA(const char* format, std::string_view expected);
// Formats with the arguments when the format passes ValidateFormat against
// `expected`, else answers the format text itself.
__tnstrW FormatChecked(const char16_t* format, std::string_view expected, ...);
__tnstrA FormatCheckedA(const char* format, std::string_view expected, ...);

// std::u16string helpers for tests and glue code.
std::u16string Utf8ToU16(std::string_view utf8);
std::string U16ToUtf8(std::u16string_view text);
