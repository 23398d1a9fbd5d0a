// Longest-match search of the standard processor at every word position of
// a 10,000-word English-like text against a 150,000-headword in-memory
// group, as the pop-up search calls it: the text from the pointed word over
// the next 20 words, the two words before it as context, the pop-up flags
// with the suffix option. Words and text are generated deterministically;
// about a third of the text's words carry an inflection ending, and one
// headword in ten is a two-word phrase.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "headword_group.h"
#include "langproc/langproc_std.h"
#include "langproc/match_info.h"

namespace {

constexpr int kHeadwords = 150000;
constexpr int kTextWords = 10000;
constexpr int kWindowWords = 20;
constexpr uint32_t kPopupFlags = 0x080405F0 | 0xF000;

struct Rng {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
};

std::u16string MakeWord(Rng& rng) {
    static const char* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n", "p", "r",
                                          "s", "t", "v", "w", "st", "tr", "pl", "gr", "sh", "ch", "th"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "io"};
    std::u16string w;
    int syllables = 1 + static_cast<int>(rng.Next() % 3);
    for (int i = 0; i < syllables; ++i) {
        for (const char* p = kOnsets[rng.Next() % std::size(kOnsets)]; *p; ++p) w.push_back(static_cast<char16_t>(*p));
        for (const char* p = kVowels[rng.Next() % std::size(kVowels)]; *p; ++p) w.push_back(static_cast<char16_t>(*p));
    }
    if (rng.Next() % 2) w.push_back(u"nrtlpm"[rng.Next() % 6]);
    return w;
}

struct Data {
    std::vector<std::u16string> words;  // single-word headwords
    std::vector<std::u16string> phrases;
    std::u16string text;
    std::vector<size_t> starts;  // start of each word of the text
};

const Data& TheData() {
    static const Data data = [] {
        Data d;
        Rng rng;
        std::unordered_set<std::u16string> seen;
        while (static_cast<int>(d.words.size() + d.phrases.size()) < kHeadwords) {
            std::u16string w = MakeWord(rng);
            if (!d.words.empty() && rng.Next() % 10 == 0) w = d.words[rng.Next() % d.words.size()] + u' ' + w;
            if (!seen.insert(w).second) continue;
            (w.find(u' ') == std::u16string::npos ? d.words : d.phrases).push_back(w);
        }
        static const char16_t* const kEndings[] = {u"s", u"ed", u"ing", u"er"};
        for (int i = 0; i < kTextWords; ++i) {
            if (!d.text.empty()) d.text += (rng.Next() % 12 == 0) ? u", " : u" ";
            d.starts.push_back(d.text.size());
            if (rng.Next() % 8 == 0) {
                d.text += d.phrases[rng.Next() % d.phrases.size()];
                d.starts.push_back(d.text.find(u' ', d.starts.back()) + 1);
                ++i;
                continue;
            }
            d.text += d.words[rng.Next() % d.words.size()];
            if (rng.Next() % 3 == 0) d.text += kEndings[rng.Next() % 4];
        }
        return d;
    }();
    return data;
}

void BM_SearchLongestEveryPosition(benchmark::State& state) {
    const Data& d = TheData();
    TLangProcStd proc;
    lptest::HeadwordGroup group(&proc);
    for (const std::u16string& w : d.words) group.Add(w);
    for (const std::u16string& w : d.phrases) group.Add(w);
    group.CheckPrefix(u"a");  // sorts the headwords outside the timing

    int64_t positions = 0, found = 0;
    std::u16string window;
    MatchArray matches;
    for (auto _ : state) {
        for (size_t k = 0; k < d.starts.size(); ++k) {
            size_t context = d.starts[k >= 2 ? k - 2 : 0];
            size_t end = k + kWindowWords < d.starts.size() ? d.starts[k + kWindowWords] - 1 : d.text.size();
            window.assign(d.text, context, end - context);
            const char16_t* text = window.c_str() + (d.starts[k] - context);
            matches.Clear();
            int r = proc.SearchLongest(&group, text, k > 0 ? window.c_str() : nullptr, 0, kPopupFlags, &matches);
            if (r > 0) ++found;
            ++positions;
        }
    }
    state.SetItemsProcessed(positions);
    state.counters["found_share"] = positions ? static_cast<double>(found) / static_cast<double>(positions) : 0;
    state.counters["s_per_lookup"] = benchmark::Counter(static_cast<double>(positions),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                         benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SearchLongestEveryPosition)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
