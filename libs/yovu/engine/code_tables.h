// The character conversions of the book driver: JIS X 0208 codes to and
// from Shift-JIS by the arithmetic rule, the half-width forms the decoder
// writes under the half-width style (and their inverse for search keys),
// and the decoding of run text in the book's code page into UTF-16.
//
// Code pages: JIS books' runs are Shift-JIS and decode as CP932; latin
// books' runs are their own 8-bit bytes and decode as CP1252. Both tables
// are built once from iconv on first use and are read-only afterwards.
//
// Threads: the tables are built under a once-flag; all calls are safe from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace yovu {

// JIS X 0208 to Shift-JIS: 0 gives two spaces (0x2020), codes outside
// 0x2121..0x7E7E (or with a byte outside 0x21..0x7E) give "??" (0x3F3F).
uint16_t JisToSjis(uint16_t jis);
// The JIS X 0208 code of a Shift-JIS pair; 0 when the pair is not one.
uint16_t SjisToJis(uint8_t lead, uint8_t trail);
inline bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The half-width text of a JIS X 0208 code under the half-width style: 1
// or 2 bytes written to out (ASCII, or half-width katakana of CP932), 0
// when the code keeps its full-width form.
int HalfWidthOf(uint16_t jis, uint8_t out[2]);
// The full-width JIS X 0208 code of a single byte of a search text (ASCII
// or a half-width katakana byte), 0 when it has none.
uint16_t FullWidthOf(uint8_t byte);

// Appends the UTF-16 form of n bytes of run text: CP932 (latin false) or
// CP1252 (latin true). Bytes that do not decode become U+30FB (CP932) or
// stay their own code (CP1252).
void AppendDecoded(const uint8_t* bytes, size_t n, bool latin, std::u16string& out);

}  // namespace yovu
