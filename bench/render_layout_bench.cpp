// Entry layout beside QTextLayout on the same entries of real dictionaries.
//
//   bench_render_layout [--entries N] DIC... [benchmark flags]
//
// Reads N entries (default 10,000), spread evenly over every dictionary
// given and shared out between them, and lays each out into a 600-pixel
// column in a 15-pixel DejaVu Sans (with the Japanese face after it):
//   - qarn: LayoutText over "<b>headword</b>  translation", with the Qt
//     metrics and a font cache per entry, as the text output makes one per
//     call;
//   - qtextlayout: QTextLayout breaking "headword  translation" (the mark-up
//     stripped, line ends as line separators) in the same font and width.
// Both report entries per second (items_per_second); bench/render_bench.sh
// prints the ratio.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/find_str.h"
#include "dictionary/qarn.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "render/draw_context.h"
#include "render/font_attr.h"
#include "render/line_layout.h"

namespace {

constexpr int kColumn = 600;

struct Sample {
    std::u16string marked;
    QString plain;
};

// Every entry of the dictionary: display headword and translation.
bool ReadAll(const char* dic_path, std::vector<std::pair<std::u16string, std::u16string>>& out) {
    Qarn q;
    std::u16string path = Utf8ToU16(dic_path);
    if (q.Open(path.c_str(), QarnBase::kReadOnly) != 0) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", dic_path, q.error());
        return false;
    }
    AllSearchParam cursor;
    if (!q.StartSearch(u"", 4, nullptr, &cursor)) return false;
    __tnstrW word;
    Japa entry;
    for (int r; (r = q.NextWord(&word, &entry, &cursor)) != -2;) {
        if (r < 0) return false;
        if (r == 1) out.emplace_back(GetDisplayWord(word.c_str()), entry.translation.c_str());
    }
    return true;
}

std::vector<Sample> LoadSamples(const std::vector<const char*>& dics, int count) {
    std::vector<Sample> samples;
    for (size_t d = 0; d < dics.size(); ++d) {
        std::vector<std::pair<std::u16string, std::u16string>> all;
        if (!ReadAll(dics[d], all) || all.empty()) std::exit(1);
        int want = count / int(dics.size()) + (d < size_t(count) % dics.size() ? 1 : 0);
        for (int i = 0; i < want; ++i) {
            const auto& [word, translation] = all[size_t(i) * all.size() / size_t(want)];
            Sample s;
            s.marked = u"<b>" + word + u"</b>  " + translation;
            std::u16string plain = word + u"  " + translation;
            for (char16_t& c : plain) {
                if (c == u'\n') c = 0x2028;
            }
            // A CR before a line separator is no character of its own there.
            std::u16string joined;
            for (size_t k = 0; k < plain.size(); ++k) {
                if (plain[k] == u'\r' && k + 1 < plain.size() && plain[k + 1] == 0x2028) continue;
                joined += plain[k] == u'\r' ? char16_t(0x2028) : plain[k];
            }
            s.plain = QString::fromUtf16(joined.data(), qsizetype(joined.size()));
            samples.push_back(std::move(s));
        }
    }
    return samples;
}

TFontAttr BaseAttr() {
    TFontAttr a;
    a.height = -15;
    a.faceName = u"DejaVu Sans";
    return a;
}

void QarnLayout(benchmark::State& state, const std::vector<Sample>* samples) {
    DrawContext dc(QtMetrics());
    TNFONT base(&dc, BaseAttr(), 0xFF0000);
    long lines = 0;
    for (auto _ : state) {
        for (const Sample& s : *samples) {
            TFontAttrMap cache;
            TDispLinesInfo out;
            LayoutText(&base, &out, s.marked.c_str(), DrawRect{0, 0, kColumn, 1 << 20}, Draw4Params{}, &cache, nullptr,
                       int(s.marked.size()));
            lines += out.lineCount;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples->size()));
    state.counters["lines_per_entry"] = double(lines) / double(state.iterations() * samples->size());
}

void QTextLayoutBreaking(benchmark::State& state, const std::vector<Sample>* samples) {
    DrawContext dc(QtMetrics());
    TNFONT base(&dc, BaseAttr(), 0);
    long lines = 0;
    for (auto _ : state) {
        for (const Sample& s : *samples) {
            QTextLayout layout(s.plain, base.font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kColumn);
                ++lines;
            }
            layout.endLayout();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples->size()));
    state.counters["lines_per_entry"] = double(lines) / double(state.iterations() * samples->size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int count = 10000;
    std::vector<const char*> dics;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--entries") && i + 1 < argc) count = std::atoi(argv[++i]);
        else dics.push_back(argv[i]);
    }
    if (dics.empty() || count <= 0) {
        std::fprintf(stderr, "usage: bench_render_layout [--entries N] DIC... [benchmark flags]\n");
        return 2;
    }
    static const std::vector<Sample> samples = LoadSamples(dics, count);
    benchmark::RegisterBenchmark("qarn", QarnLayout, &samples)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("qtextlayout", QTextLayoutBreaking, &samples)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
