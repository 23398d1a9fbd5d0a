// Moving through a page of the word list: line steps of the cursor through
// a full pool of 256 entries of a real group, and one full repaint of the
// view's image.
//
//   bench_wordlist [--steps N] [--from WORD] DIC... [benchmark flags]
//
// The page is a TSquare over an MQarn that opens every dictionary given,
// in a 960 × 720 TSquareView on the offscreen platform, with the program's
// item columns, fonts and mark icons. The pool is filled with the merged
// headword list from WORD (default "zw") on, the window sliding
// forward until 128 entries from the first CJK headword on were taken,
// so that with the German-English and Japanese-English dictionaries half
// the pool is German and half Japanese.
//   - line_steps: N cursor steps (default 10,000), down to the pool's last
//     entry and back up to its first, again and again. A step is the move
//     (the cursor bar redrawn; past the view's edge the picture scrolled and
//     the uncovered lines drawn into the backing image) and the events it
//     posts (the paint box shows the changed part). Counters p50_us, p99_us
//     and max_us are per step, cpu_p50_us and cpu_p99_us the thread's own
//     time per step; the scroll_ counters are those of the steps
//     that scrolled, with the entries each drew (scroll_lines).
//   - full_repaint: the view invalidated and painted again at once, every
//     line drawn into the image from the layouts the page keeps (its mean
//     time per repaint).
//   - full_repaint_anew: the same with the kept layouts dropped before
//     each repaint, so every line is laid out and shaped again (the first
//     picture of a list).
// bench/wordlist_bench.sh imports the dictionaries and prints the figures.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include "conversion/engine_install.h"
#include "dictionary/find_str.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "langproc/langproc_man.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "render/ui/renderer_ui.h"
#include "wordlist/squ_ui_fakes.h"
#include "wordlist/squre.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_view.h"
#include "wordlist/view_switches.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_steps = 10000;
std::u16string g_from = u"zw";
std::vector<std::string> g_dics;

// The page and everything it borrows, made once for both benchmarks.
struct Page {
    TSquItemView items;
    RecordingUIWord word;
    RecordingUIMain main{&word};
    std::unique_ptr<TSquareView> view;
    std::unique_ptr<TSquare> page;

    bool Make() {
        SquFonts() = SquFontTable();
        SquSwitches() = SquViewSwitches();
        view = std::make_unique<TSquareView>(nullptr);
        view->resize(960, 720);
        SetItemViewDefaults(items);
        page = std::make_unique<TSquare>(nullptr, view.get(), &items);
        view->SetHandler(page.get());
        page->uiMain = &main;
        page->wordInput = &word;
        view->show();
        QApplication::processEvents();
        page->Setup(nullptr);
        page->active = true;
        page->PublishDisplayOptions();
        for (const std::string& dic : g_dics) {
            if (page->group->Open(-1, Utf8ToU16(dic).c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) {
                std::fprintf(stderr, "cannot open %s\n", dic.c_str());
                return false;
            }
        }
        page->ResetList();
        page->srch.kind = SrchStat::kKindList;
        return Fill();
    }

    bool Fill() {
        TMultiAllSearchParam state(page->group.get());
        if (page->group->InitSearch(g_from.c_str(), 0x1000004, nullptr, &state) != 0) return false;
        if (page->group->JumpSearch(g_from.c_str(), false, true, &state) < 0) return false;
        int past_latin = -1;
        while (past_latin < 128) {
            __tnstrW w;
            auto entry = std::make_unique<Japa>();
            const int r = page->group->NextSearchStep(&w, entry.get(), DicSet::All(), &state);
            if (r == 0) continue;
            if (r != 1) break;
            if (past_latin < 0 && GetDisplayWord(w.c_str())[0] >= 0x2E80) past_latin = 0;
            if (past_latin >= 0) ++past_latin;
            page->AppendEntry(new __tnstrW(w), entry.release(), state.words.chosen(), DicSet::All());
        }
        if (page->pool.Count() != Squre::kPoolWindow) {
            std::fprintf(stderr, "the group gave %d entries from the start word, not %d\n", page->pool.Count(),
                         Squre::kPoolWindow);
            return false;
        }
        page->top = 0;
        page->shown = true;
        page->InvalidateView();
        QApplication::processEvents();
        page->SetCursor(0, false);
        QApplication::processEvents();
        return true;
    }
};

Page* g_page = nullptr;

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void LineSteps(benchmark::State& state) {
    Squre& page = *g_page->page;
    std::vector<double> all, scrolling, cpu;
    all.reserve(static_cast<size_t>(g_steps));
    int scrolled_lines = 0;
    const uint64_t hits = page.layouts.hits, stores = page.layouts.stores;
    for (auto _ : state) {
        all.clear();
        scrolling.clear();
        cpu.clear();
        scrolled_lines = 0;
        page.GoTop();
        page.SetCursor(0, false);
        QApplication::processEvents();
        bool down = true;
        for (int i = 0; i < g_steps; ++i) {
            const int at = page.top + page.cursor;
            if (down && at >= page.pool.Count() - 1) down = false;
            if (!down && at <= 0) down = true;
            const int top = page.top, drawn = page.linesDrawn;
            const double cpu_start = ThreadCpuMicros();
            const Clock::time_point start = Clock::now();
            if (down)
                page.CursorDown();
            else
                page.CursorUp();
            QApplication::processEvents();
            all.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            cpu.push_back(ThreadCpuMicros() - cpu_start);
            if (page.top != top) {
                scrolling.push_back(all.back());
                scrolled_lines += page.linesDrawn - drawn;
            }
        }
    }
    state.counters["p50_us"] = Percentile(all, 0.50);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.counters["max_us"] = Percentile(all, 1.0);
    state.counters["steps"] = static_cast<double>(all.size());
    // The thread's own time per step, without the waits a busy machine adds.
    state.counters["cpu_p50_us"] = Percentile(cpu, 0.50);
    state.counters["cpu_p99_us"] = Percentile(cpu, 0.99);
    // Fields drawn or measured from kept layouts, and laid out anew.
    state.counters["layouts_found"] = static_cast<double>(page.layouts.hits - hits);
    state.counters["layouts_made"] = static_cast<double>(page.layouts.stores - stores);
    // The steps that scrolled the view, and the entries each drew.
    if (!scrolling.empty()) {
        state.counters["scroll_steps"] = static_cast<double>(scrolling.size());
        state.counters["scroll_p50_us"] = Percentile(scrolling, 0.50);
        state.counters["scroll_p99_us"] = Percentile(scrolling, 0.99);
        state.counters["scroll_lines"] = scrolled_lines / static_cast<double>(scrolling.size());
    }
}

void FullRepaint(benchmark::State& state) {
    Squre& page = *g_page->page;
    page.GoTop();
    QApplication::processEvents();
    for (auto _ : state) {
        page.InvalidateView();
        g_page->view->PaintBox()->repaint();
    }
    state.counters["lines"] = page.lastVisible + 1;
}

void FullRepaintAnew(benchmark::State& state) {
    Squre& page = *g_page->page;
    page.GoTop();
    QApplication::processEvents();
    for (auto _ : state) {
        page.layouts.Clear();
        page.InvalidateView();
        g_page->view->PaintBox()->repaint();
    }
    state.counters["lines"] = page.lastVisible + 1;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--steps") && i + 1 < argc)
            g_steps = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--from") && i + 1 < argc)
            g_from = Utf8ToU16(argv[++i]);
        else
            g_dics.emplace_back(argv[i]);
    }
    if (g_dics.empty()) {
        std::fprintf(stderr, "usage: bench_wordlist [--steps N] [--from WORD] DIC... [benchmark flags]\n");
        return 2;
    }
    // As the program starts: processors from the program folder, the
    // engine's hooks, the renderer with the shipped pictures.
    SetProgramPath(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu").c_str());
    InitLangProc();
    InstallQarnEngine();
    InstallRenderer();
    InstallRendererUi();
    Page page;
    if (!page.Make()) return 1;
    g_page = &page;
    benchmark::RegisterBenchmark("line_steps", LineSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_repaint", FullRepaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_repaint_anew", FullRepaintAnew)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
