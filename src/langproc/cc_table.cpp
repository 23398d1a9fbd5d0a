/*
 * Reads a text file of code pairs into a map of 65536 entries. Load clears the table and passes
 * each raw line to ScanLine, which either hands a directive to ApplyDirective or stores one pair.
 * A code that the file does not mention keeps the value Clear gave it. Parsing works on pointer
 * and limit, so lines need no terminator and may hold any byte.
 */
#include "langproc/cc_table.h"

#include <cstring>

#include "foundation/text_ifile.h"

namespace {

constexpr size_t kCodes = 65536;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// A table number: "0x" + hex digits, else a run of 0-9 read in base 16.
// Nothing read: 0, and *end == p. Values saturate instead of overflowing.
uint32_t ParseTableNumber(const char* p, const char* limit, const char** end) {
    uint32_t value = 0;
    const char* q = p;
    // Past 0x0FFFFFFF another digit would overflow 32 bits, so the value sticks at 0xFFFFFFFF. As
    // a source code that is beyond the map, and ScanLine drops the line.
    auto add = [&value](int digit) { value = value > 0x0FFFFFFF ? 0xFFFFFFFF : value * 16 + digit; };
    // The prefix counts only with a hex digit behind it. Otherwise just the "0" is read, as a
    // plain number.
    if (limit - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(p[2])) {
        q = p + 2;
        while (q < limit && IsHexDigit(*q)) add(HexValue(*q++));
    } else {
        while (q < limit && *q >= '0' && *q <= '9') add(*q++ - '0');
    }
    *end = q;
    return value;
}

const char* SkipControlsAndSpaces(const char* p, const char* limit) {
    while (p < limit && static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
    return p;
}

const char* FindWord(const char* text, size_t n, const char* word) {
    size_t w = strlen(word);
    // Adding w to i, instead of subtracting it from n, keeps the unsigned arithmetic from wrapping
    // when the word is longer than the text.
    for (size_t i = 0; i + w <= n; ++i)
        if (memcmp(text + i, word, w) == 0) return text + i + w;
    return nullptr;
}

}  // namespace

TCCTable::TCCTable(const char16_t* path)
    : path_(path), map_(new uint16_t[kCodes]), lead_(new uint8_t[256]) {
    Clear(0);
}

TCCTable::~TCCTable() = default;

void TCCTable::Clear(uint16_t fill) {
    for (size_t i = 0; i < kCodes; ++i) map_[i] = identity_default_ ? static_cast<uint16_t>(i) : fill;
    memset(lead_.get(), 0, 256);
    undef_ansi_ = 0;
    undef_unicode_ = 0;
    line_count_ = 0;
    mapping_count_ = 0;
}

bool TCCTable::Load(bool probe) {
    TIFile file;
    if (file.Open(path_.c_str()) != 0) return false;
    Clear(0);
    line_count_ = 0;
    std::string line;
    while (file.ReadRawLine(line) >= 0) {
        ++line_count_;
        if (probe && line_count_ >= 100) break;
        if (!ScanLine(line.data(), line.size(), probe)) break;
    }
    return true;
}

bool TCCTable::ScanLine(const char* line, size_t n, bool probe) {
    const char* limit = line + n;
    const char* p = SkipControlsAndSpaces(line, limit);
    uint32_t numbers[2];
    int count = 0;
    while (p < limit && count < 2) {
        char c = *p;
        if (c == '#' || c == ';') {
            ApplyDirective(p + 1, static_cast<size_t>(limit - p - 1));
            return true;
        }
        if (IsHexDigit(c)) {
            const char* end;
            numbers[count++] = ParseTableNumber(p, limit, &end);
            p = end;
            continue;
        }
        ++p;
    }
    if (count < 2) return true;
    uint32_t source = numbers[0];
    // The map has no entry beyond the BMP's code units: such a line is dropped.
    if (source >= kCodes) return true;
    if (mapping_count_ == 0) {
        // A probe ends at the first pair, before the map is touched, with the name from the header
        // already read.
        if (probe) return false;
        Clear(undef_unicode_);
    }
    map_[source] = static_cast<uint16_t>(numbers[1]);
    // The flag belongs to the high byte: source 0x8140 marks 0x81. Codes below 256 have no lead
    // byte and mark nothing.
    if (source >= 256) lead_[source >> 8] = 1;
    ++mapping_count_;
    return true;
}

void TCCTable::ApplyDirective(const char* text, size_t n) {
    const char* limit = text + n;
    const char* value;
    // The order of these tests decides, not the position in the line. If "Name:" occurs at all,
    // everything after it becomes the name, even another directive word.
    if ((value = FindWord(text, n, "Name:")) != nullptr) {
        value = SkipControlsAndSpaces(value, limit);
        if (value < limit) {
            std::string name(value, limit);
            name_.SetAnsi(name.c_str());
        }
    } else if ((value = FindWord(text, n, "UndefAnsi:")) != nullptr) {
        value = SkipControlsAndSpaces(value, limit);
        const char* end;
        if (value < limit) undef_ansi_ = static_cast<uint16_t>(ParseTableNumber(value, limit, &end));
    } else if ((value = FindWord(text, n, "UndefUnicode:")) != nullptr) {
        value = SkipControlsAndSpaces(value, limit);
        const char* end;
        if (value < limit) undef_unicode_ = static_cast<uint16_t>(ParseTableNumber(value, limit, &end));
    }
}
