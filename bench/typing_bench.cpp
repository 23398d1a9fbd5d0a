// The road of a typed word: words typed prefix by prefix into a page of an
// offscreen word-list view over a group of real dictionaries. For every
// keystroke the time runs from Squre::IncSearch until the list's first
// screen is painted into the view's image, idle steps included. Beside it,
// in the same run, the group's bare look-up of one screen: every
// dictionary positioned at the typed text and the entries that screen
// shows read, without a page.
//
// usage: bench_typing [--words N] [--rounds R] [--width W] [--height H]
//                     [--japanese FILE] [--slowest N] DIC...
// FILE holds Japanese words, one a line, sampled with the Latin keys.
// Prints one line per measure (p50, p99 and the maximum in microseconds,
// the best of the rounds for each figure) and the keystroke counts; the
// keystroke's time is also split into its search part (IncSearch and the
// idle steps) and its paint. --slowest N lists the N slowest keystrokes
// of the last round (typed text, total, search and paint microseconds and
// the entries shown), to tell what the tail is made of.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "conversion/engine_install.h"
#include "dictionary/find_str.h"
#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc_man.h"
#include "latency_figures.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "wordlist/squre.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_view.h"
#include "wordlist/view_switches.h"

namespace {

using Clock = std::chrono::steady_clock;

void Best(Figures& best, const Figures& round, bool first) {
    if (first) {
        best = round;
        return;
    }
    best.p50 = std::min(best.p50, round.p50);
    best.p99 = std::min(best.p99, round.p99);
    best.max = std::min(best.max, round.max);
}

// Every display word of a dictionary, in its order.
bool ReadKeys(const std::string& file, std::vector<std::u16string>& out) {
    Qarn q;
    const std::u16string path = Utf8ToU16(file);
    if (q.Open(path.c_str(), QarnBase::kReadOnly) != 0) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", file.c_str(), q.error());
        return false;
    }
    AllSearchParam cursor;
    if (!q.StartSearch(u"", 4, nullptr, &cursor)) return false;
    __tnstrW word;
    for (int r; (r = q.NextWord(&word, nullptr, &cursor)) != -2;) {
        if (r < 0) return false;
        if (r == 1) out.emplace_back(GetDisplayWord(word.c_str()));
    }
    return true;
}

// A word as the user types it: letters, at most 12 of them.
std::u16string Typed(const std::u16string& word) {
    std::u16string out;
    for (char16_t c : word) {
        if (c == u' ' || c == u'\t' || c == u',' || c == u'(') break;
        out += c;
        if (out.size() >= 12) break;
    }
    return out;
}

// The word as written at the start of a sentence or in a heading: its
// first letter (or, with `all`, every letter) a capital. Only the letters
// of ASCII and Latin-1 change, which is what the samples hold.
std::u16string Capitalised(std::u16string word, bool all) {
    for (char16_t& c : word) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 32);
        if (!all) break;
    }
    return word;
}

bool HasCapital(const std::u16string& word) {
    return std::any_of(word.begin(), word.end(),
                       [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); });
}

}  // namespace

int main(int argc, char** argv) {
    int words = 1000, rounds = 5, width = 640, height = 600, slowest = 0;
    std::string japanese;
    std::vector<std::string> dics;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--words" && i + 1 < argc)
            words = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--width" && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (a == "--height" && i + 1 < argc)
            height = std::atoi(argv[++i]);
        else if (a == "--slowest" && i + 1 < argc)
            slowest = std::atoi(argv[++i]);
        else if (a == "--japanese" && i + 1 < argc)
            japanese = argv[++i];
        else
            dics.push_back(a);
    }
    if (dics.empty()) {
        std::fprintf(stderr, "usage: bench_typing [--words N] [--rounds R] [--japanese FILE] DIC...\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The engine as the program starts it: processors, then the engine.
    SetProgramPath(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu").c_str());
    RegisterLangProcs(LangProcMan(), false);
    InstallQarnEngine();
    InstallRenderer();
    SquFonts() = SquFontTable();
    SquSwitches() = SquViewSwitches();

    // The words: Latin keys sampled over all the dictionaries, and the
    // Japanese words given.
    std::vector<std::u16string> keys;
    size_t total = 0;
    for (const std::string& d : dics) {
        std::vector<std::u16string> one;
        if (!ReadKeys(d, one)) return 1;
        total += one.size();
        keys.insert(keys.end(), one.begin(), one.end());
    }
    std::vector<std::u16string> kana;
    if (!japanese.empty()) {
        std::ifstream in(japanese);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) kana.push_back(Utf8ToU16(line));
    }
    std::mt19937 random(12345);
    const int japaneseWords = kana.empty() ? 0 : words / 10;
    std::vector<std::u16string> sample;
    for (int i = 0; i < words - japaneseWords; ++i) {
        std::u16string w = Typed(keys[random() % keys.size()]);
        if (w.empty()) {
            --i;
            continue;
        }
        // One Latin word in five is typed capitalised, one in twenty in
        // capitals, as people type names, sentence starts and headings.
        if (i % 5 == 1) w = Capitalised(w, false);
        if (i % 20 == 3) w = Capitalised(w, true);
        sample.push_back(w);
    }
    for (int i = 0; i < japaneseWords; ++i) sample.push_back(Typed(kana[random() % kana.size()]));
    std::shuffle(sample.begin(), sample.end(), random);

    TSquareView view(nullptr);
    view.resize(width, height);
    TSquItemView items;
    SetItemViewDefaults(items);
    TSquare page(nullptr, &view, &items);
    view.SetHandler(&page);
    view.show();
    QApplication::processEvents();
    page.Setup(nullptr);
    page.active = true;
    page.PublishDisplayOptions();
    for (const std::string& d : dics) {
        if (page.group->Open(-1, Utf8ToU16(d).c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) {
            std::fprintf(stderr, "cannot open %s in the group (error %d)\n", d.c_str(), page.group->GetError());
            return 1;
        }
    }
    page.ResetList();
    page.srch.kind = SrchStat::kKindList;
    QApplication::processEvents();

    TMultiAllSearchParam bare(page.group.get());
    Figures bestTyped, bestBare, bestLatin, bestCapital, bestKana, bestSearch, bestPaint;
    // The most entries one screen can show: all of the shortest height.
    const int screenful = std::max(1, height / std::max(page.minLineHeight, 1)) + 1;
    size_t keystrokes = 0;
    double shownLines = 0;
    struct Keystroke {
        std::u16string text;
        double total, search, paint;
        int lines;
    };
    std::vector<Keystroke> last;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> typed, looked, latin, capital, japaneseTimes, searching, painting;
        shownLines = 0;
        last.clear();
        for (const std::u16string& word : sample) {
            const bool isKana = !word.empty() && word[0] >= 0x3000;
            for (size_t n = 1; n <= word.size(); ++n) {
                const std::u16string prefix = word.substr(0, n);
                const auto t0 = Clock::now();
                page.IncSearch(prefix.c_str(), DicSet::All());
                // Idle steps until the list is drawn and holds a screenful
                // of the shortest entries, or its fill ended.
                for (;;) {
                    const bool running = (page.srch.state & SrchStat::kRunning) != 0;
                    if (page.shown && (!running || page.pool.Count() >= screenful)) break;
                    if (page.Idle()) break;
                }
                const auto tSearch = Clock::now();
                view.PaintBox()->repaint();
                const auto t1 = Clock::now();
                const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
                typed.push_back(us);
                searching.push_back(std::chrono::duration<double, std::micro>(tSearch - t0).count());
                painting.push_back(std::chrono::duration<double, std::micro>(t1 - tSearch).count());
                (isKana ? japaneseTimes : latin).push_back(us);
                if (HasCapital(prefix)) capital.push_back(us);
                const int lines = std::max(page.lastVisible + 1, 1);
                shownLines += lines;
                if (slowest > 0) last.push_back({prefix, us, searching.back(), painting.back(), lines});

                // The bare look-up of the same screen.
                const auto b0 = Clock::now();
                if (page.group->InitIncSearch(prefix.c_str(), &bare) == 0 &&
                    page.group->JumpSearch(prefix.c_str(), false, true, &bare) == 0) {
                    __tnstrW w;
                    Japa entry;
                    for (int got = 0; got < lines;) {
                        const int r = page.group->NextSearchStep(&w, &entry, DicSet::All(), &bare);
                        if (r == 1)
                            ++got;
                        else if (r != 0)
                            break;
                    }
                }
                looked.push_back(std::chrono::duration<double, std::micro>(Clock::now() - b0).count());
                QApplication::processEvents();
            }
            // The next word is typed into a cleared input: the search runs
            // on, unseen, until the first letter of the next one.
        }
        keystrokes = typed.size();
        Best(bestTyped, Percentiles(typed), round == 0);
        Best(bestBare, Percentiles(looked), round == 0);
        Best(bestLatin, Percentiles(latin), round == 0);
        Best(bestCapital, Percentiles(capital), round == 0);
        Best(bestKana, Percentiles(japaneseTimes), round == 0);
        Best(bestSearch, Percentiles(searching), round == 0);
        Best(bestPaint, Percentiles(painting), round == 0);
    }
    std::printf("dictionaries %zu keys %zu words %zu keystrokes %zu rounds %d view %dx%d lines_shown_avg %.1f\n",
                dics.size(), total, sample.size(), keystrokes, rounds, width, height,
                keystrokes ? shownLines / static_cast<double>(keystrokes) : 0.0);
    const auto line = [](const char* name, const Figures& f) {
        std::printf("%-10s p50_us %.1f p99_us %.1f max_us %.1f\n", name, f.p50, f.p99, f.max);
    };
    line("typed", bestTyped);
    line("latin", bestLatin);
    line("capitals", bestCapital);
    line("japanese", bestKana);
    line("search", bestSearch);
    line("paint", bestPaint);
    line("bare", bestBare);
    std::sort(last.begin(), last.end(), [](const Keystroke& a, const Keystroke& b) { return a.total > b.total; });
    for (int i = 0; i < slowest && i < static_cast<int>(last.size()); ++i) {
        const Keystroke& k = last[static_cast<size_t>(i)];
        std::printf("slow %-16s total_us %.1f search_us %.1f paint_us %.1f lines %d\n", U16ToUtf8(k.text).c_str(),
                    k.total, k.search, k.paint, k.lines);
    }
    view.SetHandler(nullptr);
    return 0;
}
