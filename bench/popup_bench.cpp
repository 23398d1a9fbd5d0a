// The road of a pop-up search: a captured text and a position handed to
// LaunchPopupSearch, until the result window's first paint with the entry
// is done, over a group of real dictionaries on a real display. Beside it,
// in the same run, the bare look-up of the same positions: the group's
// longest-word search and the exact look-up of its best hit.
//
// usage: bench_popup [--positions N] [--web-plugin FILE --web-url URL]
//                    --text FILE DIC...
// The positions are word starts spread evenly over the text's lines; the
// captured text is the line from the word on, the line its context. Only
// positions the bare look-up finds a hit for are launched.
// With a web-dictionary plug-in (the HTTP plug-in of tests/web) and the
// address it asks, the group holds that site's dictionary too, so every
// launch starts the web search that goes with it (the site answers after
// the first paint when the address lets the server wait).
// Prints p50, p99 and the maximum in microseconds of both, the count, and
// the web searches started.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QWindow>

#include <atomic>
#include <filesystem>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/engine_install.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc_man.h"
#include "langproc/web_search_ext.h"
#include "langproc/word_char.h"
#include "latency_figures.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "web/ui/web_search_install.h"
#include "web/web_dic_site.h"
#include "web/web_search_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Position {
    std::u16string line;
    int start;
};

// The web-dictionary service of the program, counting the searches it
// starts.
class CountingWebService : public TWebSearchService {
public:
    explicit CountingWebService(TWebSearchService& next) : next_(next) {}
    bool HasSite(TLangProcGroup* group) override { return next_.HasSite(group); }
    TWebSearchThread* CreateThread(TWebSearchThreadOwner* owner, const TWebSearchRequest& request,
                                   MatchArray* matches, TLangProcGroup* group, TWebSearchCallback event,
                                   void* data) override {
        TWebSearchThread* t = next_.CreateThread(owner, request, matches, group, event, data);
        if (t) ++started;
        return t;
    }
    std::atomic<int> started{0};

private:
    TWebSearchService& next_;
};

}  // namespace

int main(int argc, char** argv) {
    int count = 2000;
    std::string text_file, web_plugin, web_url;
    std::vector<std::string> dics;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--positions" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--text" && i + 1 < argc)
            text_file = argv[++i];
        else if (a == "--web-plugin" && i + 1 < argc)
            web_plugin = argv[++i];
        else if (a == "--web-url" && i + 1 < argc)
            web_url = argv[++i];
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
    // The web-dictionary site: its plug-in in a folder of its own and its
    // dictionary in the group.
    TWebDicSearchService sites(&GroupWebDicStores);
    CountingWebService web(sites);
    namespace fs = std::filesystem;
    const std::string folder = fs::temp_directory_path().string() + "/bench_popup_web_" + std::to_string(getpid());
    if (!web_plugin.empty()) {
        fs::create_directories(folder + "/swd");
        ::chmod(folder.c_str(), 0700);
        ::chmod((folder + "/swd").c_str(), 0700);
        fs::copy_file(web_plugin, folder + "/swd/libhttpdic.so", fs::copy_options::overwrite_existing);
        ::chmod((folder + "/swd/libhttpdic.so").c_str(), 0700);
        ::setenv("QARN_TEST_WD_URL", web_url.c_str(), 1);
        SetWebDicFolder(Utf8ToU16(folder + "/swd"));
        DiscardWebDicSites();
        SetWebSearchService(&web);
        const std::u16string site = Utf8ToU16(folder + "/httpdic-answers.dic");
        Qarn q;
        if (q.Create(site.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, -1) != 0 ||
            (q.Close(), group.Open(-1, site.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0)) {
            std::fprintf(stderr, "cannot add the site's dictionary %s\n", U16ToUtf8(site).c_str());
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
        bool found = false;
        {
            MatchArray hits;
            const auto t0 = Clock::now();
            group.LangProcSearch(p.line.c_str() + p.start, p.line.c_str(), 0, flags, &hits);
            if (hits.Count()) {
                Japa entry;
                const __tnstrW key = group.GetLangProc()->MakeKey(hits.Last()->word.c_str());
                group.FindExactParam(key.c_str(), &entry, DicSet::All(), nullptr);
                found = true;
            }
            bare_us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        }
        // Words with local hits only: one without waits for the site.
        if (!found) continue;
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
    // The web searches still running end before the service goes.
    for (int i = 0; i < 1000 && TWebDicSearchThread::LiveThreads() > 0; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetWebSearchService(nullptr);
    if (!web_plugin.empty()) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    const Figures b = Percentiles(bare), w = Percentiles(popup);
    std::printf("positions %zu shown %d web-searches %d platform %s\n", positions.size(), shown, web.started.load(),
                QGuiApplication::platformName().toUtf8().constData());
    std::printf("popup p50 %.1f p99 %.1f max %.1f\n", w.p50, w.p99, w.max);
    std::printf("bare p50 %.1f p99 %.1f max %.1f\n", b.p50, b.p99, b.max);
    return 0;
}
