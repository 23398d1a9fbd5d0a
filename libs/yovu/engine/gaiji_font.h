// External-character fonts of a subbook. EPWGaiji reads a font's header and
// glyphs from its stream (the book's text file for EB books, a file of its
// own under the subbook's GAIJI folder for EPWING books); GaijiBitmap is
// one font loaded for drawing, 256 cells a bitmap row.
//
// Font header (big-endian, at the start of the header page): 8 reserved
// bytes, width, height, first code (u16), character count (u16). Glyphs
// follow one page later in 1024-byte blocks of whole glyphs; a glyph is
// `height` rows of (width + 7) / 8 bytes, most significant bit leftmost,
// 1 = ink. See docs/epwing-books.md.
//
// Ownership: the bitmap owns its image. Threads: one thread at a time.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "engine/book_stream.h"

namespace yovu {

// Widest and tallest font accepted (48 dots is the largest a book names).
inline constexpr int kMaxGaijiDots = 64;
// Most characters a font may hold: one JIS plane of 94 x 94.
inline constexpr int kMaxGaijiChars = 94 * 94;

struct GaijiBitmap {
    int width = 0;
    int height = 0;
    int rowBytes = 0;      // bytes of one glyph row in the bitmap, 16-bit aligned
    uint16_t first = 0;
    uint16_t last = 0;
    uint32_t count = 0;
    QImage bitmap;         // Format_Mono; index 0 ink, 1 background

    bool Empty() const { return count == 0; }
    bool Contains(uint16_t code) const { return count != 0 && code >= first && code <= last; }
    // The cell of a code, by rows of 94 from the first code; -1 outside.
    int Cell(uint16_t code) const;
    // The cell's rectangle in the bitmap.
    QRect CellRect(int cell) const;
    void Clear() { *this = GaijiBitmap(); }
};

class EPWGaiji {
public:
    uint8_t width = 0;
    uint8_t height = 0;
    uint16_t first = 0;
    uint16_t count = 0;
    int bytesPerRow = 0;
    int bytesPerChar = 0;
    int rowBytes16 = 0;
    int perBlock = 0;
    uint16_t last = 0;
    int64_t headerPage = 1;

    // Reads the header at `header_page` of the stream; false when it cannot
    // be read or describes no usable font.
    bool ReadHeader(BookStream& stream, int64_t header_page);
    // The code of character i, counting 94 characters a row from `first`.
    uint16_t GlyphCode(int i) const;
    static uint16_t GlyphCode(uint16_t first, int i);
    // Reads glyph i (bytesPerChar bytes); false past the end of the stream.
    bool ReadGlyph(BookStream& stream, int i, uint8_t* out) const;
    // Loads every glyph into a bitmap.
    bool LoadBitmap(BookStream& stream, GaijiBitmap& out) const;
};

}  // namespace yovu
