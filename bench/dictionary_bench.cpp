// A dictionary built from a real word list (one headword a line, UTF-8; the
// file named by QARN_WORDLIST, else /usr/share/dict/american-english-huge),
// in the native file format and, beside it in the same run, in SQLite (a
// WITHOUT ROWID table keyed by the same key bytes). Workloads:
//   BulkInsert   every entry in list order (SQLite: one transaction)
//   ExactLookup  100,000 random keys, half of them absent, hits decoded
//   PrefixRead   10,000 prefixes: position at the first key not below, read
//                the next 50 entries
// Both sides store an entry in its record form (the entry codec's bytes)
// and encode it at each insert and decode it at each read.
// bench/dictionary_bench.sh installs the word list and runs this.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/dictionary/dic_session.h"
#include "../tests/dictionary/dic_test_util.h"
#include "native_workloads.h"
#include "word_corpus.h"
#include "dictionary/kstr.h"

namespace {

Corpus& TheCorpus() {
    static Corpus corpus;
    return corpus;
}

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

// ------------------------------------------------------------------ native

DicSession& OpenNative() { return NativeDictionary(TheCorpus(), Folder().File16("words.dic")); }

void BM_Native_BulkInsert(benchmark::State& state) {
    NativeBulkInsertBench(state, TheCorpus(), Folder().File16("bulk.dic"));
}

void BM_Native_ExactLookup(benchmark::State& state) { NativeExactLookupBench(state, TheCorpus(), OpenNative().dic); }

void BM_Native_PrefixRead(benchmark::State& state) { NativePrefixReadBench(state, TheCorpus(), OpenNative().dic); }

// ------------------------------------------------------------------ SQLite

sqlite3* BuildSqlite(const std::string& path) {
    Corpus& c = TheCorpus();
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    // No durability on either side: the native file is not synced either.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE d(k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO d VALUES(?, ?)", -1, &insert, nullptr);
    // The value is the entry in its record form (data bytes and attribute
    // byte), encoded per insert as the native side does.
    std::vector<uint8_t> record(4096);
    for (size_t i = 0; i < c.keys.size(); ++i) {
        Japa entry;
        entry.translation.tnstrAssign(c.texts[i].c_str(), c.texts[i].size());
        int64_t n = entry.Encode(record.data(), record.size(), kEncodeWideLengths, 0x7FFF0000u);
        if (n < 0) std::abort();
        sqlite3_bind_blob(insert, 1, c.keys[i].data(), static_cast<int>(c.keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, record.data(), static_cast<int>((n & 0x7FFFFFFF) + 1), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

sqlite3* SqliteDictionary() {
    static sqlite3* db = BuildSqlite(Folder().File("words.sqlite"));
    return db;
}

void BM_Sqlite_BulkInsert(benchmark::State& state) {
    Corpus& c = TheCorpus();
    for (auto _ : state) sqlite3_close(BuildSqlite(Folder().File("bulk.sqlite")));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.keys.size()));
}

void BM_Sqlite_ExactLookup(benchmark::State& state) {
    Corpus& c = TheCorpus();
    sqlite3* db = SqliteDictionary();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM d WHERE k = ?", -1, &q, nullptr);
    int64_t hits = 0;
    Japa entry;
    for (auto _ : state) {
        for (const std::string& k : c.probes) {
            sqlite3_bind_blob(q, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            if (sqlite3_step(q) == SQLITE_ROW) {
                const auto* v = static_cast<const uint8_t*>(sqlite3_column_blob(q, 0));
                int n = sqlite3_column_bytes(q, 0);
                entry.Decode(v, static_cast<uint32_t>(n - 1), nullptr, false, v[n - 1]);
                ++hits;
            }
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    state.counters["hits"] = static_cast<double>(hits / state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.probes.size()));
}

void BM_Sqlite_PrefixRead(benchmark::State& state) {
    Corpus& c = TheCorpus();
    sqlite3* db = SqliteDictionary();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, v FROM d WHERE k >= ? ORDER BY k LIMIT 50", -1, &q, nullptr);
    __tnstrbufA key;
    Japa entry;
    for (auto _ : state) {
        for (const std::string& p : c.prefixes) {
            sqlite3_bind_blob(q, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
            while (sqlite3_step(q) == SQLITE_ROW) {
                key.Set(static_cast<const char*>(sqlite3_column_blob(q, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(q, 0)));
                const auto* v = static_cast<const uint8_t*>(sqlite3_column_blob(q, 1));
                int n = sqlite3_column_bytes(q, 1);
                entry.Decode(v, static_cast<uint32_t>(n - 1), nullptr, false, v[n - 1]);
            }
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.prefixes.size()));
}

BENCHMARK(BM_Native_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Native_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Native_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_PrefixRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
