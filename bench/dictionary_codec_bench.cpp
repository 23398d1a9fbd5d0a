// Entry codec throughput: encodes and decodes 100,000 entries of Latin and
// Japanese text (50-2,000 characters each; two in five also carry an
// example and a pronunciation), as the index-and-data layer does when it
// writes and reads records. Reports entries/s and MB/s of record bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dictionary/japa.h"

namespace {

constexpr int kEntries = 100000;
constexpr uint32_t kFlags = kEncodeWideLengths;
// Works out to 33,553,344. The records and the timed encoding must use the same flags and limit,
// since the byte rate of the latter is taken from the size of the former.
constexpr uint32_t kMaximum = 1024u * 0x7FFF - 64;

std::u16string MakeText(std::mt19937& gen, size_t units, bool japanese) {
    static const char16_t* latin[] = {u"the ", u"dictionary ", u"meaning ", u"of ", u"a ", u"word, ", u"used ",
                                      u"in ", u"sentence ", u"(noun) ", u"example; ", u"translation "};
    // Both tables hold twelve words, which the modulus in the loop below relies on; a table made
    // shorter would be read past its end.
    static const char16_t* japanese_words[] = {u"\u8f9e\u66f8", u"\u306e", u"\u610f\u5473", u"\u3092",
                                               u"\u8abf\u3079\u308b", u"\u3002", u"\u82f1\u8a9e", u"\u3068",
                                               u"\u65e5\u672c\u8a9e", u"\u3001", u"\u30c6\u30ad\u30b9\u30c8",
                                               u"\u4f8b\u6587"};
    std::u16string text;
    while (text.size() < units) text += japanese ? japanese_words[gen() % 12] : latin[gen() % 12];
    // The last word usually overshoots, so the text is cut to exactly the requested length,
    // perhaps inside a word. All characters are in the BMP, so no surrogate pair can be split.
    text.resize(units);
    return text;
}

// The three vectors run in parallel: index i gives an entry, its encoded record and the length
// form that Decode must be told for it.
struct Corpus {
    std::vector<std::unique_ptr<Japa>> entries;
    std::vector<std::vector<uint8_t>> records;  // data bytes and the attribute byte
    std::vector<bool> wide;
    size_t record_bytes = 0;

    Corpus() {
        // The fixed seed repeats the same entries from run to run with the same standard library.
        std::mt19937 gen(2026);
        std::uniform_int_distribution<size_t> length(50, 2000);
        std::vector<uint8_t> buffer(1 << 20);
        for (int i = 0; i < kEntries; ++i) {
            auto e = std::make_unique<Japa>();
            bool japanese = (i & 1) != 0;
            e->translation = MakeText(gen, length(gen), japanese).c_str();
            if (gen() % 5 < 2) {
                e->example = MakeText(gen, 20 + gen() % 200, !japanese).c_str();
                e->pronunciation = MakeText(gen, 5 + gen() % 30, false).c_str();
            }
            e->attribute = static_cast<uint8_t>(gen() % 16);
            int64_t n = e->Encode(buffer.data(), buffer.size(), kFlags, kMaximum);
            size_t len = static_cast<size_t>(n & 0x7FFFFFFF);
            // The low 31 bits of the result are the data length, and the attribute byte follows
            // the data. With 100 data bytes, 101 are copied, and BM_DecodeEntries later passes 100
            // and the last byte separately.
            records.emplace_back(buffer.begin(), buffer.begin() + static_cast<long>(len) + 1);
            wide.push_back((n & kEncodedWideLengths) != 0);
            record_bytes += len;
            entries.push_back(std::move(e));
        }
    }
};

Corpus& TheCorpus() {
    static Corpus corpus;
    return corpus;
}

void BM_EncodeEntries(benchmark::State& state) {
    Corpus& c = TheCorpus();
    for (auto _ : state) {
        for (auto& e : c.entries) {
            uint32_t n = 0;
            const uint8_t* bytes = e->EncodeShared(&n, kFlags, kMaximum, nullptr);
            benchmark::DoNotOptimize(bytes);
        }
    }
    // One iteration handles the whole corpus, and kIsRate divides by the elapsed time: 10
    // iterations in 2 seconds give 500,000 entries/s.
    state.counters["entries/s"] = benchmark::Counter(double(kEntries) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(c.record_bytes) * state.iterations());
}

void BM_DecodeEntries(benchmark::State& state) {
    Corpus& c = TheCorpus();
    // One object takes every decoded entry, so constructing and destroying an entry per record is
    // not timed.
    Japa out;
    for (auto _ : state) {
        for (size_t i = 0; i < c.records.size(); ++i) {
            const std::vector<uint8_t>& r = c.records[i];
            out.Decode(r.data(), static_cast<uint32_t>(r.size() - 1), nullptr, c.wide[i], r.back());
            benchmark::DoNotOptimize(out.translation.data());
        }
    }
    state.counters["entries/s"] = benchmark::Counter(double(kEntries) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(c.record_bytes) * state.iterations());
}

}  // namespace

BENCHMARK(BM_EncodeEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntries)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
