#include "foundation/text_utils.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstring>
#include <string>


namespace {

constexpr char16_t kOpenBrackets[] = {0x0028, 0x005B, 0x007B, 0xFFA2, 0x003C, 0x007B, 0xFF08, 0x3014,
                                      0xFF3B, 0xFF5B, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0xFF1C};
constexpr char16_t kCloseBrackets[] = {0x0029, 0x005D, 0x007D, 0xFFA3, 0x003E, 0x007D, 0xFF09, 0x3015,
                                       0xFF3D, 0xFF5D, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0xFF1E};
constexpr size_t kWideBracketsFrom = 6;  // U+FF08 and after

bool InTable(const char16_t* table, size_t n, char16_t c) {
    for (size_t i = 0; i < n; ++i)
        if (table[i] == c) return true;
    return false;
}

bool IsReservedAscii(unsigned c) {
    return c && std::strchr(" \"#$%&+,/:;<=>?@[\\]^`{|}", static_cast<int>(c)) != nullptr;
}

struct Umlaut {
    const char16_t* spelling;
    char16_t letter;
};
constexpr Umlaut kUmlauts[] = {{u"ae", 0x00E4}, {u"AE", 0x00C4}, {u"Ae", 0x00C4}, {u"oe", 0x00F6},
                               {u"OE", 0x00D6}, {u"Oe", 0x00D6}, {u"ue", 0x00FC}, {u"UE", 0x00DC},
                               {u"Ue", 0x00DC}, {u"ss", 0x00DF}, {u"SS", 0x1E9E}, {u"Ss", 0x1E9E}};

bool IsKatakanaLetter(char16_t c) { return c >= 0x30A1 && c <= 0x30F6; }

int ScriptClass(UChar32 c) {
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FC) return 3;
    if (c >= 0x3040 && c <= 0x309F) return 2;
    if (c < 0x0300 || (c >= 0x1E00 && c <= 0x1FFF)) return 0;
    return 1;
}

bool IsWordChar(UChar32 c) {
    return u_isalnum(c) || c == u'-' || c == 0x30FC || c == u'\'' || c == u'_' || c == 0x2019;
}

__tnstrW Grouped(uint64_t magnitude, bool negative, bool grouping) {
    char16_t digits[40];
    int n = 0;
    int group = 0;
    do {
        if (grouping && group == 3) {
            digits[n++] = u',';
            group = 0;
        }
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
        ++group;
    } while (magnitude);
    if (negative) digits[n++] = u'-';
    std::u16string out(digits, digits + n);
    return __tnstrW(std::u16string(out.rbegin(), out.rend()));
}

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char16_t kHexLower[] = u"0123456789abcdef";

void AppendPercent(std::u16string& out, unsigned byte) {
    out += u'%';
    out += static_cast<char16_t>(kHexUpper[(byte >> 4) & 15]);
    out += static_cast<char16_t>(kHexUpper[byte & 15]);
}

}  // namespace

bool IsSeparatorChar(char16_t c) {
    switch (c) {
        case 0: case u',': case 0x3000: case 0x3001: case 0x3002:
        case 0xFF0C: case 0xFF0E: case 0xFF61: case 0xFF64:
            return true;
        default:
            return false;
    }
}

bool IsDelimiterChar(char16_t c) {
    return IsSeparatorChar(c) || c == u'\t' || c == u'\n' || c == u'\r' || c == u';' || c == 0xFF1B;
}

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool IsOpenBracket(char16_t c) { return InTable(kOpenBrackets, std::size(kOpenBrackets), c); }

bool IsWideOpenBracket(char16_t c) {
    return InTable(kOpenBrackets + kWideBracketsFrom, std::size(kOpenBrackets) - kWideBracketsFrom, c);
}

bool IsCloseBracket(char16_t c) { return InTable(kCloseBrackets, std::size(kCloseBrackets), c); }

bool IsRegexMeta(char16_t c) { return c && c < 0x80 && std::strchr("\\[]-+*?.^$()|", static_cast<int>(c)); }

bool HasSchemePrefix(const char16_t* text) {
    if (!text) return false;
    const char16_t* p = text;
    while ((*p >= u'a' && *p <= u'z') || (*p >= u'A' && *p <= u'Z') || *p == u'-') ++p;
    return p != text && *p == u':';
}

const char16_t* FindSpace(const char16_t* text) {
    while (*text > 0x20) ++text;
    return text;
}

const char16_t* FindBlank(const char16_t* text) {
    while (*text > 0x20 && *text != 0x3000) ++text;
    return text;
}

char16_t LastChar(const char16_t* text) {
    size_t n = text ? SafeStrLen(text) : 0;
    return n ? text[n - 1] : 0;
}

bool TextEquals(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

const char16_t* FindWordEnd(const char16_t* text) {
    int32_t i = 0;
    int first_class = -1;
    for (;;) {
        int32_t at = i;
        UChar32 c;
        // The text is NUL-terminated; U16_NEXT reads at most the pair.
        U16_NEXT(text, i, INT32_MAX, c);
        if (c == 0 || !IsWordChar(c)) return text + at;
        int cls = ScriptClass(c);
        if (first_class < 0) first_class = cls;
        else if (cls != first_class) return text + at;
    }
}

void RemoveMarkedParts(char16_t* text, const char16_t* marker, const char16_t* second_marker, bool katakana) {
    if (!text || !marker || !marker[0]) return;
    std::u16string work(text);
    std::u16string_view first(marker);
    std::u16string_view second(second_marker ? second_marker : u"");
    size_t from = 0;
    for (;;) {
        size_t at = work.find(first, from);
        size_t len = first.size();
        if (at == std::u16string::npos) {
            if (second.empty()) break;
            at = work.find(second, from);
            len = second.size();
            if (at == std::u16string::npos) break;
        }
        size_t end = at + len;
        while (end < work.size()) {
            char16_t c = work[end];
            if (IsSeparatorChar(c)) {
                if (katakana && end + 1 < work.size() && IsKatakanaLetter(work[end + 1])) {
                    end += 2;
                    continue;
                }
                ++end;
                break;
            }
            if (IsWideOpenBracket(c) && c != 0x300A) break;
            ++end;
        }
        work.erase(at, end - at);
        from = at;
    }
    std::memcpy(text, work.c_str(), (work.size() + 1) * sizeof(char16_t));
}

void JoinLines(__tnstrW& text) {
    std::u16string out;
    std::u16string_view rest = text.view();
    while (!rest.empty()) {
        size_t cut = rest.find_first_of(u"\r\n");
        std::u16string_view line = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        if (line.empty()) continue;
        if (!out.empty()) out += u' ';
        out += line;
    }
    text = __tnstrW(std::u16string_view(out));
}

bool EscapeRegex(const char16_t* text, __tnstrW& out) {
    std::u16string result;
    bool escaped = false;
    for (const char16_t* p = text ? text : u""; *p; ++p) {
        if (IsRegexMeta(*p)) {
            result += u'\\';
            escaped = true;
        }
        result += *p;
    }
    out = __tnstrW(std::u16string_view(result));
    return escaped;
}

void CapitalizeOrUpper(char16_t* text) {
    if (!text || !text[0]) return;
    char16_t upper = CharUpperW(text[0]);
    if (upper != text[0]) {
        text[0] = upper;
        return;
    }
    for (char16_t* p = text; *p; ++p) *p = CharUpperW(*p);
}

void ToggleUmlaut(__tnstrW& out, const char16_t* text, int& position, int end) {
    out.Clear();
    if (!text || position != end || position <= 0) return;
    if (position >= 2) {
        for (const auto& u : kUmlauts) {
            if (text[position - 2] == u.spelling[0] && text[position - 1] == u.spelling[1]) {
                position -= 2;
                const char16_t letter[2] = {u.letter, 0};
                out = __tnstrW(letter);
                return;
            }
        }
    }
    for (const auto& u : kUmlauts) {
        if (text[position - 1] == u.letter) {
            position -= 1;
            out = __tnstrW(u.spelling);
            return;
        }
    }
}

__tnstrW FormatNumber(int value) {
    int64_t v = value;
    return Grouped(static_cast<uint64_t>(v < 0 ? -v : v), v < 0, true);
}

__tnstrW FormatNumber64(uint64_t value) { return Grouped(value, false, true); }

__tnstrW FormatNumber64Ex(uint64_t value, bool grouping) { return Grouped(value, false, grouping); }

uint64_t ParseHexW(const char16_t* text, const char16_t** end) {
    uint64_t value = 0;
    const char16_t* p = text;
    for (; p && *p; ++p) {
        char16_t c = *p;
        unsigned digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    if (end) *end = p;
    return value;
}

int64_t ParseDecimalN(const char16_t* text, int n) {
    int64_t value = 0;
    for (int i = 0; text && i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
    return value;
}

int64_t ParseFixedPoint(const char16_t* text, int n) {
    if (!text) return 0;
    int64_t value = 0;
    int decimals = -1;  // digits kept after the point; -1 before it
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (*p < u'0' || *p > u'9') break;
        if (decimals >= n) continue;
        value = value * 10 + (*p - u'0');
        if (decimals >= 0) ++decimals;
    }
    for (int i = decimals < 0 ? 0 : decimals; i < n; ++i) value *= 10;
    return value;
}

void BytesToHexBuf(char16_t* buffer, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        buffer[2 * i] = kHexLower[bytes[i] >> 4];
        buffer[2 * i + 1] = kHexLower[bytes[i] & 15];
    }
    buffer[2 * n] = 0;
}

__tnstrW BytesToHex(const uint8_t* bytes, size_t n) {
    std::u16string out(2 * n + 1, u'\0');
    BytesToHexBuf(out.data(), bytes, n);
    out.resize(2 * n);
    return __tnstrW(std::u16string_view(out));
}

void BytesToHexStr(__tnstrW& out, const uint8_t* bytes, size_t n) { out = BytesToHex(bytes, n); }

void PercentEncodeW(const char16_t* text, __tnstrW& out) {
    std::u16string result;
    for (int32_t i = 0; text && text[i];) {
        int32_t at = i;
        UChar32 c;
        U16_NEXT(text, i, INT32_MAX, c);
        if (c >= 0x20 && c <= 0x7F && !IsReservedAscii(static_cast<unsigned>(c))) {
            result += static_cast<char16_t>(c);
        } else if (c <= 0xFF) {
            AppendPercent(result, static_cast<unsigned>(c));
        } else {
            for (char byte : U16ToUtf8(std::u16string_view(text + at, i - at)))
                AppendPercent(result, static_cast<uint8_t>(byte));
        }
    }
    out = __tnstrW(std::u16string_view(result));
}

void PercentEncodeA(const char* text, __tnstrA& out) {
    std::string result;
    for (const char* p = text ? text : ""; *p; ++p) {
        unsigned byte = static_cast<uint8_t>(*p);
        if (byte < 0x20 || byte >= 0x80 || IsReservedAscii(byte)) {
            result += '%';
            result += kHexUpper[byte >> 4];
            result += kHexUpper[byte & 15];
        } else {
            result += static_cast<char>(byte);
        }
    }
    out = __tnstrA(result.c_str());
}
