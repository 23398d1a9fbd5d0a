// A plain dictionary beside the compressed distribution made from it, in one
// run (bench/compressed_bench.sh makes both from a real dictionary):
//   ExactLookup  100,000 of the dictionary's keys, half of them made absent,
//                hits decoded
//   PrefixRead   10,000 3-byte prefixes: position, read the next 50 entries
//   FullWalk     every entry in key order, decoded
// Each workload runs on the plain file (BM_Plain_*) and on the distribution
// (BM_Dist_*); BM_Inflate_* expands, from memory and without any other
// work, exactly the stored blocks the distribution's run of that workload
// read (recorded once before), so that the cost of the reads around the
// inflate can be told apart.
//
//   bench_compressed make PLAIN DIST     writes the distribution
//   bench_compressed PLAIN DIST [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/dictionary/compressed_distribution.h"
#include "dictionary/dic_dec.h"
#include "dictionary/qarn.h"
#include "foundation/strings.h"
#include "native_workloads.h"
#include "word_corpus.h"

namespace {

std::u16string g_plain, g_dist;

Qarn& Opened(const std::u16string& path) {
    static std::map<std::u16string, std::unique_ptr<Qarn>> open;
    auto& q = open[path];
    if (!q) {
        q = std::make_unique<Qarn>();
        if (q->Open(path.c_str(), QarnBase::kReadOnly) != 0) {
            std::fprintf(stderr, "cannot open %s (error %d)\n", U16ToUtf8(path).c_str(), q->error());
            std::exit(1);
        }
    }
    return *q;
}

// The blocks a cursor's buffer took, in order: the reads of a workload.
class Reads : public StepObserver {
public:
    void Step(const AllSearchParam& cursor) override {
        if (!cursor.dataBuf) return;
        const int32_t block = cursor.dataBuf->current_block();
        if (block >= 0 && (blocks.empty() || blocks.back() != block)) blocks.push_back(block);
    }
    std::vector<int32_t> blocks;
};

int64_t FullWalk(IndexData& dic, const Corpus&, StepObserver* observer) {
    AllSearchParam cursor;
    Japa entry;
    __tnstrbufA key;
    static const uint8_t kFirst[1] = {0};
    dic.Jump(kFirst, false, true, &cursor);
    int64_t read = 0;
    for (int r; (r = dic.NextRecord(&key, &entry, &cursor)) >= 0;) {
        if (observer) observer->Step(cursor);
        read += r == 1;
    }
    return read;
}

using Workload = int64_t (*)(IndexData&, const Corpus&, StepObserver*);

Corpus& TheCorpus() {
    static Corpus corpus = [] {
        std::vector<std::string> keys;
        IndexData& dic = Opened(g_plain);
        AllSearchParam cursor;
        Japa entry;
        __tnstrbufA key;
        static const uint8_t kFirst[1] = {0};
        dic.Jump(kFirst, false, true, &cursor);
        for (int r; (r = dic.NextRecord(&key, &entry, &cursor)) >= 0;)
            if (r == 1) keys.emplace_back(key.c_str());
        return Corpus(std::move(keys));
    }();
    return corpus;
}

void Run(benchmark::State& state, const std::u16string& path, Workload work) {
    IndexData& dic = Opened(path);
    const Corpus& c = TheCorpus();
    int64_t items = 0;
    for (auto _ : state) items += work(dic, c, nullptr);
    state.counters["items"] = static_cast<double>(items / static_cast<int64_t>(state.iterations()));
}

// The distribution's bytes and the stored blocks each workload reads.
struct Stored {
    std::vector<uint8_t> bytes;
    uint64_t data = 0;
    uint32_t block_size = 0;
};

const Stored& TheStored() {
    static Stored s = [] {
        Stored out;
        std::ifstream in(U16ToUtf8(g_dist), std::ios::binary);
        out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const DicHeader* h = Opened(g_dist).header();
        out.data = h->DataAreaOffset();
        out.block_size = h->BlockSize();
        return out;
    }();
    return s;
}

void RunInflate(benchmark::State& state, Workload work) {
    // The reads of one run of the workload on a distribution of its own.
    Qarn recorder;
    if (recorder.Open(g_dist.c_str(), QarnBase::kReadOnly) != 0) std::exit(1);
    Reads reads;
    work(recorder, TheCorpus(), &reads);
    recorder.Close();
    const Stored& s = TheStored();
    TDicDec dec;
    std::vector<uint8_t> image(0x7FFFull * s.block_size);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int32_t block : reads.blocks) {
            const uint8_t* run = s.bytes.data() + s.data + uint64_t(static_cast<uint32_t>(block)) * s.block_size;
            const uint32_t blocks = (ReadLE16(run) & 0x7FFF) ? (ReadLE16(run) & 0x7FFF) : 1;
            const size_t run_bytes = size_t{blocks} * s.block_size;
            const uint32_t size = TDicDec::ExpandedSize(run, run_bytes, s.block_size);
            bytes += dec.ExpandBlock(run, run_bytes, image.data(), size);
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["blocks"] = static_cast<double>(reads.blocks.size());
    state.counters["bytes"] = static_cast<double>(bytes / static_cast<int64_t>(state.iterations()));
}

void BM_Plain_ExactLookup(benchmark::State& s) { Run(s, g_plain, NativeLookups); }
void BM_Dist_ExactLookup(benchmark::State& s) { Run(s, g_dist, NativeLookups); }
void BM_Inflate_ExactLookup(benchmark::State& s) { RunInflate(s, NativeLookups); }
void BM_Plain_PrefixRead(benchmark::State& s) { Run(s, g_plain, NativePrefixReads); }
void BM_Dist_PrefixRead(benchmark::State& s) { Run(s, g_dist, NativePrefixReads); }
void BM_Inflate_PrefixRead(benchmark::State& s) { RunInflate(s, NativePrefixReads); }
void BM_Plain_FullWalk(benchmark::State& s) { Run(s, g_plain, FullWalk); }
void BM_Dist_FullWalk(benchmark::State& s) { Run(s, g_dist, FullWalk); }
void BM_Inflate_FullWalk(benchmark::State& s) { RunInflate(s, FullWalk); }

}  // namespace

BENCHMARK(BM_Plain_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dist_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_ExactLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dist_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_PrefixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_FullWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dist_FullWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_FullWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        const int e = MakeCompressedDistribution(Utf8ToU16(argv[2]).c_str(), Utf8ToU16(argv[3]).c_str());
        if (e) std::fprintf(stderr, "cannot make %s: error %d\n", argv[3], e);
        return e ? 1 : 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s make PLAIN DIST | %s PLAIN DIST [benchmark flags]\n", argv[0], argv[0]);
        return 2;
    }
    g_plain = Utf8ToU16(argv[1]);
    g_dist = Utf8ToU16(argv[2]);
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
