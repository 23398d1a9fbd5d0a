/*
 * Reads and writes gaiji tables, the text form of a map from character codes to replacement text.
 * Load turns the lines of a file into slots of a GaijiConverter, numbered from the code's row and
 * cell; Find hands them to SaveGaijiTable, which writes one entry per glyph of a font. Code pages
 * come from character-code tables read afresh in each call, and CodePageTable inverts them for
 * encoding. NeedsExtendedFormat makes a dry run over the same replacements so that a caller can
 * choose the format before saving.
 */
#include "engine/gaiji_table.h"

#include <cstdio>
#include <memory>

#include "engine/driver_globals.h"
#include "engine/gaiji_font.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "langproc/cc_table.h"

namespace yovu {

namespace {

// A code page read from its character-code table beside the driver, with
// the inverse map the writer needs.
class CodePageTable {
public:
    explicit CodePageTable(const char* name) {
        std::string path = Globals().folder + name;
        TCCTable table(PathFromNative(path.c_str()).c_str());
        // A failed load leaves both maps empty, so the lookups below test loaded_ before they
        // index.
        if (!table.Load() || table.GetMappingCount() == 0) return;
        loaded_ = true;
        to_unicode_.assign(table.GetMap(), table.GetMap() + 65536);
        from_unicode_.assign(65536, -1);
        // A character table maps the codes no line lists to themselves: a
        // code counts as the page's own when its line changes it, when it is
        // ASCII, or (a page without lead bytes) when it is 0xA0..0xFF, where
        // the page and Unicode agree.
        bool double_byte = false;
        for (int lead = 0x80; lead < 0x100; ++lead) double_byte = double_byte || table.IsLeadByte(uint8_t(lead));
        for (int code = 0; code < 65536; ++code) {
            uint16_t u = to_unicode_[size_t(code)];
            // For a page without lead bytes, 0xE9 mapped to U+00E9 is own although unchanged,
            // while 0x81 mapped to U+0081 is not. A two-byte code needs both a real lead byte and
            // a changed value; otherwise identity filler would pass for encodable characters.
            bool own = code < 0x100 ? (code < 0x80 || u != code || (!double_byte && code >= 0xA0))
                                    : (table.IsLeadByte(uint8_t(code >> 8)) && u != code);
            if (!own) continue;
            // Codes run upwards and the first one stays, so a character with several codes is
            // written with the lowest. Zero marks no character except at code 0.
            if ((u != 0 || code == 0) && from_unicode_[u] < 0) from_unicode_[u] = code;
        }
    }
    bool Loaded() const { return loaded_; }
    char16_t ToUnicode(uint16_t code) const { return loaded_ ? to_unicode_[code] : char16_t(code); }
    // Appends the bytes of `text`; false when some unit has no code.
    bool Encode(const std::u16string& text, std::string* out) const {
        if (!loaded_) return false;
        // Bytes gather in a local string so that a failure halfway leaves `out` as it was.
        // SaveGaijiTable relies on this when it tries a second page with the same buffer.
        std::string bytes;
        for (char16_t u : text) {
            int code = from_unicode_[u];
            if (code < 0) return false;
            if (code > 0xFF) bytes.push_back(char(code >> 8));
            bytes.push_back(char(code & 0xFF));
        }
        // A null `out` makes the call a pure test of whether the text fits the page.
        if (out) *out += bytes;
        return true;
    }
    bool CanEncode(char16_t u) const { return loaded_ && from_unicode_[u] >= 0; }

private:
    bool loaded_ = false;
    std::vector<char16_t> to_unicode_;
    std::vector<int32_t> from_unicode_;
};

int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Folds the text but not `word`, so `word` must be given in lower case.
bool StartsWithNoCase(std::u16string_view text, const char* word) {
    size_t i = 0;
    for (; word[i] != 0; ++i) {
        if (i >= text.size()) return false;
        char16_t c = text[i];
        if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
        if (c != char16_t(word[i])) return false;
    }
    return true;
}

int HeaderEncoding(std::u16string_view rest) {
    static const char* const kNames[] = {"ansi", "ascii", "utf16", "utf8"};
    if (!StartsWithNoCase(rest, ":encoding=")) return 0;
    // 10 is the length of ":encoding=". Trailing blanks are dropped and the length must then match
    // exactly: ":encoding=UTF8 " gives 4, ":encoding=utf8x" gives 0.
    std::u16string_view value = rest.substr(10);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    for (int i = 0; i < 4; ++i) {
        size_t n = strlen(kNames[i]);
        if (value.size() == n && StartsWithNoCase(value, kNames[i])) return i + 1;
    }
    return 0;
}

void AppendLine(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

}  // namespace

void GaijiConverter::Reset(uint16_t first_code, uint16_t last_code, uint32_t slot_count) {
    first = first_code;
    last = last_code;
    // An empty or reversed range gets no slots, which makes Slot refuse every code.
    count = first_code < last_code ? slot_count : 0;
    texts_.assign(count, std::u16string());
    has_.assign(count, 0);
}

int GaijiConverter::Slot(uint16_t code) const {
    if (count == 0 || code < first || code > last) return -1;
    // A row holds 94 cells. With first 0xA121, code 0xA17E is slot 93 and 0xA221 is 1 * 94 + 0 =
    // 94.
    int slot = ((code >> 8) - (first >> 8)) * 94 + ((code & 0xFF) - (first & 0xFF));
    return slot >= 0 && uint32_t(slot) < count ? slot : -1;
}

// Unlike Set, this marks the slot as filled even for an empty text, so a file line "A121=" makes
// Find return an empty string and not null.
void GaijiConverter::Store(uint16_t code, std::u16string text) {
    int slot = Slot(code);
    if (slot < 0) return;
    texts_[size_t(slot)] = std::move(text);
    has_[size_t(slot)] = 1;
}

int GaijiConverter::Set(uint16_t code, const std::u16string& text) {
    int slot = Slot(code);
    if (slot < 0) return 0;
    texts_[size_t(slot)] = text;
    has_[size_t(slot)] = text.empty() ? 0 : 1;
    return 1;
}

const std::u16string* GaijiConverter::Find(uint16_t code) const {
    int slot = Slot(code);
    // The pointer leads into texts_ and dies with the next Reset or Load.
    return slot >= 0 && has_[size_t(slot)] ? &texts_[size_t(slot)] : nullptr;
}

int GaijiConverter::Load(const std::u16string& path, uint16_t first_code, uint16_t last_code, uint32_t slot_count,
                         bool wide) {
    Reset(first_code, last_code, slot_count);
    headerEncoding = 0;
    // An empty range counts as success, and the file is not opened.
    if (first_code >= last_code) return 1;
    TIFile file;
    if (file.Open(path.c_str()) != 0) {
        Reset(0, 0, 0);
        return 0;
    }
    CodePageTable cp1252("CP1252.TXT");
    std::u16string_view line;
    while (file.ReadLineView(line) >= 0) {
        if (line.empty() || line[0] == '#') continue;
        std::u16string_view rest = line;
        // H and Z are not hex digits, so the prefix cannot be mistaken for the start of a code.
        // Where a plain and a prefixed line give the same code, the later line wins.
        if (rest[0] == 'H' || rest[0] == 'h' || rest[0] == 'Z' || rest[0] == 'z') {
            bool for_wide = rest[0] == 'Z' || rest[0] == 'z';
            if (for_wide != wide) continue;
            rest.remove_prefix(1);
        }
        if (rest.empty()) continue;
        if (HexDigit(rest[0]) < 0) {
            if (int e = HeaderEncoding(rest)) headerEncoding = e;
            continue;
        }
        uint32_t code = 0;
        size_t i = 0;
        while (i < rest.size() && HexDigit(rest[i]) >= 0) {
            // Stops growing once past 0xFFFF, so a long run of digits cannot wrap round to a valid
            // code; the test after the loop rejects it.
            code = code > 0xFFFF ? code : code * 16 + uint32_t(HexDigit(rest[i]));
            ++i;
        }
        if (i >= rest.size() || code > 0xFFFF) continue;
        if (rest[i] == '=') {
            // Everything after the "=" is kept, blanks included.
            Store(uint16_t(code), std::u16string(rest.substr(i + 1)));
        } else if (rest[i] == ':') {
            std::u16string text;
            size_t j = i + 1;
            while (j < rest.size()) {
                if (rest[j] == ' ') {
                    ++j;
                    continue;
                }
                // A bad character ends the list, but the values read before it are still stored.
                if (HexDigit(rest[j]) < 0) break;
                uint32_t value = 0;
                while (j < rest.size() && HexDigit(rest[j]) >= 0) {
                    value = value > 0xFFFF ? value : value * 16 + uint32_t(HexDigit(rest[j]));
                    ++j;
                }
                if (value > 0xFFFF) break;
                if (value >= 0x80 && value <= 0xFF && cp1252.Loaded()) value = cp1252.ToUnicode(uint16_t(value));
                // Units beyond the limit are parsed and dropped, not treated as an error.
                if (int(text.size()) < kMaxGaijiUnits) text.push_back(char16_t(value));
            }
            // A list without a usable value leaves an earlier entry for the code in place.
            if (!text.empty()) Store(uint16_t(code), std::move(text));
        }
    }
    fileEncoding = file.Code();
    return 1;
}

int SaveGaijiTable(const EPWGaiji& font, const std::vector<std::vector<uint8_t>>* glyphs, std::string& out,
                   const GaijiConverter& table, const GaijiConverter& other, bool wide, bool pictures,
                   bool hex_fallback, bool extended) {
    CodePageTable cp932("CP932.TXT");
    CodePageTable cp1252("CP1252.TXT");
    // Fonts are appended one call after another to the same `out`; testing for empty writes the
    // header once, at the top.
    if (extended && out.empty()) AppendLine(out, ":encoding=utf16");
    char head[16];
    for (int i = 0; i < font.count; ++i) {
        uint16_t c = font.GlyphCode(i);
        if (pictures && glyphs != nullptr && size_t(i) < glyphs->size()) {
            const std::vector<uint8_t>& g = (*glyphs)[size_t(i)];
            for (int y = 0; y < font.height; ++y) {
                std::string row = "# ";
                for (int x = 0; x < font.width; ++x) {
                    size_t at = size_t(y * font.bytesPerRow + x / 8);
                    // Pixels run from the high bit down: x = 10 is byte 1, mask 0x20. Bytes past
                    // the end of a short glyph show as blank.
                    bool ink = at < g.size() && (g[at] & (0x80 >> (x % 8))) != 0;
                    row.push_back(ink ? '*' : ' ');
                }
                AppendLine(out, row);
            }
        }
        const std::u16string* text = table.Find(c);
        if (text != nullptr && !text->empty()) {
            std::string line;
            const std::u16string* theirs = other.Find(c);
            // The mark is needed only where the two tables disagree; an unmarked line is taken by
            // Load for either width.
            if (theirs != nullptr && *theirs != *text) line.push_back(wide ? 'Z' : 'H');
            std::string bytes;
            bool plain1252 = !extended && !hex_fallback;
            // CP932 is tried first in every mode. Raw CP1252 bytes are allowed only when neither
            // the extended format nor the hex fallback is on.
            if (cp932.Encode(*text, &bytes) || (plain1252 && cp1252.Encode(*text, &bytes))) {
                snprintf(head, sizeof head, "%04X=", c);
                line += head;
                line += bytes;
            } else if (plain1252) {
                // Lines already appended stay in `out`, so the caller has to discard it on 0.
                return 0;
            } else {
                snprintf(head, sizeof head, "%04X:", c);
                line += head;
                // One unit outside CP1252 turns the whole list to four digits; otherwise each unit
                // is one CP1252 byte in two digits, which Load maps back through the same page.
                bool wide_units = extended || !cp1252.Encode(*text, nullptr);
                for (size_t k = 0; k < text->size(); ++k) {
                    if (k > 0) line.push_back(' ');
                    std::string one;
                    if (wide_units || !cp1252.Encode(std::u16string(1, (*text)[k]), &one)) {
                        snprintf(head, sizeof head, "%04X", unsigned((*text)[k]));
                    } else {
                        snprintf(head, sizeof head, "%02X", unsigned(uint8_t(one.back())));
                    }
                    line += head;
                }
            }
            AppendLine(out, line);
        } else {
            // A glyph without text still gets its code as a comment line, ready to be filled in.
            snprintf(head, sizeof head, "# %04X=", c);
            AppendLine(out, head);
        }
        out += "\r\n";
    }
    return 1;
}

int NeedsExtendedFormat(const EPWGaiji& font, const GaijiConverter& table, bool* missing) {
    CodePageTable cp1252("CP1252.TXT");
    CodePageTable cp932("CP932.TXT");
    if (!cp1252.Loaded() || !cp932.Loaded()) {
        // *missing is only ever set to true, so the caller must clear it beforehand.
        if (missing) *missing = true;
        return 1;
    }
    for (int i = 0; i < font.count; ++i) {
        const std::u16string* text = table.Find(font.GlyphCode(i));
        if (text == nullptr) continue;
        for (char16_t u : *text)
            if (!cp932.CanEncode(u) && !cp1252.CanEncode(u)) return 1;
    }
    return 0;
}

}  // namespace yovu
