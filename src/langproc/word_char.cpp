/*
 * Answers whether a code unit belongs to a word from a bitmap that the first call fills through
 * ICU.
 */
#include "langproc/word_char.h"

#include <unicode/uchar.h>

#include <array>

namespace {

// One bit per code unit, computed from the character database once.
struct WordCharTable {
    std::array<uint64_t, 65536 / 64> bits{};

    WordCharTable() {
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            bool word = u_isalnum(c);
            if (c == 0x2D || c == 0x30FC || c == 0x27 || c == 0x5F || c == 0x2019) word = true;
            // For "A" (0x41), c >> 6 selects element 1 and c & 63 selects bit 1.
            if (word) bits[static_cast<size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
        }
    }
};

const WordCharTable& Table() {
    static const WordCharTable table;
    return table;
}

}  // namespace

bool IsWordChar(char16_t c) {
    return (Table().bits[c >> 6] >> (c & 63)) & 1;
}
