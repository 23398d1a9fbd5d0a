// The road of a pop-up search: a captured text and a position handed to
// LaunchPopupSearch, until the result window's first paint with the entry
// is done, over a group of real dictionaries on a real display. Beside it,
// in the same run, the bare look-up of the same positions: the group's
// longest-word search and the exact look-up of its best hit.
//
// usage: bench_popup [--positions N] --text FILE DIC...
// The positions are word starts spread evenly over the text's lines; the
// captured text is the line from the word on, the line its context.
// Prints p50, p99 and the maximum in microseconds of both, and the count.
#include <QApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "latency_figures.h"
#include "conversion/engine_install.h"
#include "dictionary/japa.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc_man.h"
#include "langproc/word_char.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "render/renderer.h"
#include "wordlist/squ_font.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Position {
    std::u16string line;
    int start;
};

}  // namespace

int main(int argc, char** argv) {
    int count = 2000;
    std::string text_file;
    std::vector<std::string> dics;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--positions" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--text" && i + 1 < argc)
            text_file = argv[++i];
        else
            dics.push_back(a);
    }
    if (dics.empty() || text_file.empty()) {
        std::fprintf(stderr, "usage: bench_popup [--positions N] --text FILE DIC...\n");
        return 2;
    }
    QApplication app(argc, argv);
    SetProgramPath(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu").c_str());
    RegisterLangProcs(LangProcMan(), false);
    InstallQarnEngine();
    InstallRenderer();
    SquFonts() = SquFontTable();
    PopupOptions() = TPopupOptions();
    PopupOptions().Alpha = 255;

    MultiQarn group;
    for (const std::string& d : dics) {
        if (group.Open(-1, Utf8ToU16(d).c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) {
            std::fprintf(stderr, "cannot open %s\n", d.c_str());
            return 1;
        }
    }
    PopupServices().activeGroup = [&group] { return &group; };

    // Every word start of the text, then `count` of them spread evenly.
    std::vector<Position> all;
    std::ifstream in(text_file);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::u16string line = Utf8ToU16(raw);
        for (size_t i = 0; i < line.size(); ++i)
            if (IsWordChar(line[i]) && (i == 0 || !IsWordChar(line[i - 1])))
                all.push_back({line, static_cast<int>(i)});
    }
    std::vector<Position> positions;
    for (int k = 0; k < count && !all.empty(); ++k) positions.push_back(all[all.size() * k / count]);

    const uint32_t flags = GetPopupSearchFlags() | 0x20F;
    std::vector<double> bare, popup;
    int shown = 0;
    for (const Position& p : positions) {
        const std::u16string tail = p.line.substr(static_cast<size_t>(p.start));
        // The bare look-up.
        double bare_us = 0;
        {
            MatchArray hits;
            const auto t0 = Clock::now();
            group.LangProcSearch(p.line.c_str() + p.start, p.line.c_str(), 0, flags, &hits);
            if (hits.Count()) {
                Japa entry;
                const __tnstrW key = group.GetLangProc()->MakeKey(hits.Last()->word.c_str());
                group.FindExactParam(key.c_str(), &entry, DicSet::All(), nullptr);
            }
            bare_us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        }
        // The pop-up: launch to the end of the first paint of the entry.
        Clock::time_point t0, t1;
        bool painted = false;
        TPopupSearch::SetLoopHook([&](TPopupSearch* s) {
            if (!painted) {
                if (TPopupBaseWindowUser* a = s->ActiveAdapter()) {
                    // A window the server has not exposed yet paints
                    // nothing: its first paint waits for the exposure.
                    QWidget* w = a->GetHandle();
                    QWindow* native = w->windowHandle();
                    const auto limit = Clock::now() + std::chrono::seconds(1);
                    while (native && !native->isExposed() && Clock::now() < limit)
                        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                    w->repaint();
                    t1 = Clock::now();
                    painted = true;
                    if (s->ResultAdapter()) ++shown;
                }
            }
            CloseAllPopupSearches();
        });
        const int point[2] = {200, 200};
        t0 = Clock::now();
        LaunchPopupSearch(nullptr, tail, 0, 0, &p.line, point, nullptr, nullptr, kLaunchNoMenu, u"", u"", 0);
        // Both over the positions that showed an entry.
        if (painted) {
            popup.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            bare.push_back(bare_us);
        }
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    TPopupSearch::SetLoopHook(nullptr);
    const Figures b = Percentiles(bare), w = Percentiles(popup);
    std::printf("positions %zu shown %d platform %s\n", positions.size(), shown,
                QGuiApplication::platformName().toUtf8().constData());
    std::printf("popup p50 %.1f p99 %.1f max %.1f\n", w.p50, w.p99, w.max);
    std::printf("bare p50 %.1f p99 %.1f max %.1f\n", b.p50, b.p99, b.max);
    return 0;
}
