// The conversion of a bitmap into a packed device-independent bitmap (a
// 40-byte information header, the colour table, the rows from the bottom
// up) of 1, 4, 8 or 24 bits per pixel, which the caller frees with free;
// both access libraries export it over their own (equal) bitmap records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dictionary/dic_bytes.h"

namespace qnapi {

namespace bitmap_detail {

inline constexpr uint32_t kInfoHeader = 40;
// A bitmap larger than this is refused rather than allocated.
inline constexpr uint64_t kMaxImage = 256u << 20;

inline uint32_t PixelAt(const uint8_t* row, int32_t x, int32_t bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 2:
            return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4:
            return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        default:
            return row[x];
    }
}

// B, G, R of a 16-, 24- or 32-bit pixel.
inline void ColourAt(const uint8_t* row, int32_t x, int32_t bits, uint8_t out[3]) {
    if (bits == 16) {
        const uint16_t v = ReadLE16(row + 2 * x);
        const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        out[0] = static_cast<uint8_t>(b << 3 | b >> 2);
        out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[2] = static_cast<uint8_t>(r << 3 | r >> 2);
        return;
    }
    const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

}  // namespace bitmap_detail

// The packed bitmap of `bitmap` (B: the library's bitmap record, P its
// palette record), malloc'ed; null for a bitmap that cannot be read.
template <class B, class P>
void* BitmapToDib(const B* bitmap, const P* palette) {
    using namespace bitmap_detail;
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    const int32_t in_bits = bitmap->bitsPerPixel;
    if (in_bits != 1 && in_bits != 2 && in_bits != 4 && in_bits != 8 && in_bits != 16 && in_bits != 24 &&
        in_bits != 32)
        return nullptr;
    const uint64_t width = static_cast<uint64_t>(bitmap->width);
    const uint64_t height = static_cast<uint64_t>(bitmap->height);
    if (bitmap->stride <= 0 || static_cast<uint64_t>(bitmap->stride) < (width * in_bits + 7) / 8) return nullptr;
    const int32_t bits = in_bits <= 1 ? 1 : in_bits <= 4 ? 4 : in_bits <= 8 ? 8 : 24;
    const uint32_t colours = bits == 24 ? 0 : 1u << bits;
    const uint64_t row_bytes = (bits * width + 31) / 32 * 4;
    const uint64_t image = height * row_bytes;
    if (image > kMaxImage) return nullptr;
    const size_t total = kInfoHeader + 4 * size_t{colours} + static_cast<size_t>(image);
    auto* dib = static_cast<uint8_t*>(std::calloc(1, total));
    if (!dib) return nullptr;
    WriteLE32(dib, kInfoHeader);
    WriteLE32(dib + 4, static_cast<uint32_t>(bitmap->width));
    WriteLE32(dib + 8, static_cast<uint32_t>(bitmap->height));
    WriteLE16(dib + 12, 1);
    WriteLE16(dib + 14, static_cast<uint32_t>(bits));
    WriteLE32(dib + 20, static_cast<uint32_t>(image));
    // The colour table: the palette given, else the bitmap's own, else a
    // ramp from black to white.
    uint8_t* table = dib + kInfoHeader;
    const uint32_t* entries = palette && palette->entries ? palette->entries : bitmap->palette;
    const uint32_t count = palette && palette->entries ? static_cast<uint32_t>(palette->count > 0 ? palette->count : 0)
                           : bitmap->palette ? static_cast<uint32_t>(bitmap->paletteCount > 0 ? bitmap->paletteCount : 0)
                                             : 0;
    const uint32_t used = in_bits <= 8 ? 1u << in_bits : 0;
    for (uint32_t i = 0; i < colours; ++i) {
        uint32_t rgb = 0;
        if (entries && i < count) {
            rgb = entries[i];
        } else if (!entries && i < used) {
            const uint32_t grey = used > 1 ? i * 255 / (used - 1) : 0;
            rgb = grey << 16 | grey << 8 | grey;
        }
        table[4 * i] = static_cast<uint8_t>(rgb);
        table[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
        table[4 * i + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    uint8_t* pixels = table + 4 * size_t{colours};
    const auto* source = static_cast<const uint8_t*>(bitmap->pixels);
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = source + (height - 1 - y) * static_cast<uint64_t>(bitmap->stride);
        uint8_t* out = pixels + y * row_bytes;
        for (int32_t x = 0; x < bitmap->width; ++x) {
            if (bits == 24) {
                ColourAt(row, x, in_bits, out + 3 * static_cast<size_t>(x));
                continue;
            }
            const uint32_t v = PixelAt(row, x, in_bits);
            if (bits == 1)
                out[x >> 3] |= static_cast<uint8_t>(v << (7 - (x & 7)));
            else if (bits == 4)
                out[x >> 1] |= static_cast<uint8_t>(v << (x & 1 ? 0 : 4));
            else
                out[x] = static_cast<uint8_t>(v);
        }
    }
    return dib;
}

}  // namespace qnapi
