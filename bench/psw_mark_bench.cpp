// Marking the two-word headwords of a 100,000-word English-like text in a
// Popup Search Window tab (TPopEditFrame::MarkWords with word count 2, as
// the "N個の連語をマーク" command runs it) against a 150,000-headword
// dictionary, beside the bare group look-up (MultiQarn::LangProcSearch) at
// the same word starts, in words per second. One headword in ten is a
// two-word phrase, and the text holds some of them. Runs offscreen in a
// private home; the dictionary is made once, before timing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTextEdit>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "conversion/engine_install.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc_man.h"
#include "langproc/match_info.h"
#include "popup/popup_options.h"
#include "popup/ui/pop_edit_frame.h"

namespace {

constexpr int kHeadwords = 150000;
constexpr int kTextWords = 100000;

// Deterministic: the same words and text in every run.
struct Rng {
    std::mt19937 engine{20260101u};
    uint32_t Next() { return static_cast<uint32_t>(engine()); }
};

std::u16string Syllables(Rng& rng) {
    static const char* const kParts[] = {"ba", "ce", "di", "fo", "gu", "ha", "je", "ki", "lo", "mu", "na", "pe",
                                         "ri", "so", "tu", "va", "we", "ste", "tra", "pli", "gro", "sha", "cho", "thi"};
    std::u16string w;
    const int n = 2 + static_cast<int>(rng.Next() % 3);
    for (int i = 0; i < n; ++i) w += Utf8ToU16(kParts[rng.Next() % 24]);
    return w;
}

struct Fixture {
    std::string home;
    MultiQarn group;
    std::u16string text;
    std::vector<std::pair<int, int>> starts;  // (line, column) of every word start
    std::vector<std::u16string> lines;
};

Fixture& Data() {
    static Fixture f;
    return f;
}

bool Build(Fixture& f) {
    Rng rng;
    std::vector<std::u16string> singles;
    std::vector<std::u16string> phrases;
    for (int i = 0; i < kHeadwords; ++i) {
        if (i % 10 == 9 && singles.size() > 2)
            phrases.push_back(singles[rng.Next() % singles.size()] + u" " + singles[rng.Next() % singles.size()]);
        else
            singles.push_back(Syllables(rng));
    }
    const std::u16string path = Utf8ToU16(f.home + "/words.dic");
    Qarn q;
    if (q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, -1) != 0) return false;
    q.Close();
    if (q.Open(path.c_str(), QarnBase::kReadWrite) != 0) return false;
    q.SetDurableCommits(false);
    q.BeginChange();
    for (const auto* list : {&singles, &phrases}) {
        for (const std::u16string& w : *list) {
            Japa e;
            e.translation = u"t";
            q.Record(w.c_str(), &e, false);
        }
    }
    if (!q.CommitChange()) return false;
    q.Close();
    if (f.group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) return false;

    // The text: lines of twelve words, now and then a phrase of the group.
    std::u16string line;
    for (int n = 0; n < kTextWords;) {
        std::u16string word;
        if (rng.Next() % 8 == 0 && !phrases.empty()) {
            word = phrases[rng.Next() % phrases.size()];
            n += 2;
        } else {
            word = rng.Next() % 3 ? singles[rng.Next() % singles.size()] : std::u16string(u"the");
            ++n;
        }
        if (!line.empty()) line += u' ';
        line += word;
        if (n % 12 == 0 || n >= kTextWords) {
            f.lines.push_back(line);
            f.text += line + u"\n";
            line.clear();
        }
    }
    for (int l = 0; l < static_cast<int>(f.lines.size()); ++l) {
        const std::u16string& t = f.lines[l];
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] != u' ' && (i == 0 || t[i - 1] == u' ')) f.starts.emplace_back(l, static_cast<int>(i));
    }
    return true;
}

uint32_t MarkFlags() { return GetPopupSearchFlags(PopupOptions()) & ~0x20030u; }

void BM_MarkCollocations(benchmark::State& state) {
    Fixture& f = Data();
    TPopEditFrame frame;
    frame.resize(800, 600);
    frame.SetText(f.text, false);
    for (auto _ : state) {
        frame.Editor()->moveCursor(QTextCursor::Start);
        frame.MarkWords(&f.group, 2, MarkFlags());
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(kTextWords) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarkCollocations)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LangProcSearch(benchmark::State& state) {
    Fixture& f = Data();
    const uint32_t flags = MarkFlags();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [l, c] : f.starts) {
            MatchArray matches;
            const std::u16string& t = f.lines[l];
            // As the marking asks: the text from the word start, the caret at
            // its beginning.
            hits += f.group.LangProcSearch(t.c_str() + c, t.c_str(), 0, flags, &matches) > 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(kTextWords) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LangProcSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/qarn-bench-XXXXXX";
    Data().home = ::mkdtemp(pattern);
    ::setenv("HOME", Data().home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Data().home + "/config").c_str(), 1);
    QApplication app(argc, argv);
    RegisterLangProcs(LangProcMan(), false);
    InstallQarnEngine();
    if (!Build(Data())) {
        std::fprintf(stderr, "the dictionary could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data().group.CloseAll();
    std::filesystem::remove_all(Data().home);
    return 0;
}
