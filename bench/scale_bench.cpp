// Look-up driver for bench/scale_bench.sh: the native dictionary and an
// SQLite table of the same entries, side by side in one run.
//
//   bench_scale probe DIC DB N
//       takes the words of N records of DIC at random (a fixed seed) and,
//       on DIC (opened read-only) and DB (the same entries in the table
//       dict(word TEXT PRIMARY KEY, trans TEXT) WITHOUT ROWID, keyed by the
//       headword), times
//         exact   the look-up of each word, its entry decoded (native:
//                 FindWord of the word as stored; SQLite: SELECT trans
//                 WHERE word = ? of its headword);
//         prefix  for the first three characters of the headwords of the
//                 first 10,000 of those words, positioning
//                 at the first key not below them and reading the next 50
//                 entries (native: Jump and NextRecord; SQLite: SELECT
//                 word, trans WHERE word >= ? ORDER BY word LIMIT 50).
//       SQLite reads through a view of its file, as the native side does.
//       Each is the best of three rounds. Prints one line a workload:
//       name TAB native ns/op TAB SQLite ns/op TAB native hits TAB SQLite
//       hits.
//   bench_scale app import TSV DIC | app check DIC | app optimise DIC
//       the application's own import, check and optimisation, in-process
//       as the program runs them (scale_app.cpp).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "foundation/strings.h"

namespace {

constexpr int kRounds = 3;
constexpr int kPrefixUnits = 3;
constexpr int kPrefixEntries = 50;
// Prefix reads: of the first this many words picked.
constexpr size_t kPrefixProbes = 10000;

// Best seconds of kRounds runs of `run`, which answers its hits.
double Best(const std::function<long()>& run, long* hits) {
    double best = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        *hits = run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// N words of the dictionary's records at random (a fixed seed), as they
// are stored: the headword, a TAB and the word shown.
std::vector<std::u16string> SampleWords(Qarn& q, size_t n) {
    std::vector<std::u16string> picked;
    AllSearchParam cursor;
    if (!q.StartSearch(u"", 4, nullptr, &cursor)) return picked;
    std::mt19937_64 random(62);
    __tnstrW word;
    size_t seen = 0;
    for (int r; (r = q.NextWord(&word, nullptr, &cursor)) != -2;) {
        if (r < 0) break;
        if (r != 1) continue;
        // Reservoir sampling: every record is as likely to be picked.
        if (picked.size() < n) {
            picked.emplace_back(word.view());
        } else if (const size_t at = random() % (seen + 1); at < n) {
            picked[at] = std::u16string(word.view());
        }
        ++seen;
    }
    std::shuffle(picked.begin(), picked.end(), random);
    return picked;
}

// The first kPrefixUnits characters of a UTF-8 headword.
std::string Prefix(const std::string& word) {
    size_t at = 0;
    for (int units = 0; units < kPrefixUnits && at < word.size(); ++units) {
        ++at;
        while (at < word.size() && (static_cast<uint8_t>(word[at]) & 0xC0) == 0x80) ++at;
    }
    return word.substr(0, at);
}

int Probe(const char* dic_path, const char* db_path, size_t n) {
    Qarn q;
    const std::u16string path = Utf8ToU16(dic_path);
    if (q.Open(path.c_str(), QarnBase::kReadOnly) != 0 || !q.EnsureOpenForRead()) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", dic_path, q.error());
        return 1;
    }
    const std::vector<std::u16string> wide = SampleWords(q, n);
    n = wide.size();
    if (n == 0) return 1;
    // The table's key is the headword, the stored word's part before the TAB.
    std::vector<std::string> words;
    std::vector<std::string> prefixes;
    std::vector<std::u16string> wide_prefixes;
    for (const std::u16string& w : wide) {
        words.push_back(U16ToUtf8(std::u16string_view(w).substr(0, w.find(u'\t'))));
        if (prefixes.size() < kPrefixProbes) {
            prefixes.push_back(Prefix(words.back()));
            wide_prefixes.push_back(Utf8ToU16(prefixes.back()));
        }
    }
    const size_t p = prefixes.size();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", db_path);
        return 1;
    }
    // Through a view of the file, as the native side reads it.
    sqlite3_exec(db, "PRAGMA mmap_size = 1099511627776", nullptr, nullptr, nullptr);
    sqlite3_stmt* exact = nullptr;
    sqlite3_stmt* range = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT trans FROM dict WHERE word = ?", -1, &exact, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT word, trans FROM dict WHERE word >= ? ORDER BY word LIMIT 50", -1, &range,
                           nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare: %s\n", sqlite3_errmsg(db));
        return 1;
    }

    long native_hits = 0;
    long sqlite_hits = 0;
    Japa entry;
    const double native_exact = Best(
        [&] {
            long hits = 0;
            for (const std::u16string& w : wide) hits += q.FindWord(w.c_str(), &entry) == 1;
            return hits;
        },
        &native_hits);
    const double sqlite_exact = Best(
        [&] {
            long hits = 0;
            size_t bytes = 0;
            for (const std::string& w : words) {
                sqlite3_bind_text(exact, 1, w.data(), static_cast<int>(w.size()), SQLITE_STATIC);
                if (sqlite3_step(exact) == SQLITE_ROW) {
                    bytes += static_cast<size_t>(sqlite3_column_bytes(exact, 0));
                    ++hits;
                }
                sqlite3_reset(exact);
            }
            return bytes > 0 ? hits : 0;
        },
        &sqlite_hits);
    std::printf("exact\t%.1f\t%.1f\t%ld\t%ld\n", native_exact * 1e9 / n, sqlite_exact * 1e9 / n, native_hits,
                sqlite_hits);

    AllSearchParam cursor;
    __tnstrbufA key;
    const double native_prefix = Best(
        [&] {
            long read = 0;
            for (const std::u16string& p : wide_prefixes) {
                kstr k(p.c_str(), q.code_context());
                if (q.JumpKey(k.GetKey(), false, true, &cursor) < 0) continue;
                for (int got = 0; got < kPrefixEntries;) {
                    const int r = q.NextRecord(&key, &entry, &cursor);
                    if (r < 0) break;
                    if (r == 1) ++got, ++read;
                }
            }
            return read;
        },
        &native_hits);
    const double sqlite_prefix = Best(
        [&] {
            long read = 0;
            for (const std::string& p : prefixes) {
                sqlite3_bind_text(range, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
                while (sqlite3_step(range) == SQLITE_ROW) {
                    if (sqlite3_column_bytes(range, 0) + sqlite3_column_bytes(range, 1) > 0) ++read;
                }
                sqlite3_reset(range);
            }
            return read;
        },
        &sqlite_hits);
    std::printf("prefix\t%.1f\t%.1f\t%ld\t%ld\n", native_prefix * 1e9 / p, sqlite_prefix * 1e9 / p, native_hits,
                sqlite_hits);
    sqlite3_finalize(exact);
    sqlite3_finalize(range);
    sqlite3_close(db);
    q.Close();
    return 0;
}

}  // namespace

// The application's bulk passes (scale_app.cpp).
int AppMain(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc == 5 && !std::strcmp(argv[1], "probe"))
        return Probe(argv[2], argv[3], static_cast<size_t>(std::strtoul(argv[4], nullptr, 10)));
    if (argc >= 3 && !std::strcmp(argv[1], "app")) return AppMain(argc, argv);
    std::fprintf(stderr, "usage: bench_scale probe DIC DB N | app ...\n");
    return 2;
}
