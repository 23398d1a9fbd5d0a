// The generation-5 engine of the Unicode access library beside the native
// engine, on the same word list in one run (bench/gen5_bench.sh installs
// wamerican-huge and prints the ratios). Workloads, both sides alike:
//   BulkInsert   every entry in list order into a new file (the native side
//                through its joined layers, generation 5 in fast mode)
//   ExactLookup  100,000 random keys, half of them absent, hits decoded
//   PrefixRead   10,000 prefixes: position at the first key not below and
//                step through the next 50 records, decoding each
// Keys over 248 bytes (none in the usual word lists) are left out of both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/dictionary/dic_session.h"
#include "../tests/dictionary/dic_test_util.h"
#include "engine/qarn.h"
#include "native_workloads.h"
#include "word_corpus.h"

namespace {

Corpus& TheCorpus() {
    static Corpus corpus(qnapiu::kMaxKey);
    return corpus;
}

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

// ------------------------------------------------------------------ native

DicSession& OpenNative() { return NativeDictionary(TheCorpus(), Folder().File16("native.dic")); }

void BM_Native_BulkInsert(benchmark::State& state) {
    NativeBulkInsertBench(state, TheCorpus(), Folder().File16("native-bulk.dic"));
}

void BM_Native_ExactLookup(benchmark::State& state) { NativeExactLookupBench(state, TheCorpus(), OpenNative().dic); }

void BM_Native_PrefixRead(benchmark::State& state) { NativePrefixReadBench(state, TheCorpus(), OpenNative().dic); }

// ------------------------------------------------------------ generation 5

void BuildGen5(const std::u16string& path) {
    Corpus& c = TheCorpus();
    std::remove(std::string(path.begin(), path.end()).c_str());
    qnapiu::Qarn q;
    Require(q.Create(path.c_str(), u"", 9, 0), "generation-5 Create");
    q.SetFastMode(false, true);
    qnapiu::Japa entry;
    for (size_t i = 0; i < c.keys.size(); ++i) {
        entry.translation = c.texts[i];
        Require(q.Record(reinterpret_cast<const uint8_t*>(c.keys[i].c_str()), &entry, true), "generation-5 Record",
                static_cast<long>(i));
    }
    q.Close();
}

qnapiu::Qarn& Gen5Dictionary() {
    static qnapiu::Qarn* q = [] {
        std::u16string path = Folder().File16("gen5.dic");
        BuildGen5(path);
        auto* dic = new qnapiu::Qarn;
        Require(dic->OpenReadOnly(path.c_str()), "generation-5 OpenReadOnly");
        return dic;
    }();
    return *q;
}

void BM_Gen5_BulkInsert(benchmark::State& state) {
    for (auto _ : state) BuildGen5(Folder().File16("gen5-bulk.dic"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TheCorpus().keys.size()));
}

void BM_Gen5_ExactLookup(benchmark::State& state) {
    Corpus& c = TheCorpus();
    qnapiu::Qarn& q = Gen5Dictionary();
    qnapiu::Japa entry;
    for (auto _ : state)
        for (const std::string& k : c.probes) q.Find(reinterpret_cast<const uint8_t*>(k.c_str()), &entry);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.probes.size()));
}

void BM_Gen5_PrefixRead(benchmark::State& state) {
    Corpus& c = TheCorpus();
    qnapiu::Qarn& q = Gen5Dictionary();
    qnapiu::Japa entry;
    std::string key;
    q.InitSearch(u"", qnapiu::kModeAll);
    for (auto _ : state) {
        for (const std::string& p : c.prefixes) {
            q.SetSearchPosition(reinterpret_cast<const uint8_t*>(p.c_str()), false, true);
            for (int n = 0; n < 50;) {
                int r = q.StepNext(&key, &entry);
                if (r < 0) break;
                if (r == 1) ++n;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.prefixes.size()));
}

BENCHMARK(BM_Native_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Gen5_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Native_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gen5_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Native_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gen5_PrefixRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
