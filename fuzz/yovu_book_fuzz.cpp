// Fuzz target: one input is a whole book (catalog, text file, a font file
// and a gaiji table; yovu_book.h), kept in memory behind the file seam and
// opened by the book driver's reader: the catalog calls, the exact,
// incremental and whole-index searches, and the decoding of every hit and
// of a few fixed positions, with references handed to a link list. Any
// crash, sanitizer report, leak or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary_faults/memory_file_io.h"
#include "engine/decoder.h"
#include "engine/driver_globals.h"
#include "engine/epwing.h"
#include "engine/gaiji_font.h"
#include "engine/gaiji_table.h"
#include "engine/index_search.h"
#include "foundation/file_io.h"
#include "yovu_book.h"

namespace {

std::vector<EPHyperLink> g_links;

EPHyperLink* AddLink(void*) {
    if (g_links.size() >= 4096) return nullptr;
    g_links.emplace_back();
    return &g_links.back();
}

struct Hits {
    char16_t* texts[32] = {};
    int32_t positions[32] = {};
    EBData data{32, 0, texts, positions, 0};
    ~Hits() {
        for (int i = 0; i < data.count; ++i) free(texts[i]);
    }
};

void Decode(yovu::EPWing& reader, int64_t position, int limit) {
    if (!reader.Seek(position)) return;
    std::u16string text;
    yovu::DecodeRequest q;
    q.text = &text;
    q.lineLimit = limit;
    q.links = &g_links;
    yovu::DecodeBookText(reader, q);
}

// Walks to the end; more calls than the book has bytes is a loop.
void Walk(yovu::EPWing& reader, EBSearchInfo& state, bool more, EBData* hits, size_t size, bool all) {
    for (size_t guard = 0; more; ++guard) {
        if (guard > size + 64) __builtin_trap();
        more = all ? yovu::AllSearch(reader, &state, hits, false) : yovu::IncSearch(reader, &state, nullptr, hits);
    }
    yovu::ReleaseSearchState(&state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yovu_fuzz::PackedBook book;
    if (!yovu_fuzz::Unpack(data, size, book)) return 0;
    yovu::Globals().hyperLinkAdd = AddLink;
    g_links.clear();
    MemoryFileIo memory;
    auto put = [&memory](const std::string& path, const std::string& bytes) {
        memory.Put(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    put(book.eb ? "/fuzz/CATALOG" : "/fuzz/CATALOGS", book.catalog);
    put(book.eb ? "/fuzz/SUB1/START" : "/fuzz/SUB1/DATA/HONMON", book.text);
    put("/fuzz/SUB1/GAIJI/GAI16F", book.font);
    put("/fuzz/SUB1/GAIJI/GAI16H", book.font);
    put("/fuzz/t.tbl", book.table);
    ScopedFileIo scope(&memory);

    yovu::EPWing reader;
    std::u16string title;
    reader.CountDocuments(u"/fuzz/CATALOGS");
    reader.GetDocumentTitle(u"/fuzz/CATALOGS", 0, title);
    if (!reader.OpenDocument(u"/fuzz/CATALOGS", 0, u"/fuzz/t.tbl")) return 0;
    Hits hits;
    for (const char* key : {"\x82\xA0", "a", "[2422]", "\x83\x41\x81\x5B"}) yovu::IndexSearch(reader, key, &hits.data);
    EBSearchInfo state{};
    Walk(reader, state, yovu::IncSearch(reader, &state, "\x82\xA0", &hits.data), &hits.data, size, false);
    Walk(reader, state, yovu::AllSearch(reader, &state, nullptr, true), nullptr, size, true);
    for (int i = 0; i < hits.data.count; ++i) Decode(reader, hits.positions[i], 0);
    Decode(reader, 2048, 0);
    Decode(reader, 2048 * 2 + 7, yovu::kLineLimitFirst);
    // The tables of the fonts, written back in every format.
    yovu::EPWGaiji font;
    yovu::BookStream stream;
    if (stream.Open("/fuzz/SUB1/GAIJI/GAI16F") && font.ReadHeader(stream, 1)) {
        std::string out;
        bool missing = false;
        yovu::SaveGaijiTable(font, nullptr, out, reader.wideTable, reader.narrowTable, true, false, true, false);
        yovu::SaveGaijiTable(font, nullptr, out, reader.narrowTable, reader.wideTable, false, false, false, true);
        yovu::NeedsExtendedFormat(font, reader.wideTable, &missing);
    }
    return 0;
}
