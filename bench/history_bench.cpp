// Reading a search history of 400,000 lines (10 MB of UTF-8) into the word
// list in the five orders of the history dialog, with the source list the
// dialog keeps. bench/history_bench.sh sets the figures beside
// `cut -f1 | sort | uniq -c | sort -rn` over the same file.
//   --make-file=PATH  writes the history (a fixed seed) and exits
//   QARN_HISTORY      the history to read (made in a temporary folder when unset)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/word_history.h"

namespace {

void MakeHistory(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(41);
    // 60,000 distinct words, the frequent ones near the front.
    std::vector<std::string> words;
    const char* syllables[] = {"ka", "ri", "to", "ne", "sa", "mo", "lu", "pe", "di", "gra", "ven", "sol"};
    for (int i = 0; i < 60000; ++i) {
        std::string w;
        for (int n = i; n > 0 || w.size() < 3; n /= 12) w += syllables[n % 12];
        words.push_back(w);
    }
    size_t bytes = 0;
    for (int line = 0; line < 400000; ++line) {
        // A cubed uniform draw: a few words looked up very often.
        double u = std::uniform_real_distribution<double>(0, 1)(random);
        const std::string& w = words[static_cast<size_t>(u * u * u * 59999)];
        std::string text = w + "\t2024" + std::to_string(1010000 + line % 89999).substr(1) + "00";
        if (line % 7 == 0) text += "\thttps://example.org/" + std::to_string(line % 1000);
        text += "\r\n";
        bytes += text.size();
        out << text;
    }
    std::fprintf(stderr, "%zu bytes\n", bytes);
}

const std::string& HistoryPath() {
    static std::string path = [] {
        if (const char* given = std::getenv("QARN_HISTORY")) return std::string(given);
        std::string made = "/tmp/qarn-history-bench.txt";
        MakeHistory(made);
        return made;
    }();
    return path;
}

void ReadInOrder(benchmark::State& state) {
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    THistoryFile file(__tnstrW(HistoryPath().c_str(), true).c_str());
    size_t words = 0;
    for (auto _ : state) {
        TWordHistory list;
        list.word_only = true;
        TWordUrlList urls;
        if (!file.Read(list, flags, 0, &urls)) state.SkipWithError("cannot read the history");
        words = static_cast<size_t>(list.Count());
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["words"] = static_cast<double>(words);
}

// The dialog's orders: date, count, word, length, source count.
BENCHMARK(ReadInOrder)->ArgName("flags")->Arg(0x8001)->Arg(4)->Arg(2)->Arg(8)->Arg(0x20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--make-file=", 12) == 0) {
            MakeHistory(argv[i] + 12);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
