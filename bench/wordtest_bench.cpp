// Time to the first question of a random vocabulary test filtered by the
// memorisation mark and a level range over a 500,000-entry dictionary,
// beside SQLite fetching one random matching row of the same words
// (ORDER BY random() LIMIT 1 over the same keys and attributes), in one run.
// Every third word carries the mark; levels run 0..15.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "dictionary/dic_header.h"
#include "groups/multi_qarn.h"
#include "vocabtest/test_stat.h"
#include "vocabtest/word_source.h"
#include "vocabtest/wtest_setting.h"

namespace {

constexpr int kWords = 500000;
// Both ends are included, here and in the SQL BETWEEN, so 6 of the 16 levels qualify.
constexpr int kLow = 4, kHigh = 9;

// Padding to seven digits makes text order equal number order (42 becomes w0000042), which the
// load in key order relies on.
std::string Word(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "w%07d", i);
    return name;
}
// The low four bits hold the level and 0x20 the mark: 9 gives 0x29, level 9 and marked, while 20
// gives 0x04, level 4 without it. The pattern repeats every 48 words, 6 of which pass both
// filters, so about one word in eight matches.
uint8_t AttrOf(int i) { return static_cast<uint8_t>((i % 16) | (i % 3 == 0 ? 0x20 : 0)); }

struct Fixture {
    std::string folder;
    std::unique_ptr<MultiQarn> group;
    sqlite3* db = nullptr;

    Fixture() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qarn-wtest-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        const std::u16string path = Utf8ToU16(folder + "/big.dic");
        Qarn q;
        if (q.Create(path.c_str(), u"B", 0, DicHeader::kTypeKeyCoding, 0) != 0) std::abort();
        q.Close();
        if (q.Open(path.c_str(), QarnBase::kReadWrite) != 0) std::abort();
        sqlite3_open((folder + "/big.db").c_str(), &db);
        // The open BEGIN puts all the inserts into one transaction, sparing a commit per row. Only
        // word is indexed, so the query on mark and level has to scan the table.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                         "CREATE TABLE w(word TEXT PRIMARY KEY, mark INT, level INT, tr TEXT);"
                         "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO w VALUES(?,?,?,?)", -1, &insert, nullptr);
        // Deferred writes, in key order: the bulk load of a new dictionary.
        q.SetFastMode(false, true);
        for (int i = 0; i < kWords; ++i) {
            const std::string w = Word(i);
            const std::string tr = "translation of " + w;
            Japa e;
            e.translation = Utf8ToU16(tr).c_str();
            e.attribute = AttrOf(i);
            if (q.Record(Utf8ToU16(w).c_str(), &e, false) != 0) std::abort();
            // SQLITE_TRANSIENT makes SQLite copy the text, as w is gone after this pass while the
            // binding outlives it.
            sqlite3_bind_text(insert, 1, w.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, (AttrOf(i) & 0x20) ? 1 : 0);
            sqlite3_bind_int(insert, 3, AttrOf(i) & 15);
            sqlite3_bind_text(insert, 4, tr.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // Writes were deferred during the load, so they are flushed and the file closed before the
        // group opens it.
        q.Flush();
        q.Close();
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        group = std::make_unique<MultiQarn>();
        if (group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) std::abort();
    }
    // The group and the database are closed before their folder is deleted.
    ~Fixture() {
        group.reset();
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
    }
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops
// so that the load is not measured.
Fixture& The() {
    static Fixture f;
    return f;
}

void BM_FirstQuestion(benchmark::State& state) {
    Fixture& f = The();
    TestDicSelection all;
    WTestSetting s;
    s.Number = 20;
    s.FMemory = true;
    s.FLevel = true;
    s.Level1 = kLow;
    s.Level2 = kHigh;
    s.Selection = &all;
    uint32_t seed = 1;
    for (auto _ : state) {
        // The source and the statistics are made anew in each iteration, so their setup counts
        // towards the time to the first question. Seeds run 1, 2, 3 and so on, giving repeatable
        // but different starts.
        TWSearchDic source(f.group.get(), nullptr);
        source.StartRandom(seed++);
        TestStat stat(0, 4);
        stat.SetLimit(s.Number);
        while (stat.collected() == 0 && !stat.ended()) source.NextWord(stat, s);
        benchmark::DoNotOptimize(stat.collected());
    }
    Qarn* d = f.group->Dic(0);
    state.counters["blocks"] = d && d->header() ? static_cast<double>(d->header()->IndexBlocks()) : 0;
}
BENCHMARK(BM_FirstQuestion)->Unit(benchmark::kMicrosecond);

void BM_SqliteRandomRow(benchmark::State& state) {
    Fixture& f = The();
    sqlite3_stmt* query = nullptr;
    // Prepared once outside the loop; the timing covers binding, stepping and resetting, not
    // parsing the SQL.
    sqlite3_prepare_v2(f.db, "SELECT word, tr FROM w WHERE mark=1 AND level BETWEEN ? AND ? ORDER BY random() LIMIT 1",
                       -1, &query, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(query, 1, kLow);
        sqlite3_bind_int(query, 2, kHigh);
        // The column pointer is valid only until the statement is reset, so it is used before
        // that.
        if (sqlite3_step(query) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(query, 0));
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
}
BENCHMARK(BM_SqliteRandomRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
