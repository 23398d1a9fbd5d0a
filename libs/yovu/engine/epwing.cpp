/*
 * Opens one subbook and then serves its bytes by book position. The catalog fixes the layout flags
 * and the folder, the layout selects either one text stream or a set of split files, and the
 * fonts, conversion tables and cached top index are then read from the opened book. Seek, Tell and
 * the byte reads hide the split, so index search and page reads use the same addresses in both
 * layouts. current_ points into text_ or split_, and flags decides how a position is translated,
 * so the two must change together.
 */
#include "engine/epwing.h"

#include <algorithm>
#include <cstring>

#include "engine/code_tables.h"
#include "engine/driver_globals.h"
#include "foundation/path_utils.h"

namespace yovu {

namespace {

// The split-file layout: each file holds the book pages from its start
// page up to the next row's.
struct SplitRow {
    // Counted from 0, unlike the page numbers given to SeekPage: start page 1401 is page 1402
    // there.
    int64_t start_page;
    const char* name;
};
// The rows must stay in ascending order, because Seek takes the last one that starts at or before
// the position. Row 0 is the file that OpenDocument requires.
const SplitRow kSplitRows[] = {
    {0, "START"},
    {1, "index/KANA.IDX"},
    {1401, "index/HYOKI.IDX"},
    {3827, "index/ZKANA.IDX"},
    {5486, "title/ZKANA.TXT"},
    {6939, "index/ZHYOKI.IDX"},
    {10135, "title/ZHYOKI.TXT"},
    {14254, "index/KKANA.IDX"},
    {15890, "title/KKANA.TXT"},
    {17343, "index/KHYOKI.IDX"},
    {20622, "title/KHYOKI.TXT"},
    {24910, "sekai/JOKEN1.TBL"},
    {29378, "sekai/JOKEN2.TBL"},
    {31721, "index/JOKEN.IDX"},
    {57816, "title/JOKEN.TXT"},
    {155892, "sekai/HONMON.DAT"},
    {241585, "copr/COPR.DAT"},
    {241586, "abstract/ABSTRACT.DAT"},
    {241685, "sekai/ZUHAN.DAT"},
    {282316, "gaiji/GAI16.ZEN"},
    {282424, "gaiji/GAI24.ZEN"},
    {282669, "gaiji/GAI16.HAN"},
    {282675, "gaiji/GAI24.HAN"},
};
constexpr int kSplitRowCount = int(sizeof kSplitRows / sizeof kSplitRows[0]);

// Nesting of 0xFF multi-search tables and the entries of the cached top
// index are bounded so that a looping or inflated book cannot hang a call.
constexpr int kMaxTableDepth = 4;
constexpr int kMaxTopEntries = 1 << 20;
constexpr int kTopPageBudget = 1 << 16;

// Keeps the trailing slash, so a relative name can be appended directly; a path without a slash
// gives an empty folder.
std::string NativeFolderOf(const std::u16string& path) {
    std::string native = PathToNative(path.c_str());
    size_t slash = native.rfind('/');
    return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

std::string TrimName(const uint8_t* bytes, int n) {
    std::string s(reinterpret_cast<const char*>(bytes), size_t(n));
    // The length 2 is passed so that the NUL becomes part of the search set; without it the
    // literal would end after the space.
    size_t cut = s.find_first_of(std::string(" \0", 2));
    if (cut != std::string::npos) s.resize(cut);
    return s;
}

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The casts come before the shifts, since a first byte of 0x80 or more would otherwise reach the
// sign bit of an int.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// Takes the digits from the highest nibble down: 0x1234 gives 1234, and 0x12A0 gives -1 at its
// third digit.
int BcdValue(uint16_t group) {
    int value = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        int d = (group >> shift) & 0xF;
        if (d > 9) return -1;
        value = value * 10 + d;
    }
    return value;
}

uint16_t EPWingControl::ConvertCode(uint16_t code) const { return Latin() ? code : JisToSjis(code); }

EPWing::EPWing() = default;

EPWing::~EPWing() { CloseDocument(); }

// A missing or full list drops the hit but still answers true. The text blocks come from calloc,
// so they must be released with free, and the zero fill makes each one an empty string.
bool EPWing::OnHit(EBSearchInfo*, const uint8_t*, int key_length, int64_t, int64_t text, EBData* hits) {
    if (hits == nullptr || hits->count < 0 || hits->count >= hits->capacity || hits->texts == nullptr ||
        hits->positions == nullptr)
        return true;
    size_t units = size_t(key_length) * 2 + 1;
    auto* block = static_cast<char16_t*>(calloc(units, sizeof(char16_t)));
    if (block == nullptr) return true;
    hits->texts[hits->count] = block;
    // The list holds 32-bit positions; one that does not fit is stored as -1 rather than cut.
    hits->positions[hits->count] = text >= 0 && text <= INT32_MAX ? int32_t(text) : -1;
    ++hits->count;
    return true;
}

// Tries the catalog names in order, and the name that opens decides the layout: the first sets no
// layout flag, the second means EB, the third a single split book. The Latin flag is left alone
// here, as it depends on the title. On success the stream is freshly opened, and the callers read
// the subbook count from its start.
bool EPWing::ReadCatalog(const std::u16string& catalog_path, BookStream& catalog) {
    catalog_folder_ = NativeFolderOf(catalog_path);
    flags &= ~(kBookSingle | kBookEB | kBookSplit);
    static const char* const kNames[] = {"CATALOGS", "CATALOG", "CATALOG/CATALOG1"};
    for (int i = 0; i < 3; ++i) {
        std::string path = FindBookFile(catalog_folder_, kNames[i]);
        if (path.empty() || !catalog.Open(path)) continue;
        if (i == 1) flags |= kBookEB;
        if (i == 2) flags |= kBookSingle | kBookSplit;
        catalog_file_ = path;
        return true;
    }
    error = kErrNoCatalog;
    return false;
}

bool EPWing::OpenSubbook(const std::u16string& catalog_path, int subbook, SubbookInfo& info) {
    BookStream catalog;
    if (!ReadCatalog(catalog_path, catalog)) return false;
    bool single = (flags & kBookSingle) != 0, eb = (flags & kBookEB) != 0;
    int count = 1;
    // A single book has no subbook count to read and its one entry starts at byte 4; otherwise a
    // 16-byte header comes first.
    int64_t entries = 4;
    if (!single) {
        int hi = catalog.ReadByte(), lo = catalog.ReadByte();
        if (hi < 0 || lo < 0) {
            error = kErrSubbookRange;
            return false;
        }
        count = hi << 8 | lo;
        entries = 16;
    }
    if (subbook < 0 || subbook >= count) {
        error = kErrSubbookRange;
        return false;
    }
    int entry_size = eb ? 40 : 164, title_size = eb ? 30 : 80;
    // Subbook 2 lies at 16 + 2 * 164 = 344, or at 16 + 2 * 40 = 96 in an EB catalog.
    info.entry_offset = entries + int64_t(subbook) * entry_size;
    uint8_t entry[164] = {};
    // The entry may be cut short after the title. The buffer is zeroed beforehand, so a missing
    // folder name reads as empty instead of as stray bytes.
    if (!catalog.Seek(info.entry_offset) || catalog.Read(entry, entry_size) < 2 + title_size) {
        error = kErrSubbookRange;
        return false;
    }
    const uint8_t* title = entry + 2;
    int length = 0;
    while (length < title_size && title[length] != 0) ++length;
    int letters = 0;
    for (int i = 0; i < length; ++i)
        if (title[i] >= 0x40 && title[i] <= 0x7A) ++letters;
    // The character set is guessed from the title: more than two thirds of its bytes must lie in
    // 0x40 to 0x7A. For 12 bytes the bound is 8, so 9 such bytes make the book Latin. An empty
    // title gives 0 < 0 and counts as JIS.
    if (length * 2 / 3 < letters)
        flags |= kBookLatin;
    else
        flags &= ~kBookLatin;
    info.title.assign(reinterpret_cast<const char*>(title), size_t(length));
    info.folder = single ? std::string("START") : TrimName(entry + 2 + title_size, 8);
    return true;
}

// ReadCatalog overwrites the flags and the folder, which an open subbook still needs for its
// reads, so both are saved first and put back if one is open. An unreadable catalog or count gives
// 0.
int EPWing::CountDocuments(const std::u16string& catalog_path) {
    BookStream catalog;
    uint32_t saved = flags;
    std::string folder = catalog_folder_;
    int count = 0;
    if (ReadCatalog(catalog_path, catalog)) {
        if (flags & kBookSingle) {
            count = 1;
        } else {
            int hi = catalog.ReadByte(), lo = catalog.ReadByte();
            count = hi < 0 || lo < 0 ? 0 : (hi << 8 | lo);
        }
    }
    if (IsOpen()) {
        flags = saved;
        catalog_folder_ = folder;
    }
    return count;
}

bool EPWing::GetDocumentTitle(const std::u16string& catalog_path, int subbook, std::u16string& title) {
    uint32_t saved = flags;
    std::string folder = catalog_folder_;
    SubbookInfo info;
    bool ok = OpenSubbook(catalog_path, subbook, info);
    if (ok) {
        std::string bytes = info.title;
        if (!Latin()) {
            // Each two-byte code is converted in place, as the result also takes two bytes; an odd
            // last byte stays as it is.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                uint16_t code = ConvertCode(uint16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1])));
                bytes[i] = char(code >> 8);
                bytes[i + 1] = char(code & 0xFF);
            }
        }
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        title.clear();
        AppendDecoded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), Latin(), title);
    }
    // Restoring must wait until the title is decoded, because Latin() has to answer for the
    // catalog just read, not for the open subbook.
    if (IsOpen()) {
        flags = saved;
        catalog_folder_ = folder;
    }
    return ok;
}

bool EPWing::IsOpen() const { return current_ != nullptr; }

// The steps depend on each other: the catalog sets the flags that choose the stream, current_ must
// be set before any index lookup, and the gaiji tables need the code ranges of the loaded fonts. A
// book without a word index is closed again, but error keeps the reason, since CloseDocument does
// not reset it.
bool EPWing::OpenDocument(const std::u16string& catalog_path, int subbook, const std::u16string& gaiji_table) {
    CloseDocument();
    subbook_ = subbook;
    error = 0;
    SubbookInfo info;
    if (!OpenSubbook(catalog_path, subbook, info)) return false;
    subbook_folder_ = info.folder;
    if (flags & kBookSplit) {
        split_.clear();
        split_.resize(kSplitRowCount);
        BookStream* first = SplitStream(0);
        if (first == nullptr) {
            error = kErrTextFile;
            return false;
        }
        current_ = first;
        split_base_ = 0;
        text_path_ = first->Path();
    } else {
        text_path_ = FindBookFile(catalog_folder_, info.folder + ((flags & kBookEB) ? "/START" : "/DATA/HONMON"));
        if (text_path_.empty() || !text_.Open(text_path_)) {
            error = kErrTextFile;
            return false;
        }
        current_ = &text_;
    }
    LoadGaijiFonts();
    if (!gaiji_table.empty())
        LoadGaijiConverters(gaiji_table);
    else {
        wideTable.Reset(0, 0, 0);
        narrowTable.Reset(0, 0, 0);
    }
    // In order of preference: the first of these ids found in the book becomes the default index.
    static const uint8_t kWordIndexes[] = {0x91, 0x90, 0x92};
    default_index_id_ = 0;
    for (uint8_t id : kWordIndexes) {
        int64_t page = FindIndex(id);
        if (page >= 0) {
            default_index_id_ = id;
            default_index_page_ = page;
            break;
        }
    }
    if (default_index_id_ == 0) {
        error = kErrNoWordIndex;
        CloseDocument();
        return false;
    }
    top_index_.clear();
    int budget = kTopPageBudget;
    LoadTopIndex(default_index_page_, 0, budget);
    return true;
}

// current_ points into text_ or split_, so it is cleared together with them; IsOpen relies on
// that.
void EPWing::CloseDocument() {
    top_index_.clear();
    wideFont.Clear();
    narrowFont.Clear();
    text_.Close();
    split_.clear();
    current_ = nullptr;
    default_index_id_ = 0;
}

// Split files are opened on first use and stay open until the document closes. A failed open is
// not remembered, so the next call tries again. split_ keeps ownership of the returned stream.
BookStream* EPWing::SplitStream(int row) {
    if (row < 0 || row >= int(split_.size())) return nullptr;
    if (!split_[size_t(row)]) {
        std::string path = FindBookFile(catalog_folder_, kSplitRows[row].name);
        auto stream = std::make_unique<BookStream>();
        if (path.empty() || !stream->Open(path)) return nullptr;
        split_[size_t(row)] = std::move(stream);
    }
    return split_[size_t(row)].get();
}

bool EPWing::Seek(int64_t position) {
    if (current_ == nullptr) return false;
    if (flags & kBookSplit) {
        int row = -1;
        // Position 1401 * 2048 selects index/HYOKI.IDX at offset 0, while one byte less still
        // belongs to index/KANA.IDX. A negative position matches no row.
        for (int i = 0; i < kSplitRowCount; ++i)
            if (kSplitRows[i].start_page * kPageSize <= position) row = i;
        if (row < 0) {
            error = kErrBeforeSplit;
            return false;
        }
        BookStream* stream = SplitStream(row);
        if (stream == nullptr) {
            error = kErrSplitFile;
            return false;
        }
        // The stream and its base change together, as Tell adds the base to the stream's own
        // offset.
        current_ = stream;
        split_base_ = kSplitRows[row].start_page * kPageSize;
        if (!stream->Seek(position - split_base_)) {
            error = kErrSeek;
            return false;
        }
        return true;
    }
    if (!current_->Seek(position)) {
        error = kErrSeek;
        return false;
    }
    return true;
}

bool EPWing::SeekRelative(int64_t delta) {
    int64_t at = Tell();
    return at >= 0 && Seek(at + delta);
}

int64_t EPWing::Tell() {
    if (current_ == nullptr) return -1;
    return current_->Tell() + ((flags & kBookSplit) ? split_base_ : 0);
}

// Pages count from 1, so page 1 is position 0, and a page number of 0 from a book is refused.
bool EPWing::SeekPage(int64_t page) { return page >= 1 && Seek((page - 1) * kPageSize); }

int EPWing::ReadByteSplit() {
    if (current_ == nullptr) return -1;
    int b = current_->ReadByte();
    if (b >= 0) return b;
    // At the end of one split file the next address lies in the next file.
    int64_t at = Tell();
    if (at < 0 || !Seek(at)) return -1;
    return current_->ReadByte();
}

// A lone last byte also gives -1, and it has been consumed by then.
int EPWing::ReadU16() {
    int hi = ReadByte();
    if (hi < 0) return -1;
    int lo = ReadByte();
    if (lo < 0) return -1;
    return hi << 8 | lo;
}

int EPWing::ReadPage(int64_t page, uint8_t* out) {
    if (!SeekPage(page)) return 0;
    int n = current_->Read(out, kPageSize);
    // A page can run past the end of a split file; the remainder is fetched by ReadByte, which
    // moves on to the next file.
    while (n < kPageSize && (flags & kBookSplit)) {
        int b = ReadByte();
        if (b < 0) break;
        out[n++] = uint8_t(b);
    }
    return n;
}

// `seen` is shared by the whole search, so a table page is examined once even when several records
// lead to it, and a loop ends. Page numbers come back as unsigned 32-bit values widened to 64
// bits, so none can be mistaken for -1.
int64_t EPWing::FindIndexIn(int64_t table_page, uint8_t id, int depth, std::vector<int64_t>& seen) {
    if (depth > kMaxTableDepth || std::find(seen.begin(), seen.end(), table_page) != seen.end()) return -1;
    seen.push_back(table_page);
    uint8_t page[kPageSize];
    int n = ReadPage(table_page, page);
    if (n < 16) return -1;
    int count = Be16(page);
    if (depth == 0) {
        // Records start at byte 16, with the id at byte 0 and the start page at bytes 2 to 5. A
        // full page has room for 127 of them, whatever its count says.
        for (int i = 0; i < count && 16 + i * 16 + 6 <= n; ++i) {
            const uint8_t* rec = page + 16 + i * 16;
            if (rec[0] == id) return Be32(rec + 2);
            if (rec[0] == 0xFF) {
                int64_t found = FindIndexIn(Be32(rec + 2), id, depth + 1, seen);
                if (found >= 0) return found;
            }
        }
        return -1;
    }
    // A multi-search table: per group a sub-index count, a 31-byte label,
    // then that many 16-byte records.
    int at = 16;
    for (int g = 0; g < count && at < n; ++g) {
        int subs = page[at];
        // A group with 2 sub-indexes takes 32 + 2 * 16 = 64 bytes, so the group after the first
        // starts at 80.
        at += 32;
        for (int s = 0; s < subs; ++s, at += 16) {
            if (at + 6 > n) return -1;
            const uint8_t* rec = page + at;
            if (rec[0] == id) return Be32(rec + 2);
            if (rec[0] == 0xFF) {
                int64_t found = FindIndexIn(Be32(rec + 2), id, depth + 1, seen);
                if (found >= 0) return found;
            }
        }
    }
    return -1;
}

int64_t EPWing::FindIndex(uint8_t id) {
    std::vector<int64_t> seen;
    return FindIndexIn(1, id, 0, seen);
}

// Collects the entries of the lowest index level it reaches, at most two below the start page, and
// returns how many it added. The budget counts page reads over the whole recursion. A page with
// another id byte adds nothing, which tells the parent level to keep its own entry.
int EPWing::LoadTopIndex(int64_t page_number, int depth, int& budget) {
    if (--budget < 0) return 0;
    uint8_t page[kPageSize];
    int n = ReadPage(page_number, page);
    if (n < 4) return 0;
    uint8_t id = page[0];
    if (id != 0x00 && id != 0x20 && id != 0x40 && id != 0x60) return 0;
    int key_length = page[1];
    int count = Be16(page + 2);
    int entry_size = key_length + 4;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // With a key length of 4 the entries are 8 bytes long and start at 4, 12, 20; the child
        // page follows the key.
        int at = 4 + i * entry_size;
        if (at + entry_size > n || int(top_index_.size()) >= kMaxTopEntries) break;
        const uint8_t* key = page + at;
        int32_t child = int32_t(Be32(page + at + key_length));
        // The last page of a level ends with a sentinel entry (a key of 0xFF
        // bytes) that names the previous entry's child again.
        if (i > 0 && Be32(page + at - 4) == uint32_t(child)) continue;
        // The child's entries replace this one only if there are some. When the budget is spent or
        // the child cannot be used, this entry is kept, so the cache gets coarser there but has no
        // gap.
        if (depth < 2) {
            int below = LoadTopIndex(child, depth + 1, budget);
            if (below > 0) {
                kept += below;
                continue;
            }
        }
        int len = key_length;
        while (len > 0 && key[len - 1] == 0) --len;
        top_index_.push_back(TopIndexEntry{child, std::string(reinterpret_cast<const char*>(key), size_t(len))});
        ++kept;
    }
    return kept;
}

void EPWing::LoadGaijiFonts() {
    wideFont.Clear();
    narrowFont.Clear();
    LoadFont(0, wideFont);
    LoadFont(1, narrowFont);
}

// Call this after LoadGaijiFonts, because the tables are loaded for the code ranges of the current
// fonts; a font that did not load passes zeros.
void EPWing::LoadGaijiConverters(const std::u16string& table_path) {
    wideTable.Load(table_path, wideFont.first, wideFont.last, wideFont.count, true);
    narrowTable.Load(table_path, narrowFont.first, narrowFont.last, narrowFont.count, false);
}

// For an EB book `stream` is the reader's own text_ and `own` stays empty. Otherwise `own` holds
// the font file and `stream` merely points to it, so the caller must keep `own` alive while
// reading.
bool EPWing::LocateFont(int n, BookStream*& stream, int64_t& header_page, std::unique_ptr<BookStream>& own) {
    if (flags & kBookEB) {
        static const uint8_t kFontIndexes[] = {0xF1, 0xF2, 0xF3, 0xF4};
        if (n < 0 || n > 3 || current_ == nullptr) return false;
        header_page = FindIndex(kFontIndexes[n]);
        if (header_page < 1) return false;
        stream = &text_;
        return true;
    }
    if (n < 0 || n > 7 || (flags & kBookSplit)) return false;
    BookStream catalog;
    if (catalog_file_.empty() || !catalog.Open(catalog_file_)) return false;
    uint8_t entry[164];
    // The whole entry is needed here, since the eight font names fill its last 64 bytes.
    if (!catalog.Seek(16 + int64_t(subbook_) * 164) || catalog.Read(entry, 164) != 164) return false;
    // The four even-numbered fonts are named first, then the four odd ones: font 0 is at 100, font
    // 2 at 108, font 1 at 132 and font 7 at 156.
    std::string name = TrimName(entry + 100 + ((n % 2) * 4 + n / 2) * 8, 8);
    if (name.empty()) return false;
    std::string path = FindBookFile(catalog_folder_, subbook_folder_ + "/GAIJI/" + name);
    own = std::make_unique<BookStream>();
    if (path.empty() || !own->Open(path)) return false;
    stream = own.get();
    header_page = 1;
    return true;
}

bool EPWing::LoadFont(int n, GaijiBitmap& out) {
    out.Clear();
    BookStream* stream = nullptr;
    int64_t header_page = 0;
    // Declared outside LocateFont so that a separate font file stays open until the header and
    // glyphs are read.
    std::unique_ptr<BookStream> own;
    if (!LocateFont(n, stream, header_page, own)) return false;
    int64_t keep = stream->Tell();
    EPWGaiji font;
    bool ok = font.ReadHeader(*stream, header_page) && font.LoadBitmap(*stream, out);
    if (stream == &text_) text_.Seek(keep);
    return ok;
}

}  // namespace yovu
