/*
 * Builds a book in memory from a WBook and writes it out as the files of one of three layouts.
 * BookImage appends texts, headings, index leaves and the root in that order, because each later
 * part stores the positions of earlier ones; page 1 is reserved first and filled last. WriteBook
 * takes that image, cuts it up or stores it whole, and adds a catalog and, for EPWING, font files.
 * Byte addresses count from 0 but page numbers count from 1, and numbers are stored high byte
 * first.
 */
#include "book_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "yovu/iconv_text.h"

namespace yovu_test {

namespace {

constexpr int kPage = 2048;

// Overwrites two bytes in place, so the string must already reach past them. Bits above the low 16
// are dropped.
void Put16(std::string& s, size_t at, int v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}
// Binary form of a position: four bytes of page, two of offset in the page. Address 2076 gives
// page 2, offset 28, so 00 00 00 02 00 1C.
std::string Pos6(int64_t pos) {
    std::string s(6, '\0');
    Put32(s, 0, uint32_t(pos / kPage + 1));
    Put16(s, 4, int(pos % kPage));
    return s;
}
// Rounds up to a full page: 2049 bytes become 4096, while 2048 or 0 bytes stay as they are. Page
// numbers taken from the image's size are right only after this.
void PadToPage(std::string& s) { s.resize((s.size() + kPage - 1) / kPage * kPage, '\0'); }

// Makes each prefix in turn: "a/b" makes "a", then "a/b". Starting at 1 skips the empty prefix of
// an absolute path. Results are ignored because most often the folder is already there; a real
// failure shows when a file in it can't be opened.
void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// One header page, then glyphs in blocks of 1024 bytes that no glyph crosses. A 16 by 24 glyph
// takes 2 * 24 = 48 bytes, so 21 fit and 16 bytes stay unused; glyph 21 starts the next block at
// 2048 + 1024 = 3072. One glyph must take between 1 and 1024 bytes, or the divisions below fail.
std::string FontImage(const WFont& font) {
    std::string s(kPage, '\0');
    s[8] = char(font.width);
    s[9] = char(font.height);
    Put16(s, 10, font.first);
    Put16(s, 12, int(font.glyphs.size()));
    int per_char = (font.width + 7) / 8 * font.height;
    int per_block = 1024 / per_char;
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        size_t at = kPage + (i / size_t(per_block)) * 1024 + (i % size_t(per_block)) * size_t(per_char);
        if (s.size() < at + size_t(per_char)) s.resize(at + size_t(per_char), '\0');
        std::string g(font.glyphs[i].begin(), font.glyphs[i].end());
        // A glyph with too few or too many bytes is padded or cut, so it can't shift the ones
        // after it.
        g.resize(size_t(per_char), '\0');
        s.replace(at, size_t(per_char), g);
    }
    PadToPage(s);
    return s;
}

// One index key with the number of its entry, which also selects the entry's text and heading
// positions. An entry with several keys yields several of these.
struct Key {
    std::string key;
    size_t entry;
};

}  // namespace

std::string Be16(int v) { return std::string{char(v >> 8), char(v)}; }

// Decimal form of the position: eight digits of page, then four of offset. Address 2076 gives 00
// 00 00 02 00 28, where Pos6 ends in 00 1C.
std::string BcdPosition(int64_t position) {
    int64_t page = position / kPage + 1;
    int offset = int(position % kPage);
    auto group = [](int v) {
        int d = ((v / 1000) % 10) << 12 | ((v / 100) % 10) << 8 | ((v / 10) % 10) << 4 | (v % 10);
        return Be16(d);
    };
    return group(int(page / 10000)) + group(int(page % 10000)) + group(offset);
}

// EUC-JP sets the top bit of both bytes of a JIS X 0208 character, so clearing it leaves the plain
// pair: あ goes from A4 A2 to 24 22. ASCII stays one byte and would put the pairs after it out of
// step.
std::string Jis(const std::string& utf8) {
    std::string out = Iconv("UTF-8", "EUC-JP", utf8);
    for (char& c : out) c = char(uint8_t(c) & 0x7F);
    return out;
}

std::string BookImage(const WBook& book, WrittenBook* written) {
    std::string image(kPage, '\0');   // page 1: the index table
    WrittenBook positions;
    // Texts.
    if (book.firstTextAddress > 0) image.resize(size_t(book.firstTextAddress), '\0');
    else image.resize(kPage, '\0');
    // The position is taken before the text is appended, so it names the text's first byte. The
    // end code is added here; an entry's text shouldn't bring its own.
    for (const WEntry& e : book.entries) {
        positions.textPositions.push_back(int64_t(image.size()));
        image += e.text;
        image += "\x1F\x03";
    }
    PadToPage(image);
    for (const WEntry& e : book.entries) {
        positions.headingPositions.push_back(int64_t(image.size()));
        image += e.heading;
        image += "\x1F\x0A";
    }
    PadToPage(image);
    // Leaves.
    std::vector<Key> keys;
    for (size_t i = 0; i < book.entries.size(); ++i)
        for (const std::string& k : book.entries[i].keys) keys.push_back(Key{k, i});
    // Leaves must hold ascending keys, and string comparison treats bytes as unsigned, so 0xA1
    // sorts after 0x7E. The stable sort keeps entries with equal keys in the book's order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
    const int fixed = book.fixedKeyLength;
    std::vector<std::string> leaves;
    std::vector<std::string> greatest;
    std::string leaf;
    int count = 0;
    // Finishes the current leaf: puts the entry count in its header, fills the page and notes its
    // greatest key for the root. With no entries it does nothing, so a book without keys gets no
    // leaf.
    auto close_leaf = [&](const std::string& last) {
        if (count == 0) return;
        Put16(leaf, 2, count);
        leaf.resize(kPage, '\0');
        leaves.push_back(leaf);
        greatest.push_back(last);
        count = 0;
    };
    std::string last;
    for (const Key& k : keys) {
        std::string entry;
        if (book.groupLeaves) entry.push_back('\0');
        // The length is a single byte, so a key of variable length may have at most 255 bytes.
        if (book.groupLeaves || fixed == 0) entry.push_back(char(k.key.size()));
        std::string key = k.key;
        if (!book.groupLeaves && fixed > 0) key.resize(size_t(fixed), '\0');
        entry += key;
        entry += Pos6(positions.textPositions[k.entry]);
        entry += Pos6(positions.headingPositions[k.entry]);
        // A leaf is closed before the entry that would overflow it. With two-byte keys of variable
        // length an entry takes 1 + 2 + 6 + 6 = 15 bytes, so 136 fit after the 4-byte header and
        // the 137th opens a new page.
        if (count > 0 && leaf.size() + entry.size() > size_t(kPage)) close_leaf(last);
        if (count == 0) {
            leaf.assign(4, '\0');
            leaf[0] = char(book.groupLeaves ? 0x90 : 0x80);
            leaf[1] = char(book.groupLeaves ? 0 : fixed);
        }
        leaf += entry;
        ++count;
        // Set only after the overflow check, so close_leaf gets the key that really ended the
        // page. As keys ascend, that is the page's greatest.
        last = k.key;
    }
    close_leaf(last);
    // Plain leaves mark the first (0x40) and the last (0x20) page of their
    // level, as readers that walk on from page to page expect.
    if (!book.groupLeaves)
        for (size_t i = 0; i < leaves.size(); ++i)
            leaves[i][0] = char(0x80 | (i == 0 ? 0x40 : 0) | (i + 1 == leaves.size() ? 0x20 : 0));
    // The image ends on a page boundary here and leaves follow without gaps, so leaf i is page
    // first_leaf_page + i, as the root's entries assume.
    int64_t first_leaf_page = int64_t(image.size()) / kPage + 1;
    for (const std::string& l : leaves) image += l;
    // The root: greatest keys, NUL-padded to one length.
    size_t root_length = 0;
    for (const std::string& g : greatest) root_length = std::max(root_length, g.size());
    std::string root(4, '\0');
    root[0] = 0x60;   // the only page of its level
    root[1] = char(root_length);
    Put16(root, 2, int(greatest.size()));
    for (size_t i = 0; i < greatest.size(); ++i) {
        std::string g = greatest[i];
        g.resize(root_length, '\0');
        root += g;
        std::string page(4, '\0');
        Put32(page, 0, uint32_t(first_leaf_page + int64_t(i)));
        root += page;
    }
    // The root is a single page, so all its entries must fit: with two-byte keys each takes 6
    // bytes, which allows 340 leaves.
    root.resize(kPage, '\0');
    int64_t root_page = int64_t(image.size()) / kPage + 1;
    image += root;
    // Index table.
    struct Record {
        int id;
        int64_t page;
    };
    // At most three are used: the index or the table that wraps it, and two fonts.
    Record records[4];
    int record_count = 0;
    int64_t multi_page = 0;
    // Adds one level: page 1 then points to this table, and the table's record at byte 48 points
    // to the root, with the id first and the page two bytes on, as in page 1.
    if (book.multiSearch) {
        multi_page = int64_t(image.size()) / kPage + 1;
        std::string table(kPage, '\0');
        Put16(table, 0, 1);
        table[16] = 1;   // one sub-index in the group
        table[48] = char(book.indexId);
        Put32(table, 50, uint32_t(root_page));
        image += table;
        records[record_count++] = Record{0xFF, multi_page};
    } else {
        records[record_count++] = Record{book.indexId, root_page};
    }
    // Only this layout keeps fonts in the image. Each page number is taken before its font is
    // appended, and FontImage returns whole pages, so the second one is right too.
    if (book.layout == WLayout::kEB) {
        if (book.wide) {
            records[record_count++] = Record{0xF1, int64_t(image.size()) / kPage + 1};
            image += FontImage(*book.wide);
        }
        if (book.narrow) {
            records[record_count++] = Record{0xF2, int64_t(image.size()) / kPage + 1};
            image += FontImage(*book.narrow);
        }
    }
    // Page 1 can be filled only now that every page is known. Record i starts at 16 + 16 * i, so
    // record 1 has its id at 32 and its page at 34 to 37.
    Put16(image, 0, record_count);
    for (int i = 0; i < record_count; ++i) {
        image[size_t(16 + i * 16)] = char(records[i].id);
        Put32(image, size_t(16 + i * 16 + 2), uint32_t(records[i].page));
    }
    if (written) *written = positions;
    return image;
}

WrittenBook WriteBook(const WBook& book, const std::string& folder) {
    WrittenBook written;
    std::string image = BookImage(book, &written);
    // The folder name must not be empty, since back() needs a character.
    std::string dir = folder.back() == '/' ? folder : folder + "/";
    MakeDirs(dir);
    // Exactly the field's size, padded with NUL or cut, so replacing that many bytes never changes
    // the catalog's length.
    auto title_bytes = [&](size_t size) {
        std::string t = book.title;
        t.resize(size, '\0');
        return t;
    };
    if (book.layout == WLayout::kSplit) {
        // Start pages of the three files, counted from 0. The third begins at byte 1401 * 2048 =
        // 2869248, so a text placed just below that address runs from one file into the next.
        static const std::pair<int64_t, const char*> kRows[] = {{0, "START"}, {1, "index/KANA.IDX"},
                                                               {1401, "index/HYOKI.IDX"}};
        for (size_t i = 0; i < 3; ++i) {
            size_t from = size_t(kRows[i].first) * kPage;
            size_t to = i + 1 < 3 ? size_t(kRows[i + 1].first) * kPage : image.size();
            // A small image ends before the third file begins, and that file is then not written.
            if (from >= image.size()) break;
            WriteFile(dir + kRows[i].second, image.substr(from, std::min(to, image.size()) - from));
        }
        std::string catalog(4 + 164, '\0');
        catalog.replace(6, 80, title_bytes(80));
        written.catalog = dir + "CATALOG/CATALOG1";
        WriteFile(written.catalog, catalog);
        return written;
    }
    if (book.layout == WLayout::kEB) {
        std::string catalog(16 + 40 * size_t(book.subbooks), '\0');
        Put16(catalog, 0, book.subbooks);
        for (int s = 0; s < book.subbooks; ++s) {
            size_t at = 16 + size_t(s) * 40;
            catalog.replace(at + 2, 30, title_bytes(30));
            std::string name = book.folder;
            // The field holds eight characters, padded with spaces, while the path below uses the
            // full name. A longer folder name would leave the catalog naming another folder.
            name.resize(8, ' ');
            catalog.replace(at + 32, 8, name);
        }
        written.catalog = dir + "CATALOG";
        WriteFile(written.catalog, catalog);
        WriteFile(dir + book.folder + "/START", image);
        return written;
    }
    std::string catalog(16 + 164 * size_t(book.subbooks), '\0');
    Put16(catalog, 0, book.subbooks);
    // Every subbook gets the same title and folder, so all of them lead to the one text file.
    // Records are 164 bytes, which puts the second at 16 + 164 = 180.
    for (int s = 0; s < book.subbooks; ++s) {
        size_t at = 16 + size_t(s) * 164;
        catalog[at] = 0x00;
        catalog[at + 1] = 0x01;
        catalog.replace(at + 2, 80, title_bytes(80));
        std::string name = book.folder;
        name.resize(8, ' ');
        catalog.replace(at + 82, 8, name);
        catalog[at + 95] = 1;   // information block (as the producer writes it)
        // These names must match the files written below. A font that is absent leaves its field
        // zero and writes no file.
        if (book.wide) catalog.replace(at + 100, 6, "GAI16F");
        if (book.narrow) catalog.replace(at + 132, 6, "GAI16H");
    }
    written.catalog = dir + "CATALOGS";
    WriteFile(written.catalog, catalog);
    WriteFile(dir + book.folder + "/DATA/HONMON", image);
    if (book.wide) WriteFile(dir + book.folder + "/GAIJI/GAI16F", FontImage(*book.wide));
    if (book.narrow) WriteFile(dir + book.folder + "/GAIJI/GAI16H", FontImage(*book.narrow));
    return written;
}

}  // namespace yovu_test
