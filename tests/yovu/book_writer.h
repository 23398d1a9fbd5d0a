// A small writer of books for the driver's tests and fuzz seeds: the
// layouts the independent producer does not make (latin text, the split-file
// layout, EB fonts inside the text file, fixed-length index keys, 0xFF
// multi-search tables, group leaf pages). Keys, headings and texts are
// given in the book's own bytes (JIS X 0208 pairs, or 8-bit latin text,
// with 0x1F control codes as the test wants them).
//
// The image is page 1 the index table, then the entries' texts, their
// headings, the index pages (one intermediate root over plain or group
// leaves), then the fonts (EB) or font files (EPWING); see
// docs/epwing-books.md for the layouts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yovu_test {

struct WEntry {
    std::vector<std::string> keys;
    std::string heading;
    std::string text;
};

struct WFont {
    int width = 16;
    int height = 16;
    uint16_t first = 0xA121;
    std::vector<std::vector<uint8_t>> glyphs;   // (width + 7) / 8 * height bytes each
};

enum class WLayout { kEpwing, kEB, kSplit };

struct WBook {
    WLayout layout = WLayout::kEpwing;
    std::string title;                   // raw catalog bytes
    std::string folder = "SUB1";
    int subbooks = 1;                    // catalog count (every subbook shares the text)
    int fixedKeyLength = 0;              // 0: each leaf key has its own length byte
    bool groupLeaves = false;            // leaf page id 0x90 with plain entries
    bool multiSearch = false;            // the word index inside a 0xFF table
    uint8_t indexId = 0x91;
    std::vector<WEntry> entries;
    std::optional<WFont> wide;
    std::optional<WFont> narrow;
    // Where an entry's text starts: 0 packs them from page 2; a value
    // places the first entry's text at that byte address (for reads that
    // cross a split file's end).
    int64_t firstTextAddress = 0;
};

struct WrittenBook {
    std::string catalog;                 // the catalog file's path
    std::vector<int64_t> textPositions;  // per entry
    std::vector<int64_t> headingPositions;
};

// Writes the book into `folder` (made if missing). The entries' keys are
// sorted by the writer.
WrittenBook WriteBook(const WBook& book, const std::string& folder);
// The whole text-file image (the split layout's files cut from it).
std::string BookImage(const WBook& book, WrittenBook* positions = nullptr);

// Helpers: JIS X 0208 bytes of a UTF-8 text (via EUC-JP), a BCD position.
std::string Jis(const std::string& utf8);
std::string BcdPosition(int64_t position);
std::string Be16(int v);

}  // namespace yovu_test
