// The packed form of a book that the book-driver fuzz target takes: a flag
// byte (bit 0: EB layout), then three sections each preceded by a
// big-endian u16 length (the catalog, a 16-dot font file, a gaiji
// conversion table), then the text file to the end.
#pragma once

#include <cstdint>
#include <string>

namespace yovu_fuzz {

struct PackedBook {
    bool eb = false;
    std::string catalog;
    std::string font;
    std::string table;
    std::string text;
};

inline std::string Pack(const PackedBook& b) {
    std::string out(1, char(b.eb ? 1 : 0));
    for (const std::string* s : {&b.catalog, &b.font, &b.table}) {
        out.push_back(char(s->size() >> 8));
        out.push_back(char(s->size()));
        out += *s;
    }
    return out + b.text;
}

inline bool Unpack(const uint8_t* data, size_t size, PackedBook& b) {
    if (size < 1) return false;
    b.eb = (data[0] & 1) != 0;
    size_t at = 1;
    for (std::string* s : {&b.catalog, &b.font, &b.table}) {
        if (at + 2 > size) return false;
        size_t n = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        if (at + n > size) return false;
        s->assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    b.text.assign(reinterpret_cast<const char*>(data + at), size - at);
    return true;
}

}  // namespace yovu_fuzz
