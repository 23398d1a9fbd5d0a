// The book driver beside libeb on one book (YOVU_BENCH_BOOK, the edict
// book of bench/yovu_bench.sh), in one run: 1,000 prefix searches that
// deliver up to 20 hits each, and reading the text of every entry. Both
// readers get the same prefixes (Shift-JIS for the driver, EUC-JP for
// libeb) and the same entry positions.
#include <benchmark/benchmark.h>
#include <eb/eb.h>
#include <eb/error.h>
#include <eb/text.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/epwing.h"
#include "engine/index_search.h"
#include "yovu/iconv_text.h"

namespace {

// Converts one word from UTF-8 to the named code page. Load uses it for the prefixes of both
// readers and for the search words that find the entry positions.
std::string Convert(const char* to, const std::string& utf8) { return yovu_test::Iconv("UTF-8", to, utf8); }

// Holds everything the four benchmarks share. The constructor does all preparation, and ok becomes
// true only in its last step, so an unset variable, a book the driver cannot open or a libeb error
// leaves it false and each benchmark skips itself with an error.
struct Workload {
    std::string book;
    std::vector<std::string> sjis;
    std::vector<std::string> euc;
    std::vector<int32_t> entries;
    yovu::EPWing reader;
    EB_Book eb;
    bool ok = false;

    Workload() {
        const char* dir = getenv("YOVU_BENCH_BOOK");
        if (dir == nullptr) return;
        book = std::string(dir) + "/";
        std::ifstream words(book + "words-0.txt");
        std::vector<std::string> all;
        for (std::string w; std::getline(words, w);) all.push_back(w);
        std::set<std::string> seen;
        // Spreads the samples over the whole word list: 25,500 words give a step of 25, and the
        // cap of 1,000 prefixes ends the loop. Under 1,000 words the division gives 0, so the
        // minimum of 1 keeps the loop moving.
        size_t step = std::max<size_t>(1, all.size() / 1000);
        for (size_t i = 0; i < all.size() && sjis.size() < 1000; i += step) {
            // The first character (a UTF-8 sequence) as the prefix.
            size_t n = 1;
            while (n < all[i].size() && (uint8_t(all[i][n]) & 0xC0) == 0x80) ++n;
            std::string prefix = all[i].substr(0, n);
            // A first character already used is widened to twice its bytes: 3 bytes of kana become
            // 6, two kana. The wider prefix is not entered in seen, so it may occur more than
            // once.
            if (!seen.insert(prefix).second) prefix = all[i].substr(0, std::min(all[i].size(), n * 2));
            // Both lists grow together, so the same index is the same prefix in either encoding.
            sjis.push_back(Convert("CP932", prefix));
            euc.push_back(Convert("EUC-JP", prefix));
        }
        std::u16string catalog(u"");
        // The cast to uint8_t stops sign extension: where char is signed, byte E3 would otherwise
        // become unit FFE3 instead of 00E3.
        for (char c : book + "catalogs") catalog.push_back(char16_t(uint8_t(c)));
        if (!reader.OpenDocument(catalog, 0, u"")) return;
        // Every entry: the first hit of a walk from each search word is the
        // text of that word's entry (a walk delivers text positions only).
        std::set<int32_t> positions;
        // One slot for one hit, since the capacity given below is 1. The set then sorts the
        // positions and drops repeats, so an entry reached from two words is read once per pass.
        char16_t* text = nullptr;
        int32_t pos = 0;
        for (const std::string& w : all) {
            EBData hits{1, 0, &text, &pos, 0};
            EBSearchInfo st{};
            if (yovu::IncSearch(reader, &st, Convert("CP932", w).c_str(), &hits)) positions.insert(pos);
            yovu::ReleaseSearchState(&st);
            free(text);
            // Cleared so that a following word without a hit frees null and not the previous text
            // again.
            text = nullptr;
        }
        entries.assign(positions.begin(), positions.end());
        eb_initialize_library();
        eb_initialize_book(&eb);
        EB_Subbook_Code list[EB_MAX_SUBBOOKS];
        int count = 0;
        ok = eb_bind(&eb, dir) == EB_SUCCESS && eb_subbook_list(&eb, list, &count) == EB_SUCCESS &&
             eb_set_subbook(&eb, list[0]) == EB_SUCCESS;
    }
};

// The static is built on the first call, which each benchmark makes before its timed loop, so the
// loading is never measured and happens once.
Workload& Load() {
    static Workload w;
    return w;
}

void BM_DriverPrefix(benchmark::State& state) {
    Workload& w = Load();
    if (!w.ok) return state.SkipWithError("set YOVU_BENCH_BOOK to a book folder");
    std::vector<char16_t*> texts(20, nullptr);
    std::vector<int32_t> pos(20);
    int64_t hits_total = 0;
    for (auto _ : state) {
        for (const std::string& p : w.sjis) {
            EBData hits{20, 0, texts.data(), pos.data(), 0};
            EBSearchInfo st{};
            // The first call passes the prefix; later ones pass null and continue from the state
            // in st, until there is no more or 20 hits are held.
            bool more = yovu::IncSearch(w.reader, &st, p.c_str(), &hits);
            while (more && hits.count < 20) more = yovu::IncSearch(w.reader, &st, nullptr, &hits);
            yovu::ReleaseSearchState(&st);
            // The caller owns the delivered texts. Freeing them lies inside the timed loop, so it
            // is part of the driver's figure.
            for (int i = 0; i < hits.count; ++i) free(texts[size_t(i)]);
            hits_total += hits.count;
        }
    }
    // Hits per pass, whatever the iteration count: 54,000 hits in 3 iterations show as 18,000.
    // Comparing it with the libeb counter shows whether both searches delivered alike.
    state.counters["hits"] = double(hits_total) / double(state.iterations());
}

void BM_LibebPrefix(benchmark::State& state) {
    Workload& w = Load();
    if (!w.ok) return state.SkipWithError("set YOVU_BENCH_BOOK to a book folder");
    EB_Hit hits[20];
    int64_t hits_total = 0;
    for (auto _ : state) {
        for (const std::string& p : w.euc) {
            int count = 0;
            // One list call asks for at most 20 hits, the driver's limit; a failed search adds
            // nothing. libeb fills in positions here, not texts.
            if (eb_search_word(&w.eb, p.c_str()) == EB_SUCCESS && eb_hit_list(&w.eb, 20, hits, &count) == EB_SUCCESS)
                hits_total += count;
        }
    }
    state.counters["hits"] = double(hits_total) / double(state.iterations());
}

void BM_DriverEveryEntry(benchmark::State& state) {
    Workload& w = Load();
    if (!w.ok) return state.SkipWithError("set YOVU_BENCH_BOOK to a book folder");
    std::u16string text;
    size_t units = 0;
    for (auto _ : state) {
        for (int32_t at : w.entries) {
            // Clearing keeps the string's storage, so later entries seldom need a new allocation.
            text.clear();
            w.reader.Seek(at);
            yovu::DecodeRequest q;
            q.text = &text;
            yovu::DecodeBookText(w.reader, q);
            units += text.size();
        }
    }
    state.counters["entries"] = double(w.entries.size());
    // Uses the sum, so the compiler cannot discard the work that produced it.
    benchmark::DoNotOptimize(units);
}

EB_Error_Code Newline(EB_Book* book, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) {
    return eb_write_text_string(book, "\n");
}
// Success without writing anything makes libeb leave the hooked item out of the text.
EB_Error_Code Nothing(EB_Book*, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) { return EB_SUCCESS; }

// libeb's text with the hooks the tests compare with: line ends written,
// keyword marks and gaiji written as nothing (the entry still ends at the
// next keyword, as the driver's does).
void BM_LibebEveryEntry(benchmark::State& state) {
    Workload& w = Load();
    if (!w.ok) return state.SkipWithError("set YOVU_BENCH_BOOK to a book folder");
    EB_Hookset hookset;
    eb_initialize_hookset(&hookset);
    // The EB_HOOK_NULL entry ends the list for eb_set_hooks and must stay last.
    const EB_Hook hooks[] = {{EB_HOOK_NEWLINE, Newline},     {EB_HOOK_BEGIN_KEYWORD, Nothing},
                             {EB_HOOK_END_KEYWORD, Nothing}, {EB_HOOK_NARROW_FONT, Nothing},
                             {EB_HOOK_WIDE_FONT, Nothing},   {EB_HOOK_NULL, nullptr}};
    eb_set_hooks(&hookset, hooks);
    char buf[8192];
    size_t bytes = 0;
    for (auto _ : state) {
        for (int32_t at : w.entries) {
            // libeb counts 2,048-byte pages from 1, while the driver's position is a plain byte
            // offset: 5000 becomes page 3, offset 904.
            EB_Position p{at / 2048 + 1, at % 2048};
            if (eb_seek_text(&w.eb, &p) != EB_SUCCESS) continue;
            // An entry longer than the buffer takes several reads; the loop ends on an error, an
            // empty read or the entry's stop.
            for (;;) {
                ssize_t len = 0;
                if (eb_read_text(&w.eb, nullptr, &hookset, nullptr, sizeof buf, buf, &len) != EB_SUCCESS || len <= 0) break;
                bytes += size_t(len);
                if (eb_is_text_stopped(&w.eb)) break;
            }
        }
    }
    state.counters["entries"] = double(w.entries.size());
    benchmark::DoNotOptimize(bytes);
    eb_finalize_hookset(&hookset);
}

}  // namespace

BENCHMARK(BM_DriverPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibebPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibebEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
