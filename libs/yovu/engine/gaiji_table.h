// Gaiji conversion tables (".tbl"): the text a user gives each external
// character so that plain text and conversion can show it as ordinary
// characters. GaijiConverter holds the table of one font (its code range);
// LoadGaijiTable reads one, SaveGaijiTable writes the lines of one font and
// NeedsExtendedFormat says whether a table can be written without UTF-16
// values. The line grammar is in docs/epwing-books.md.
//
// Code pages: ":" values 0x80..0xFF are CP1252 bytes when "CP1252.TXT"
// (beside the driver) is there; the writer encodes with "CP932.TXT" and
// "CP1252.TXT". Both are character-code tables (langproc/cc_table.h).
//
// Ownership: a table owns its texts. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yovu {

class EPWGaiji;

// Most code units kept from one ":" list.
inline constexpr int kMaxGaijiUnits = 39;

class GaijiConverter {
public:
    uint16_t first = 0;
    uint16_t last = 0;
    uint32_t count = 0;
    unsigned fileEncoding = 0;   // as the text-file reader found it
    int headerEncoding = 0;      // 0 none, 1 ansi, 2 ascii, 3 utf16, 4 utf8

    // Empties every slot and takes the range.
    void Reset(uint16_t first_code, uint16_t last_code, uint32_t slot_count);
    // 1, or 0 when the file cannot be opened (the range is then cleared).
    // `wide` takes the "Z" lines, else the "H" lines; both take plain lines.
    int Load(const std::u16string& path, uint16_t first_code, uint16_t last_code, uint32_t slot_count, bool wide);
    // 1, or 0 outside the range; an empty text clears the slot.
    int Set(uint16_t code, const std::u16string& text);
    // The replacement of a code (possibly empty), or null.
    const std::u16string* Find(uint16_t code) const;
    int Slot(uint16_t code) const;

private:
    void Store(uint16_t code, std::u16string text);
    std::vector<std::u16string> texts_;
    std::vector<uint8_t> has_;
};

// Appends the lines of one font's table to `out` (the bytes of the file so
// far): 1, or 0 when a replacement cannot be written in the chosen format.
int SaveGaijiTable(const EPWGaiji& font, const std::vector<std::vector<uint8_t>>* glyphs, std::string& out,
                   const GaijiConverter& table, const GaijiConverter& other, bool wide, bool pictures,
                   bool hex_fallback, bool extended);
// 1 when some replacement holds a unit that neither code page encodes, or
// when a code-page file is missing (then *missing is set); else 0.
int NeedsExtendedFormat(const EPWGaiji& font, const GaijiConverter& table, bool* missing);

}  // namespace yovu
