// EPWing: the reader of one subbook of an EPWING or EB book. It reads the
// catalog (subbook count, titles, folders), opens the subbook's text file
// (or, in the split-file layout, the fixed files that together hold the
// text), finds its indexes through the index table on page 1, loads the
// 16-dot gaiji fonts and the gaiji conversion tables, and caches the top
// level of the default word-search index. It gives the decoder and the
// searches a positioned byte stream addressed by book positions:
// (page - 1) * 2048 + offset.
//
// Every number read from the book is checked before it is used: counts
// against the page, pages against the file, nesting against fixed depths.
// A bad book ends a read with -1 or an error number, never more.
//
// Ownership: a reader owns its streams, fonts and tables; the book handle
// (driver.h) owns the readers. Threads: one thread at a time.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/book_stream.h"
#include "engine/gaiji_font.h"
#include "engine/gaiji_table.h"
#include "yovu.h"

namespace yovu {

// Book flags.
inline constexpr uint32_t kBookLatin = 0x400;
inline constexpr uint32_t kBookSingle = 0x1000;
inline constexpr uint32_t kBookEB = 0x2000;
inline constexpr uint32_t kBookSplit = 0x4000;

inline constexpr int kPageSize = 2048;

// Error numbers of a reader.
enum BookError : int {
    kErrNoCatalog = 1,
    kErrSubbookRange = 2,
    kErrTextFile = 3,
    kErrNoWordIndex = 4,
    kErrSplitFile = 5,
    kErrBeforeSplit = 6,
    kErrSeek = 7,
};

struct TopIndexEntry {
    int32_t page;
    std::string key;
};

// The part shared with the font reader: error, flags, and the code
// converter of the book's character set.
class EPWingControl {
public:
    int error = 0;
    uint32_t flags = 0;
    bool Latin() const { return (flags & kBookLatin) != 0; }
    // JIS X 0208 to Shift-JIS for JIS books; the code itself for latin books.
    uint16_t ConvertCode(uint16_t code) const;
};

class EPWing : public EPWingControl {
public:
    EPWing();
    virtual ~EPWing();
    EPWing(const EPWing&) = delete;
    EPWing& operator=(const EPWing&) = delete;

    // The walk's hit handler: appends an empty text with room for twice the
    // key length plus one characters and the text position while the list
    // has room; answers true.
    virtual bool OnHit(EBSearchInfo* state, const uint8_t* key, int key_length, int64_t heading, int64_t text,
                       EBData* hits);

    // The catalog functions leave the open subbook as it is.
    int CountDocuments(const std::u16string& catalog_path);
    bool GetDocumentTitle(const std::u16string& catalog_path, int subbook, std::u16string& title);
    bool OpenDocument(const std::u16string& catalog_path, int subbook, const std::u16string& gaiji_table);
    void CloseDocument();
    bool IsOpen() const;

    // Stream over the subbook's text, by book position.
    bool Seek(int64_t position);
    bool SeekRelative(int64_t delta);
    int64_t Tell();
    bool SeekPage(int64_t page);
    int ReadByte() {
        if (current_ != nullptr && (flags & kBookSplit) == 0) return current_->ReadByte();
        return ReadByteSplit();
    }
    // -1 at the end.
    int ReadU16();
    // Reads up to 2048 bytes of a page; answers the count (0 on failure).
    int ReadPage(int64_t page, uint8_t* out);
    // The start page of an index id (0xFF tables searched), or -1.
    int64_t FindIndex(uint8_t id);

    // Gaiji font n of the subbook (0 wide 16, 1 narrow 16, ...): loads it
    // into `out`; false when the book has no such font or it is unreadable.
    bool LoadFont(int n, GaijiBitmap& out);
    // Reads the fonts and tables again (the table path may be empty).
    void LoadGaijiFonts();
    void LoadGaijiConverters(const std::u16string& table_path);

    // What the decoder and the searches read.
    const std::string& CatalogFolder() const { return catalog_folder_; }
    int Subbook() const { return subbook_; }
    uint8_t DefaultIndexId() const { return default_index_id_; }
    int64_t DefaultIndexPage() const { return default_index_page_; }
    const std::vector<TopIndexEntry>& TopIndex() const { return top_index_; }

    bool linkCase = false;
    uint32_t options = 1;          // bit 0: "[%04X]" for codes outside JIS X 0208
    std::string newline = "\r";
    GaijiBitmap wideFont;
    GaijiBitmap narrowFont;
    GaijiConverter wideTable;
    GaijiConverter narrowTable;

private:
    struct SubbookInfo {
        std::string folder;     // as named in the catalog
        std::string title;      // raw title bytes, cut at the first NUL
        int64_t entry_offset = 0;
    };
    bool ReadCatalog(const std::u16string& catalog_path, BookStream& catalog);
    bool OpenSubbook(const std::u16string& catalog_path, int subbook, SubbookInfo& info);
    int64_t FindIndexIn(int64_t table_page, uint8_t id, int depth, std::vector<int64_t>& seen);
    int LoadTopIndex(int64_t page, int depth, int& budget);
    BookStream* SplitStream(int row);
    int ReadByteSplit();
    bool LocateFont(int n, BookStream*& stream, int64_t& header_page, std::unique_ptr<BookStream>& own);

    std::string catalog_folder_;
    std::string catalog_file_;
    std::string text_path_;
    int subbook_ = 0;
    std::string subbook_folder_;
    uint8_t default_index_id_ = 0;
    int64_t default_index_page_ = 0;
    std::vector<TopIndexEntry> top_index_;
    BookStream text_;
    BookStream* current_ = nullptr;
    std::vector<std::unique_ptr<BookStream>> split_;
    int64_t split_base_ = 0;      // book address of the current split file's first byte
};

// Decodes a big-endian BCD group of four digits; -1 when a digit is above 9.
int BcdValue(uint16_t group);

}  // namespace yovu
