#include "foundation/pron_table.h"

#include <memory>
#include <string>

#include "foundation/string_list.h"
#include "foundation/text_ifile.h"

namespace {

bool StartsWith(const char16_t* text, const char16_t* prefix) {
    while (*prefix) {
        if (*text++ != *prefix++) return false;
    }
    return true;
}

int DigitValue(char16_t c, int base) {
    int v = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
    return v < base ? v : -1;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

}  // namespace

int PronTable::CompareKeys(const char16_t* a, const char16_t* b) { return CompareUnitsW(a, b); }

int PronTable::LowerBound(const char16_t* key) const {
    auto compare = [](const void* k, const void* item) {
        return CompareUnitsW(static_cast<const char16_t*>(k), (*static_cast<PRONTABLE* const*>(item))->key.c_str());
    };
    void** base = Items();
    const void* at = FlexBinarySearch(key ? key : u"", base, count, sizeof(void*), compare);
    return static_cast<int>(static_cast<void* const*>(at) - base);
}

int PronTable::Add(const char16_t* key, const char16_t* replacement) {
    int i = LowerBound(key);
    bool repeated = i < count && CompareKeys(key, Item(i)->key.c_str()) == 0;
    auto* entry = new PRONTABLE{__tnstrW(key), __tnstrW(replacement)};
    if (Insert(i, entry) != 0) {
        delete entry;
        return -1;
    }
    return repeated ? -2 : 0;
}

int PronTable::FindPrefix(const char16_t* text) const {
    if (!text || !*text) return -1;
    int n = LowerBound(text);
    if (n < count && StartsWith(text, Item(n)->key.c_str())) return n;
    for (int i = n - 1; i >= 0; --i) {
        const char16_t* key = Item(i)->key.c_str();
        if (key[0] != text[0]) break;
        if (StartsWith(text, key)) return i;
    }
    return -1;
}

const char16_t* PronTable::FindPrefixValue(const char16_t* text, const char16_t** end) const {
    int i = FindPrefix(text);
    if (i < 0) return nullptr;
    if (end) *end = text + Item(i)->key.Length();
    return Item(i)->replacement.c_str();
}

__tnstrW DecodePronReplacement(std::u16string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        char16_t next = text[i + 1];
        if (next == u'\\') {
            out.push_back(u'\\');
            i += 2;
            continue;
        }
        int base = (next == u'x' || next == u'X') ? 16 : 10;
        size_t j = base == 16 ? i + 2 : i + 1;
        uint32_t value = 0;
        size_t digits = 0;
        while (j < text.size() && DigitValue(text[j], base) >= 0 && value <= 0x10FFFF) {
            value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(text[j], base));
            ++j;
            ++digits;
        }
        if (digits == 0 || value == 0 || value > 0x10FFFF) {
            // Not a character number: the backslash stands as it is.
            out.push_back(c);
            ++i;
            continue;
        }
        AppendCodePoint(out, value);
        i = j;
    }
    return __tnstrW(std::u16string_view(out));
}

PronTable* LoadPronTable(const char16_t* path) {
    TIFile file;
    if (file.Open(path, 0) != 0) return nullptr;
    auto table = std::make_unique<PronTable>();
    std::u16string line;
    while (file.ReadLine(line) >= 0) {
        size_t tab = line.find(u'\t');
        if (tab == std::u16string::npos || tab == 0) continue;
        size_t start = line.find_first_not_of(u'\t', tab);
        if (start == std::u16string::npos) continue;
        __tnstrW key(std::u16string_view(line).substr(0, tab));
        __tnstrW replacement = DecodePronReplacement(std::u16string_view(line).substr(start));
        if (replacement.IsEmpty()) continue;
        table->Add(key.c_str(), replacement.c_str());
    }
    return table.release();
}
