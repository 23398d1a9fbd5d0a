// The generation-4 engine of the legacy access library beside the native
// engine, on the same word list in one run (bench/gen4_bench.sh installs
// wamerican-huge and prints the ratios). Workloads, both sides alike:
//   BulkInsert   every entry in list order into a new file (the native side
//                through its joined layers, generation 4 in fast mode)
//   ExactLookup  100,000 random keys, half of them absent, hits decoded
//   PrefixRead   10,000 prefixes: position at the first key not below and
//                step through the next 50 records, decoding each
// The legacy side stores each headword's CP932 bytes, the native side its
// key bytes; both take the same probes and prefixes of their own keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "../tests/dictionary/dic_test_util.h"
#include "engine/qarn.h"
#include "foundation/codepage.h"
#include "native_workloads.h"
#include "word_corpus.h"

namespace {

Corpus& TheCorpus() {
    static Corpus corpus(qnapiw::kMaxKey);
    return corpus;
}

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

// The same words as CP932 bytes, with probes and prefixes drawn alike.
struct LegacyCorpus {
    std::vector<std::string> keys, texts, probes, prefixes;
    LegacyCorpus() {
        const char* env = std::getenv("QARN_WORDLIST");
        std::ifstream in(env ? env : "/usr/share/dict/american-english-huge");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            std::u16string w = Utf8ToU16(line);
            char buf[1024];
            int n = WideToMultiByte(kCp932, w.c_str(), static_cast<int>(w.size()), buf, sizeof buf);
            if (n <= 0 || static_cast<size_t>(n) > qnapiw::kMaxKey) continue;
            keys.emplace_back(buf, static_cast<size_t>(n));
            texts.push_back("An entry for " + keys.back() + ", with a short translation.");
        }
        std::mt19937 rng(2026);
        for (int i = 0; i < 100000; ++i) {
            std::string k = keys[rng() % keys.size()];
            if (i % 2) k += "\x7f\x7f";
            probes.push_back(k);
        }
        for (int i = 0; i < 10000; ++i) {
            const std::string& k = keys[rng() % keys.size()];
            prefixes.push_back(k.substr(0, std::min<size_t>(k.size(), 3)));
        }
    }
};

LegacyCorpus& Legacy() {
    static LegacyCorpus c;
    return c;
}

// ------------------------------------------------------------------ native

DicSession& OpenNative() { return NativeDictionary(TheCorpus(), Folder().File16("native.dic")); }

void BM_Native_BulkInsert(benchmark::State& state) {
    NativeBulkInsertBench(state, TheCorpus(), Folder().File16("native-bulk.dic"));
}

void BM_Native_ExactLookup(benchmark::State& state) { NativeExactLookupBench(state, TheCorpus(), OpenNative().dic); }

void BM_Native_PrefixRead(benchmark::State& state) { NativePrefixReadBench(state, TheCorpus(), OpenNative().dic); }

// ------------------------------------------------------------ generation 4

void BuildGen4(const std::string& path) {
    LegacyCorpus& c = Legacy();
    std::remove(path.c_str());
    qnapiw::Qarn q;
    Require(q.Create(path, "", 0), "generation-4 Create");
    q.SetFastMode(true);
    qnapiw::Japa entry;
    entry.attribute = 0;
    for (size_t i = 0; i < c.keys.size(); ++i) {
        entry.translation = c.texts[i];
        Require(q.Record(c.keys[i], &entry), "generation-4 Record", static_cast<long>(i));
    }
    q.Close();
}

qnapiw::Qarn& Gen4Dictionary() {
    static qnapiw::Qarn* q = [] {
        std::string path = Folder().File("gen4.dic");
        BuildGen4(path);
        auto* dic = new qnapiw::Qarn;
        Require(dic->OpenReadOnly(path), "generation-4 OpenReadOnly");
        return dic;
    }();
    return *q;
}

void BM_Gen4_BulkInsert(benchmark::State& state) {
    for (auto _ : state) BuildGen4(Folder().File("gen4-bulk.dic"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Legacy().keys.size()));
}

void BM_Gen4_ExactLookup(benchmark::State& state) {
    LegacyCorpus& c = Legacy();
    qnapiw::Qarn& q = Gen4Dictionary();
    qnapiw::Japa entry;
    int64_t hits = 0;
    for (auto _ : state)
        for (const std::string& k : c.probes) hits += q.Find(k, &entry) == 1;
    state.counters["hits"] = static_cast<double>(hits / state.iterations());
    state.counters["blocks"] = q.index()->count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.probes.size()));
}

void BM_Gen4_PrefixRead(benchmark::State& state) {
    LegacyCorpus& c = Legacy();
    qnapiw::Qarn& q = Gen4Dictionary();
    qnapiw::Japa entry;
    std::string key;
    q.StartSearch("", qnapiw::kModeAll, nullptr);
    for (auto _ : state) {
        for (const std::string& p : c.prefixes) {
            q.MoveSearch(p, false, true);
            for (int n = 0; n < 50;) {
                int r = q.NextHit(&key, &entry);
                if (r < 0) break;
                if (r == 1) ++n;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.prefixes.size()));
}

BENCHMARK(BM_Native_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Gen4_BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Native_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gen4_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Native_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gen4_PrefixRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
