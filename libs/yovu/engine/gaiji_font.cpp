/*
 * Turns a font stored in a book into one bitmap and maps character codes to its cells. ReadHeader
 * must succeed first, as it checks the sizes and derives the layout values that ReadGlyph and
 * LoadBitmap use.
 */
#include "engine/gaiji_font.h"

namespace yovu {

int GaijiBitmap::Cell(uint16_t code) const {
    if (!Contains(code)) return -1;
    // A font may start inside a row: from 0xA130, code 0xA221 gives 94 - 15 = 79.
    int cell = ((code >> 8) - (first >> 8)) * 94 + ((code & 0xFF) - (first & 0xFF));
    return cell >= 0 && uint32_t(cell) < count ? cell : -1;
}

QRect GaijiBitmap::CellRect(int cell) const {
    // Cells are rowBytes * 8 dots apart, so an 8-dot font still steps by 16. The cell must not be
    // -1.
    return QRect((cell % 256) * rowBytes * 8, (cell / 256) * height, width, height);
}

bool EPWGaiji::ReadHeader(BookStream& stream, int64_t header_page) {
    uint8_t h[14];
    if (header_page < 1 || !stream.Seek((header_page - 1) * 2048) || stream.Read(h, 14) != 14) return false;
    width = h[8];
    height = h[9];
    first = uint16_t(h[10] << 8 | h[11]);
    count = uint16_t(h[12] << 8 | h[13]);
    headerPage = header_page;
    bytesPerRow = (width + 7) / 8;
    bytesPerChar = height * bytesPerRow;
    rowBytes16 = ((width + 15) & ~15) / 8;
    if (width == 0 || height == 0 || width > kMaxGaijiDots || height > kMaxGaijiDots || bytesPerChar == 0 ||
        count == 0 || count > kMaxGaijiChars)
        return false;
    // A 24 x 24 glyph takes 72 bytes, so 14 fit and 16 bytes stay unused. The size limits keep
    // this at 2 or more, so ReadGlyph can divide by it.
    perBlock = 1024 / bytesPerChar;
    last = GlyphCode(count - 1);
    return true;
}

uint16_t EPWGaiji::GlyphCode(uint16_t first_code, int i) {
    int c = (first_code & 0x7F) + i - 0x21;
    // From 0xA121, character 94 wraps to 0xA221.
    return uint16_t((first_code & 0xFF00) + (c / 94) * 256 + (c % 94) + 0x21);
}

uint16_t EPWGaiji::GlyphCode(int i) const { return GlyphCode(first, i); }

bool EPWGaiji::ReadGlyph(BookStream& stream, int i, uint8_t* out) const {
    // headerPage counts from 1, so this product is already the page after the header.
    int64_t at = headerPage * 2048 + int64_t(i / perBlock) * 1024 + int64_t(i % perBlock) * bytesPerChar;
    return stream.Seek(at) && stream.Read(out, bytesPerChar) == bytesPerChar;
}

bool EPWGaiji::LoadBitmap(BookStream& stream, GaijiBitmap& out) const {
    out.Clear();
    if (bytesPerChar == 0) return false;
    int rows = (count + 255) / 256;
    QImage image(rowBytes16 * 8 * 256, rows * height, QImage::Format_Mono);
    if (image.isNull()) return false;
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
    uint8_t glyph[kMaxGaijiDots * kMaxGaijiDots / 8];
    for (int n = 0; n < count; ++n) {
        // Glyphs from the first unreadable one on stay blank, and the load still succeeds.
        if (!ReadGlyph(stream, n, glyph)) break;
        int x0 = (n % 256) * rowBytes16 * 8, y0 = (n / 256) * height;
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y0 + y);
            // Inverted because the book marks ink with 1 and the bitmap with 0.
            for (int b = 0; b < bytesPerRow; ++b) line[x0 / 8 + b] = uchar(~glyph[y * bytesPerRow + b]);
        }
    }
    out.width = width;
    out.height = height;
    out.rowBytes = rowBytes16;
    out.first = first;
    out.last = last;
    out.count = count;
    out.bitmap = std::move(image);
    return true;
}

}  // namespace yovu
