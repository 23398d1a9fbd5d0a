// The native engine's side of the dictionary benchmarks, shared by those
// that set another store beside it (or a distribution): building the file
// from a word list through the joined layers, exact look-ups with the hits
// decoded, and positioning at prefixes with 50 records read after each.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/dictionary/dic_session.h"
#include "word_corpus.h"

// Ends the benchmark when a step of its set-up answered an error (below
// 0), saying which step, which entry (item, when there is one) and what it
// answered, so that a run that stops on a busy machine tells why.
inline void Require(long result, const char* what, long item = -1) {
    if (result >= 0) return;
    if (item >= 0)
        std::fprintf(stderr, "benchmark set-up: %s of entry %ld answered %ld\n", what, item, result);
    else
        std::fprintf(stderr, "benchmark set-up: %s answered %ld\n", what, result);
    std::abort();
}

inline void BuildNative(const Corpus& c, const std::u16string& path) {
    std::remove(std::string(path.begin(), path.end()).c_str());
    DicSession s;
    Require(s.Create(path), "native Create");
    for (size_t i = 0; i < c.keys.size(); ++i) Require(s.Put(c.keys[i], c.texts[i]), "native Put", static_cast<long>(i));
    Require(s.Close(), "native Close");
}

// The file built once at `path` and kept open read-only.
inline DicSession& NativeDictionary(const Corpus& c, const std::u16string& path) {
    static DicSession* s = [&] {
        BuildNative(c, path);
        auto* session = new DicSession;
        Require(session->Open(path, true), "native Open");
        return session;
    }();
    return *s;
}

// Sees the cursor after each step of a workload (to note the blocks it
// read, say).
class StepObserver {
public:
    virtual ~StepObserver() = default;
    virtual void Step(const AllSearchParam& cursor) = 0;
};

// Looks every probe up; answers the hits.
inline int64_t NativeLookups(IndexData& dic, const Corpus& c, StepObserver* observer = nullptr) {
    AllSearchParam cursor;
    Japa entry;
    int64_t hits = 0;
    for (const std::string& k : c.probes) {
        const auto* key = reinterpret_cast<const uint8_t*>(k.c_str());
        if (dic.Search(key, false, &cursor) == 1 && k == reinterpret_cast<const char*>(cursor.found.key)) {
            dic.ReadRecord(&entry, &cursor);
            ++hits;
        }
        if (observer) observer->Step(cursor);
    }
    return hits;
}

// Positions at every prefix and reads the 50 records after it; answers the
// records read.
inline int64_t NativePrefixReads(IndexData& dic, const Corpus& c, StepObserver* observer = nullptr) {
    AllSearchParam cursor;
    Japa entry;
    __tnstrbufA key;
    int64_t read = 0;
    for (const std::string& p : c.prefixes) {
        dic.Jump(reinterpret_cast<const uint8_t*>(p.c_str()), false, true, &cursor);
        if (observer) observer->Step(cursor);
        for (int n = 0; n < 50;) {
            int r = dic.NextRecord(&key, &entry, &cursor);
            if (observer) observer->Step(cursor);
            if (r < 0) break;
            if (r == 1) ++n;
        }
        read += 50;
    }
    return read;
}

// The three native workloads as benchmark bodies, for the files that set
// another store beside the native engine.
inline void NativeBulkInsertBench(benchmark::State& state, const Corpus& c, const std::u16string& path) {
    for (auto _ : state) BuildNative(c, path);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.keys.size()));
}

inline void NativeExactLookupBench(benchmark::State& state, const Corpus& c, IndexData& dic) {
    int64_t hits = 0;
    for (auto _ : state) hits += NativeLookups(dic, c);
    state.counters["hits"] = static_cast<double>(hits / state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.probes.size()));
}

inline void NativePrefixReadBench(benchmark::State& state, const Corpus& c, IndexData& dic) {
    int64_t read = 0;
    for (auto _ : state) read += NativePrefixReads(dic, c);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.prefixes.size()));
    benchmark::DoNotOptimize(read);
}
