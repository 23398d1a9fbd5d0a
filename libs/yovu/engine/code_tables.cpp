/*
 * Converts between JIS X 0208 and Shift JIS codes, between full-width and half-width forms, and
 * from book bytes to UTF-16. The code conversions are plain arithmetic, while the width functions
 * share small constant tables. HalfWidthOf reads a table computed at load time by HalfWidthSlow,
 * and AppendDecoded reads tables that iconv fills on its first call. After that both only look
 * values up.
 */
#include "engine/code_tables.h"

#include <iconv.h>

#include "engine/iconv_char.h"

#include <mutex>

namespace yovu {

uint16_t JisToSjis(uint16_t jis) {
    if (jis == 0) return 0x2020;
    unsigned c1 = jis >> 8, c2 = jis & 0xFF;
    if (c1 < 0x21 || c1 > 0x7E || c2 < 0x21 || c2 > 0x7E) return 0x3F3F;
    // Two rows share one lead byte. For 0x2422, s1 is 0x12 + 0x70 = 0x82 and, the row being even,
    // s2 is 0x22 + 0x7E = 0xA0. Rows above 0x5E add 0xB0 to skip 0xA0..0xDF, the range of the
    // single-byte katakana.
    unsigned s1 = ((c1 + 1) >> 1) + (c1 <= 0x5E ? 0x70 : 0xB0);
    // Odd rows take the lower trail bytes. The offset grows by one from 0x60 on so that 0x7F is
    // never produced: 0x5F gives 0x7E and 0x60 gives 0x80.
    unsigned s2 = (c1 & 1) ? c2 + (c2 >= 0x60 ? 0x20 : 0x1F) : c2 + 0x7E;
    return uint16_t(s1 << 8 | s2);
}

uint16_t SjisToJis(uint8_t s1, uint8_t s2) {
    if (!IsSjisLead(s1) || s2 < 0x40 || s2 > 0xFC || s2 == 0x7F) return 0;
    // Finds the even row of the pair first; a trail below 0x9F then steps back to the odd one. So
    // 0x82A0 gives 0x2422, and 0x8140 gives row 0x22 - 1 and cell 0x21, that is 0x2121.
    unsigned c1 = s1 <= 0x9F ? (s1 - 0x70) * 2 : (s1 - 0xB0) * 2;
    unsigned c2;
    if (s2 >= 0x9F) {
        c2 = s2 - 0x7E;
    } else {
        --c1;
        c2 = s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F;
    }
    // Leads from 0xF0 on land beyond row 0x7E and have no JIS code, so they answer 0.
    if (c1 < 0x21 || c1 > 0x7E || c2 < 0x21 || c2 > 0x7E) return 0;
    return uint16_t(c1 << 8 | c2);
}

namespace {

// The full-width JIS X 0208 code of each printable ASCII character 0x20..0x7E.
const uint16_t kFullAscii[95] = {
    0x2121, 0x212A, 0x2149, 0x2174, 0x2170, 0x2173, 0x2175, 0x2147, 0x214A, 0x214B, 0x2176, 0x215C,
    0x2124, 0x215D, 0x2125, 0x213F, 0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335, 0x2336, 0x2337,
    0x2338, 0x2339, 0x2127, 0x2128, 0x2163, 0x2161, 0x2164, 0x2129, 0x2177, 0x2341, 0x2342, 0x2343,
    0x2344, 0x2345, 0x2346, 0x2347, 0x2348, 0x2349, 0x234A, 0x234B, 0x234C, 0x234D, 0x234E, 0x234F,
    0x2350, 0x2351, 0x2352, 0x2353, 0x2354, 0x2355, 0x2356, 0x2357, 0x2358, 0x2359, 0x235A, 0x214E,
    0x216F, 0x214F, 0x2130, 0x2132, 0x2146, 0x2361, 0x2362, 0x2363, 0x2364, 0x2365, 0x2366, 0x2367,
    0x2368, 0x2369, 0x236A, 0x236B, 0x236C, 0x236D, 0x236E, 0x236F, 0x2370, 0x2371, 0x2372, 0x2373,
    0x2374, 0x2375, 0x2376, 0x2377, 0x2378, 0x2379, 0x237A, 0x2150, 0x2143, 0x2151, 0x2141,
};

// Half-width katakana (CP932 bytes) of the kana of rows 4 and 5, cells
// 0x21..0x74: a base byte and a second byte (0xDE voiced, 0xDF semi-voiced),
// base 0 for the three that stay full-width (wa small, wi, we).
struct HalfKana {
    uint8_t base;
    uint8_t mark;
};
// Hiragana and katakana rows use the same cell order, so one table serves both. The index is the
// cell minus 0x21, and FullWidthOf relies on that order to compute a code back.
const HalfKana kHalfKana[84] = {
    {0xA7, 0}, {0xB1, 0}, {0xA8, 0}, {0xB2, 0}, {0xA9, 0}, {0xB3, 0}, {0xAA, 0}, {0xB4, 0},   // a..e
    {0xAB, 0}, {0xB5, 0},                                                                     // o
    {0xB6, 0}, {0xB6, 0xDE}, {0xB7, 0}, {0xB7, 0xDE}, {0xB8, 0}, {0xB8, 0xDE}, {0xB9, 0},     // ka..ke
    {0xB9, 0xDE}, {0xBA, 0}, {0xBA, 0xDE},                                                    // ge..go
    {0xBB, 0}, {0xBB, 0xDE}, {0xBC, 0}, {0xBC, 0xDE}, {0xBD, 0}, {0xBD, 0xDE}, {0xBE, 0},     // sa..se
    {0xBE, 0xDE}, {0xBF, 0}, {0xBF, 0xDE},                                                    // ze..zo
    {0xC0, 0}, {0xC0, 0xDE}, {0xC1, 0}, {0xC1, 0xDE}, {0xAF, 0}, {0xC2, 0}, {0xC2, 0xDE},     // ta..du
    {0xC3, 0}, {0xC3, 0xDE}, {0xC4, 0}, {0xC4, 0xDE},                                         // te..do
    {0xC5, 0}, {0xC6, 0}, {0xC7, 0}, {0xC8, 0}, {0xC9, 0},                                    // na..no
    {0xCA, 0}, {0xCA, 0xDE}, {0xCA, 0xDF}, {0xCB, 0}, {0xCB, 0xDE}, {0xCB, 0xDF},             // ha..pi
    {0xCC, 0}, {0xCC, 0xDE}, {0xCC, 0xDF}, {0xCD, 0}, {0xCD, 0xDE}, {0xCD, 0xDF},             // fu..pe
    {0xCE, 0}, {0xCE, 0xDE}, {0xCE, 0xDF},                                                    // ho..po
    {0xCF, 0}, {0xD0, 0}, {0xD1, 0}, {0xD2, 0}, {0xD3, 0},                                    // ma..mo
    {0xAC, 0}, {0xD4, 0}, {0xAD, 0}, {0xD5, 0}, {0xAE, 0}, {0xD6, 0},                         // ya..yo
    {0xD7, 0}, {0xD8, 0}, {0xD9, 0}, {0xDA, 0}, {0xDB, 0},                                    // ra..ro
    {0, 0}, {0xDC, 0}, {0, 0}, {0, 0}, {0xA6, 0}, {0xDD, 0}, {0xB3, 0xDE},                    // wa small..vu
};

struct Punct {
    uint16_t jis;
    uint8_t half;
};
const Punct kHalfPunct[] = {
    {0x2122, 0xA4}, {0x2123, 0xA1}, {0x2126, 0xA5}, {0x212B, 0xDE}, {0x212C, 0xDF},
    {0x213C, 0xB0}, {0x213E, '-'},  {0x2156, 0xA2}, {0x2157, 0xA3},
};

}  // namespace

namespace {

// HalfWidthOf of every code of rows 0x21..0x25, built once: the decoder
// asks for it for every character under the half-width style.
struct HalfTable {
    uint8_t bytes[5 * 94][2];
    uint8_t length[5 * 94];
};

int HalfWidthSlow(uint16_t jis, uint8_t out[2]);

HalfTable BuildHalves() {
    // Zeroed first, because HalfWidthSlow leaves unused output bytes alone and HalfWidthOf copies
    // both regardless of the length.
    HalfTable t{};
    for (int row = 0; row < 5; ++row)
        for (int cell = 0; cell < 94; ++cell) {
            int i = row * 94 + cell;
            t.length[i] = uint8_t(HalfWidthSlow(uint16_t((0x21 + row) << 8 | (0x21 + cell)), t.bytes[i]));
        }
    return t;
}

// Built when the library loads (it depends on nothing else).
const HalfTable g_halves = BuildHalves();

}  // namespace

int HalfWidthOf(uint16_t jis, uint8_t out[2]) {
    // The subtraction is unsigned: a row or cell below 0x21 wraps to a huge value, so one
    // comparison rejects both ends. In that case out is not touched.
    unsigned row = (jis >> 8) - 0x21u, cell = (jis & 0xFF) - 0x21u;
    if (row >= 5 || cell >= 94) return 0;
    const HalfTable& t = g_halves;
    int i = int(row * 94 + cell);
    out[0] = t.bytes[i][0];
    out[1] = t.bytes[i][1];
    return t.length[i];
}

namespace {

int HalfWidthSlow(uint16_t jis, uint8_t out[2]) {
    // For 0x2330 the match is at index 16, which gives 0x30, the digit 0.
    for (int i = 0; i < 95; ++i) {
        if (kFullAscii[i] == jis) {
            out[0] = uint8_t(0x20 + i);
            return 1;
        }
    }
    unsigned row = jis >> 8, cell = jis & 0xFF;
    if ((row == 0x24 || row == 0x25) && cell >= 0x21 && cell <= 0x74) {
        // For 0x242C the index is 11, which holds 0xB6 and 0xDE: one full-width kana becomes two
        // bytes.
        const HalfKana& k = kHalfKana[cell - 0x21];
        if (k.base == 0) return 0;
        out[0] = k.base;
        if (k.mark == 0) return 1;
        out[1] = k.mark;
        return 2;
    }
    for (const Punct& p : kHalfPunct) {
        if (p.jis == jis) {
            out[0] = p.half;
            return 1;
        }
    }
    return 0;
}

}  // namespace

uint16_t FullWidthOf(uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x7E) return kFullAscii[byte - 0x20];
    // The '-' entry works in one direction only. Going back, '-' was already answered from
    // kFullAscii as 0x215D, and the 0x80 bound keeps this loop to the katakana-range marks.
    for (const Punct& p : kHalfPunct)
        if (p.half == byte && p.half >= 0x80) return p.jis;
    if (byte >= 0xA6 && byte <= 0xDD) {
        // Only unmarked entries count, so 0xB3 finds index 5 and gives 0x2526, not the voiced kana
        // at the table's end. The result is always in the katakana row 0x25.
        for (int i = 0; i < 84; ++i)
            if (kHalfKana[i].base == byte && kHalfKana[i].mark == 0) return uint16_t(0x2521 + i);
    }
    return 0;
}

namespace {

struct DecodeTables {
    char16_t single932[256];
    char16_t double932[65536];
    char16_t single1252[256];
};

// Filled once on first use; lives (and dies) with the library.
DecodeTables g_tables;
std::once_flag g_tables_once;

void BuildTables() {
    DecodeTables* t = &g_tables;
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    for (int b = 0; b < 256; ++b) {
        char c = char(b);
        // ASCII maps to itself without iconv, so it still decodes when the converter cannot be
        // opened.
        t->single932[b] = b < 0x80 ? char16_t(b) : (cd != iconv_t(-1) ? ConvertOneChar(cd, &c, 1) : 0);
        // 0x30FB, the katakana middle dot, marks bytes without a conversion. Byte 0 is exempt
        // because its 0 is a real result.
        if (t->single932[b] == 0 && b != 0) t->single932[b] = 0x30FB;
    }
    // Every pair starts as the middle dot and only successful conversions overwrite it, so a
    // lookup needs no check of the trail byte.
    for (int i = 0; i < 65536; ++i) t->double932[i] = 0x30FB;
    if (cd != iconv_t(-1)) {
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLead(uint8_t(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                char16_t u = ConvertOneChar(cd, pair, 2);
                if (u != 0) t->double932[lead << 8 | trail] = u;
            }
        }
        iconv_close(cd);
    }
    iconv_t cw = iconv_open("UTF-16LE", "CP1252");
    for (int b = 0; b < 256; ++b) {
        char c = char(b);
        char16_t u = b < 0x80 || cw == iconv_t(-1) ? char16_t(b) : ConvertOneChar(cw, &c, 1);
        // A byte that CP1252 leaves undefined keeps its own value as the code unit.
        t->single1252[b] = u != 0 ? u : char16_t(b);
    }
    if (cw != iconv_t(-1)) iconv_close(cw);
}

}  // namespace

void AppendDecoded(const uint8_t* bytes, size_t n, bool latin, std::u16string& out) {
    // Later calls find the tables ready, and threads arriving during the first one wait until they
    // are filled.
    std::call_once(g_tables_once, BuildTables);
    const DecodeTables& t = g_tables;
    if (latin) {
        for (size_t i = 0; i < n; ++i) out.push_back(t.single1252[bytes[i]]);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        // A lead byte takes its successor along, so 0x82 0xA0 gives one unit. A lead at the very
        // end has no partner and goes through the single-byte table, which keeps the read within
        // n.
        if (IsSjisLead(b) && i + 1 < n) {
            out.push_back(t.double932[b << 8 | bytes[i + 1]]);
            ++i;
        } else {
            out.push_back(t.single932[b]);
        }
    }
}

}  // namespace yovu
