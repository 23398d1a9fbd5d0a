// The one printf-style formatter of the program, for UTF-16 and 8-bit
// formats, with the Windows rules for text widths and sizes. One parser
// serves both the formatter and ValidateFormat, so a format that validates
// consumes exactly the arguments that were checked.
//
// Results up to 255 units are built on the stack; only the result string
// touches the heap then.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/codepage.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

namespace {

constexpr int kMaxWidth = 65535;  // larger widths or precisions are malformed

enum class Size { None, HH, H, L, LL, I64, I32, SizeT, W };

// What one conversion takes from the argument list.
enum class Kind { None, Int, Int64, Double, WideText, NarrowText, Pointer };

struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    bool width_star = false, prec_star = false;
    int width = -1;
    int precision = -1;
    Size size = Size::None;
    char conv = 0;
    bool valid = false;
    size_t length = 0;  // characters from the '%' on
    Kind kind = Kind::None;
};

template <typename T>
bool ReadNumber(const T* s, size_t* i, int* out) {
    long v = 0;
    while (s[*i] >= '0' && s[*i] <= '9') {
        v = v * 10 + (s[*i] - '0');
        if (v > kMaxWidth) return false;
        ++*i;
    }
    *out = static_cast<int>(v);
    return true;
}

// Parses the conversion at s[0] == '%'. kWide: the format is UTF-16, which
// decides what %s, %c, %S and %C take.
template <typename T>
Conversion ParseConversion(const T* s) {
    constexpr bool kWide = sizeof(T) == 2;
    Conversion sp;
    size_t i = 1;
    for (;; ++i) {
        const T c = s[i];
        if (c == '-') sp.left = true;
        else if (c == '+') sp.plus = true;
        else if (c == ' ') sp.space = true;
        else if (c == '#') sp.alt = true;
        else if (c == '0') sp.zero = true;
        else break;
    }
    if (s[i] == '*') {
        sp.width_star = true;
        ++i;
    } else if (s[i] >= '1' && s[i] <= '9') {
        if (!ReadNumber(s, &i, &sp.width)) {
            sp.length = i;
            return sp;
        }
    }
    if (s[i] == '.') {
        ++i;
        if (s[i] == '*') {
            sp.prec_star = true;
            ++i;
        } else if (!ReadNumber(s, &i, &sp.precision)) {
            sp.length = i;
            return sp;
        }
    }
    switch (s[i]) {
    case 'h':
        ++i;
        if (s[i] == 'h') {
            sp.size = Size::HH;
            ++i;
        } else {
            sp.size = Size::H;
        }
        break;
    case 'l':
        ++i;
        if (s[i] == 'l') {
            sp.size = Size::LL;
            ++i;
        } else {
            sp.size = Size::L;
        }
        break;
    case 'w': sp.size = Size::W; ++i; break;
    case 'z':
    case 't':
    case 'j': sp.size = s[i] == 'j' ? Size::I64 : Size::SizeT; ++i; break;
    case 'I':
        if (s[i + 1] == '6' && s[i + 2] == '4') {
            sp.size = Size::I64;
            i += 3;
        } else if (s[i + 1] == '3' && s[i + 2] == '2') {
            sp.size = Size::I32;
            i += 3;
        } else {
            sp.size = Size::SizeT;
            i += 1;
        }
        break;
    default: break;
    }
    const T conv = s[i];
    if (conv == 0) {
        sp.length = i;
        return sp;
    }
    sp.length = i + 1;
    if (conv > 0x7F) return sp;
    sp.conv = static_cast<char>(conv);
    const Size z = sp.size;
    const bool int_size = z == Size::None || z == Size::HH || z == Size::H || z == Size::L || z == Size::I32;
    const bool int64_size = z == Size::LL || z == Size::I64 || z == Size::SizeT;
    switch (sp.conv) {
    case '%':
        sp.valid = z == Size::None && !sp.width_star && !sp.prec_star;
        sp.kind = Kind::None;
        break;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        sp.valid = int_size || int64_size;
        sp.kind = int64_size ? Kind::Int64 : Kind::Int;
        break;
    case 'c':
    case 'C':
        sp.valid = z == Size::None || z == Size::H || z == Size::L || z == Size::W;
        sp.kind = Kind::Int;
        break;
    case 's':
    case 'S': {
        sp.valid = z == Size::None || z == Size::H || z == Size::L || z == Size::W;
        bool wide;
        if (z == Size::H) wide = false;
        else if (z == Size::L || z == Size::W) wide = true;
        else wide = (sp.conv == 's') == kWide;
        sp.kind = wide ? Kind::WideText : Kind::NarrowText;
        break;
    }
    case 'p':
        sp.valid = z == Size::None;
        sp.kind = Kind::Pointer;
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        sp.valid = z == Size::None || z == Size::L;  // %lf is a double as well
        sp.kind = Kind::Double;
        break;
    default:  // %n among them: never performed
        break;
    }
    return sp;
}

// Does a c / C conversion take a UTF-16 unit (rather than an 8-bit char)?
template <typename T>
bool WideChar(const Conversion& sp) {
    if (sp.size == Size::H) return false;
    if (sp.size == Size::L || sp.size == Size::W) return true;
    return (sp.conv == 'c') == (sizeof(T) == 2);
}

// Output with 256 units on the stack, then the heap.
template <typename T>
class Sink {
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    const T* data() const { return heap_.empty() ? inline_ : heap_.data(); }
    size_t size() const { return heap_.empty() ? len_ : heap_.size(); }
    void Put(T c) {
        if (heap_.empty() && len_ < kInline) {
            inline_[len_++] = c;
            return;
        }
        Spill();
        heap_.push_back(c);
    }
    void Put(const T* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void Fill(T c, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(c);
    }

private:
    static constexpr size_t kInline = 255;
    void Spill() {
        if (heap_.empty()) heap_.assign(inline_, inline_ + len_);
    }
    T inline_[kInline];
    size_t len_ = 0;
    std::basic_string<T> heap_;
};

// A text piece that is padded as one unit.
template <typename T>
void PutPadded(Sink<T>& out, const Conversion& sp, const T* s, size_t n) {
    const size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
    const size_t pad = width > n ? width - n : 0;
    if (!sp.left) out.Fill(sp.zero ? T('0') : T(' '), pad);
    out.Put(s, n);
    if (sp.left) out.Fill(T(' '), pad);
}

template <typename T>
void PutInteger(Sink<T>& out, const Conversion& sp, unsigned long long magnitude, bool negative, bool is_signed) {
    char digits[32];
    int nd = 0;
    int base = 10;
    if (sp.conv == 'x' || sp.conv == 'X') base = 16;
    else if (sp.conv == 'o') base = 8;
    const char* alphabet = sp.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (unsigned long long v = magnitude; v; v /= base) digits[nd++] = alphabet[v % base];
    if (nd == 0 && sp.precision != 0) digits[nd++] = '0';
    int zeros = sp.precision > nd ? sp.precision - nd : 0;
    if (base == 8 && sp.alt && zeros == 0 && (nd == 0 || digits[nd - 1] != '0')) zeros = 1;
    char prefix[2];
    int np = 0;
    if (is_signed) {
        if (negative) prefix[np++] = '-';
        else if (sp.plus) prefix[np++] = '+';
        else if (sp.space) prefix[np++] = ' ';
    }
    if (base == 16 && sp.alt && magnitude != 0) {
        prefix[np++] = '0';
        prefix[np++] = sp.conv;
    }
    const size_t body = static_cast<size_t>(np + zeros + nd);
    const size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
    size_t pad = width > body ? width - body : 0;
    if (!sp.left && !(sp.zero && sp.precision < 0)) {
        out.Fill(T(' '), pad);
        pad = 0;
    }
    for (int i = 0; i < np; ++i) out.Put(T(prefix[i]));
    if (!sp.left) {
        out.Fill(T('0'), pad);
        pad = 0;
    }
    out.Fill(T('0'), static_cast<size_t>(zeros));
    while (nd > 0) out.Put(T(digits[--nd]));
    out.Fill(T(' '), pad);
}

// Units of a converted text, cut at the precision.
template <typename T>
void PutText(Sink<T>& out, const Conversion& sp, const T* s, size_t n) {
    if (sp.precision >= 0 && n > static_cast<size_t>(sp.precision)) {
        n = static_cast<size_t>(sp.precision);
        // Keep a surrogate pair whole or not at all.
        if (sizeof(T) == 2 && n > 0 && (s[n - 1] & 0xFC00) == 0xD800) --n;
    }
    PutPadded(out, sp, s, n);
}

std::u16string NarrowToWide(const char* s, size_t n) {
    if (IsValidUtf8(s, static_cast<int>(n))) {
        std::u16string w(n + 1, u'\0');
        const int k = Utf8ToUtf16(s, static_cast<int>(n), w.data(), -1);
        w.resize(k > 0 ? static_cast<size_t>(k) : 0);
        return w;
    }
    std::u16string w(n + 1, u'\0');
    const int k = MultiByteToWide(kCpAnsi, s, static_cast<int>(n), w.data(), static_cast<int>(n + 1));
    w.resize(k > 0 ? static_cast<size_t>(k) : 0);
    return w;
}

std::string WideToNarrow(const char16_t* s, size_t n) {
    std::string a(n * 3 + 1, '\0');
    const int k = Utf16ToUtf8(s, static_cast<int>(n), a.data(), -1);
    a.resize(k > 0 ? static_cast<size_t>(k) : 0);
    return a;
}

template <typename T>
void PutNarrowText(Sink<T>& out, const Conversion& sp, const char* s) {
    const size_t n = std::strlen(s);
    if constexpr (sizeof(T) == 1) {
        PutText(out, sp, s, n);
    } else {
        const std::u16string w = NarrowToWide(s, n);
        PutText(out, sp, w.data(), w.size());
    }
}

template <typename T>
void PutWideText(Sink<T>& out, const Conversion& sp, const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    if constexpr (sizeof(T) == 2) {
        PutText(out, sp, s, n);
    } else {
        // Precision counts the source's units here, so cut before converting.
        if (sp.precision >= 0 && n > static_cast<size_t>(sp.precision)) {
            n = static_cast<size_t>(sp.precision);
            if (n > 0 && (s[n - 1] & 0xFC00) == 0xD800) --n;
        }
        const std::string a = WideToNarrow(s, n);
        Conversion whole = sp;
        whole.precision = -1;
        PutText(out, whole, a.data(), a.size());
    }
}

template <typename T>
void PutDouble(Sink<T>& out, const Conversion& sp, double value) {
    char fmt[16];
    size_t k = 0;
    fmt[k++] = '%';
    if (sp.left) fmt[k++] = '-';
    if (sp.plus) fmt[k++] = '+';
    if (sp.space) fmt[k++] = ' ';
    if (sp.alt) fmt[k++] = '#';
    if (sp.zero) fmt[k++] = '0';
    fmt[k++] = '*';
    fmt[k++] = '.';
    fmt[k++] = '*';
    fmt[k++] = sp.conv;
    fmt[k] = 0;
    const int width = sp.width > 0 ? sp.width : 0;
    const int precision = sp.precision;  // negative: the default
    char small[128];
    const int n = std::snprintf(small, sizeof small, fmt, width, precision, value);
    if (n < 0) return;
    std::string big;
    const char* text = small;
    if (static_cast<size_t>(n) >= sizeof small) {
        big.resize(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), fmt, width, precision, value);
        text = big.data();
    }
    for (int i = 0; i < n; ++i) out.Put(T(static_cast<unsigned char>(text[i])));
}

template <typename T>
void Format(Sink<T>& out, const T* f, va_list* ap) {
    while (*f) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        Conversion sp = ParseConversion(f);
        if (!sp.valid) {
            // Copied as it stands; no argument is taken.
            out.Put(f, sp.length ? sp.length : 1);
            f += sp.length ? sp.length : 1;
            continue;
        }
        f += sp.length;
        if (sp.conv == '%') {
            out.Put(T('%'));
            continue;
        }
        if (sp.width_star) {
            const int w = va_arg(*ap, int);
            if (w < 0) {
                sp.left = true;
                sp.width = w == INT32_MIN ? kMaxWidth : (-w > kMaxWidth ? kMaxWidth : -w);
            } else {
                sp.width = w > kMaxWidth ? kMaxWidth : w;
            }
        }
        if (sp.prec_star) {
            const int p = va_arg(*ap, int);
            sp.precision = p < 0 ? -1 : (p > kMaxWidth ? kMaxWidth : p);
        }
        if (sp.left) sp.zero = false;
        switch (sp.conv) {
        case 'd':
        case 'i': {
            long long v;
            if (sp.kind == Kind::Int64) {
                v = va_arg(*ap, long long);
            } else {
                const int x = va_arg(*ap, int);
                v = sp.size == Size::HH ? static_cast<signed char>(x) : sp.size == Size::H ? static_cast<short>(x) : x;
            }
            const unsigned long long mag = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            PutInteger(out, sp, mag, v < 0, true);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long v;
            if (sp.kind == Kind::Int64) {
                v = va_arg(*ap, unsigned long long);
            } else {
                const unsigned x = va_arg(*ap, unsigned);
                v = sp.size == Size::HH ? static_cast<unsigned char>(x) : sp.size == Size::H ? static_cast<unsigned short>(x) : x;
            }
            PutInteger(out, sp, v, false, false);
            break;
        }
        case 'c':
        case 'C': {
            const int x = va_arg(*ap, int);
            Conversion text = sp;
            text.precision = -1;
            if (WideChar<T>(sp)) {
                const char16_t u = static_cast<char16_t>(x);
                if constexpr (sizeof(T) == 2) {
                    PutPadded(out, text, &u, 1);
                } else {
                    const std::string a = WideToNarrow(&u, 1);
                    PutPadded(out, text, a.data(), a.size());
                }
            } else {
                const char b = static_cast<char>(x);
                if constexpr (sizeof(T) == 1) {
                    PutPadded(out, text, &b, 1);
                } else {
                    char16_t u = static_cast<unsigned char>(b);
                    if (u >= 0x80) {
                        char16_t w[2] = {0, 0};
                        if (MultiByteToWide(kCpAnsi, &b, 1, w, 2) == 1) u = w[0];
                    }
                    PutPadded(out, text, &u, 1);
                }
            }
            break;
        }
        case 's':
        case 'S': {
            const void* p = va_arg(*ap, const void*);
            if (!p) {
                static const T kNull[] = {'(', 'n', 'u', 'l', 'l', ')'};
                PutText(out, sp, kNull, 6);
            } else if (sp.kind == Kind::WideText) {
                PutWideText(out, sp, static_cast<const char16_t*>(p));
            } else {
                PutNarrowText(out, sp, static_cast<const char*>(p));
            }
            break;
        }
        case 'p': {
            const uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(*ap, void*));
            T digits[16];
            for (int i = 15; i >= 0; --i) digits[15 - i] = T("0123456789ABCDEF"[(v >> (4 * i)) & 15]);
            Conversion text = sp;
            text.zero = false;
            PutPadded(out, text, digits, 16);
            break;
        }
        default:  // floating point
            PutDouble(out, sp, va_arg(*ap, double));
            break;
        }
    }
}

template <typename T>
bool Validate(const T* f, std::string_view expected) {
    if (!f) return false;
    size_t next = 0;
    auto take = [&](Kind k) {
        if (next >= expected.size()) return false;
        char want;
        switch (k) {
        case Kind::Int: want = static_cast<char>(FormatArg::Int); break;
        case Kind::Int64: want = static_cast<char>(FormatArg::Int64); break;
        case Kind::Double: want = static_cast<char>(FormatArg::Double); break;
        case Kind::WideText: want = static_cast<char>(FormatArg::WideText); break;
        case Kind::NarrowText: want = static_cast<char>(FormatArg::NarrowText); break;
        case Kind::Pointer: want = static_cast<char>(FormatArg::Pointer); break;
        default: return false;
        }
        return expected[next++] == want;
    };
    while (*f) {
        if (*f != '%') {
            ++f;
            continue;
        }
        const Conversion sp = ParseConversion(f);
        if (!sp.valid) return false;
        f += sp.length;
        if (sp.conv == '%') continue;
        if (sp.width_star && !take(Kind::Int)) return false;
        if (sp.prec_star && !take(Kind::Int)) return false;
        if (!take(sp.kind)) return false;
    }
    return next == expected.size();
}

template <typename T, typename S>
S Finish(const Sink<T>& out) {
    S r;
    if (out.size()) r.tnstrAssign(out.data(), out.size());
    return r;
}

}  // namespace

__tnstrW VFormatStr(const char16_t* format, va_list args) {
    if (!format) return __tnstrW();
    Sink<char16_t> out;
    va_list ap;
    va_copy(ap, args);
    Format(out, format, &ap);
    va_end(ap);
    return Finish<char16_t, __tnstrW>(out);
}

__tnstrA VFormatStrA(const char* format, va_list args) {
    if (!format) return __tnstrA();
    Sink<char> out;
    va_list ap;
    va_copy(ap, args);
    Format(out, format, &ap);
    va_end(ap);
    return Finish<char, __tnstrA>(out);
}

__tnstrW FormatStr(const char16_t* format, ...) {
    va_list ap;
    va_start(ap, format);
    __tnstrW r = VFormatStr(format, ap);
    va_end(ap);
    return r;
}

__tnstrA FormatStrA(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    __tnstrA r = VFormatStrA(format, ap);
    va_end(ap);
    return r;
}

bool ValidateFormat(const char16_t* format, std::string_view expected) { return Validate(format, expected); }
bool ValidateFormatA(const char* format, std::string_view expected) { return Validate(format, expected); }

__tnstrW FormatChecked(const char16_t* format, std::string_view expected, ...) {
    if (!ValidateFormat(format, expected)) return __tnstrW(format);
    va_list ap;
    va_start(ap, expected);
    __tnstrW r = VFormatStr(format, ap);
    va_end(ap);
    return r;
}

__tnstrA FormatCheckedA(const char* format, std::string_view expected, ...) {
    if (!ValidateFormatA(format, expected)) return __tnstrA(format);
    va_list ap;
    va_start(ap, expected);
    __tnstrA r = VFormatStrA(format, ap);
    va_end(ap);
    return r;
}
