// Full-text search driver for bench/fulltext_bench.sh.
//
//   bench_fulltext export OUT.txt DIC
//       writes every entry of DIC as one UTF-8 line: the headword as shown,
//       a TAB, the translation with its line breaks turned into TABs (so
//       that `rg -c` counts entries).
//   bench_fulltext search [--mt] [--steps] [--repeat N] QUERIES DIC...
//       opens DIC... as one group and runs every query of QUERIES (lines of
//       name TAB mode in hex TAB text) as the word list runs it: one
//       InitSearch, then the hits through the list's own loop (TSearchHits:
//       words in batches), the entries of the first window of hits read as
//       the list reads those it shows, to the end, counting them (with
//       --steps instead a step a hit, each with its entry, for comparison).
//       With --mt the state is threaded (one worker per dictionary, the
//       SearchMT setting). Prints name TAB hits TAB best seconds of N runs
//       TAB best seconds until the first 50 hits were there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "foundation/regexp_binding.h"
#include "groups/multi_qarn.h"
#include "groups/search_hits.h"

namespace {

constexpr uint32_t kModeRegExp = 0x2000;

int Export(const char* out_path, const char* dic_path) {
    Qarn q;
    std::u16string path = Utf8ToU16(dic_path);
    if (q.Open(path.c_str(), QarnBase::kReadOnly) != 0) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", dic_path, q.error());
        return 1;
    }
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out) return 1;
    AllSearchParam cursor;
    if (!q.StartSearch(u"", 4, nullptr, &cursor)) return 1;
    __tnstrW word;
    Japa entry;
    long lines = 0;
    for (int r; (r = q.NextWord(&word, &entry, &cursor)) != -2;) {
        if (r < 0) {
            std::fprintf(stderr, "walk error %d\n", q.error());
            return 1;
        }
        if (r != 1) continue;
        std::u16string line(GetDisplayWord(word.c_str()));
        line += u'\t';
        for (const char16_t* t = entry.translation.c_str(); *t; ++t) line += (*t == u'\n' || *t == u'\r') ? u'\t' : *t;
        line += u'\n';
        std::string utf8 = U16ToUtf8(line);
        std::fwrite(utf8.data(), 1, utf8.size(), out);
        ++lines;
    }
    std::fclose(out);
    std::fprintf(stderr, "%ld entries\n", lines);
    return 0;
}

struct Query {
    std::string name;
    uint32_t mode;
    std::u16string text;
};

std::vector<Query> ReadQueries(const char* path) {
    std::vector<Query> queries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        queries.push_back({line.substr(0, a), static_cast<uint32_t>(std::strtoul(line.substr(a + 1, b - a - 1).c_str(), nullptr, 16)),
                           Utf8ToU16(line.substr(b + 1))});
    }
    return queries;
}

// The hits the word list shows on its first screen.
constexpr long kFirstScreen = 50;
// The hits whose entries the word list's fill reads (its pool window).
constexpr long kWindow = 256;

struct Run {
    long hits = -1;
    double seconds = 0;
    // Until the first screen's hits were there (the whole run when the
    // search has fewer).
    double first_screen = 0;
};

// One search to its end, in batches (or, with `steps`, a step a hit).
Run RunQuery(MultiQarn& group, TMultiAllSearchParam* state, const Query& q, bool steps) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::unique_ptr<QarnRegExp> expression;
    if (q.mode & kModeRegExp) {
        auto link = std::make_unique<TBregonig>();
        if (!link->Load() || !link->SetPattern(q.text.c_str())) return run;
        expression.reset(link.release());
    }
    if (group.InitSearch(q.text.c_str(), q.mode, expression.get(), state) != 0) return run;
    long hits = 0;
    bool screen = false;
    __tnstrW word;
    Japa entry;
    long handed = 0;
    // What the list does with a hit it shows: its entry read as the group
    // merges it.
    auto take = [&](const char16_t* hit, size_t, int) {
        if (handed++ < kWindow) group.FindExactParam(hit, &entry, DicSet::All(), nullptr);
        return TSearchHits::kNext;
    };
    for (;;) {
        int r;
        if (steps) {
            r = group.NextSearchStep(&word, hits < kWindow ? &entry : nullptr, DicSet::All(), state);
        } else {
            r = state->hits.Run(group, state, DicSet::All(), false, TSearchHits::kBatch, take);
        }
        if (r > 0) {
            hits += r;
            if (!screen && hits >= kFirstScreen) {
                run.first_screen = since();
                screen = true;
            }
        } else if (r == 0) {
            if (state->threaded) std::this_thread::yield();
        } else {
            if (r != -2) return run;
            break;
        }
    }
    run.hits = hits;
    run.seconds = since();
    if (!screen) run.first_screen = run.seconds;
    return run;
}

int Search(int argc, char** argv) {
    bool threaded = false;
    bool steps = false;
    int repeat = 3;
    int i = 2;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "--mt")) threaded = true;
        else if (!std::strcmp(argv[i], "--steps")) steps = true;
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
    }
    if (argc - i < 2) return 2;
    std::vector<Query> queries = ReadQueries(argv[i++]);
    MultiQarn group;
    for (; i < argc; ++i) {
        std::u16string path = Utf8ToU16(argv[i]);
        if (group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr) != 0) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            return 1;
        }
    }
    std::unique_ptr<TMultiAllSearchParam> state(group.NewSearchParam());
    state->threaded = threaded;
    // Rounds over all the queries, so that a stretch of a busy machine
    // spoils one run of many queries rather than every run of one.
    std::vector<Run> best(queries.size());
    for (Run& b : best) b.seconds = b.first_screen = 1e9;
    for (int r = 0; r < repeat; ++r) {
        for (size_t i = 0; i < queries.size(); ++i) {
            if (r > 0 && best[i].hits < 0) continue;
            const Run run = RunQuery(group, state.get(), queries[i], steps);
            best[i].hits = run.hits;
            best[i].seconds = std::min(best[i].seconds, run.seconds);
            best[i].first_screen = std::min(best[i].first_screen, run.first_screen);
        }
    }
    for (size_t i = 0; i < queries.size(); ++i)
        std::printf("%s\t%ld\t%.6f\t%.6f\n", queries[i].name.c_str(), best[i].hits, best[i].seconds,
                    best[i].first_screen);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* lib = std::getenv("QARN_BREGONIG")) TBregonig::SetLibraryName(Utf8ToU16(lib).c_str());
    if (argc >= 4 && !std::strcmp(argv[1], "export")) return Export(argv[2], argv[3]);
    if (argc >= 4 && !std::strcmp(argv[1], "search")) return Search(argc, argv);
    std::fprintf(stderr, "usage: bench_fulltext export OUT DIC | search [--mt] [--steps] [--repeat N] QUERIES DIC...\n");
    return 2;
}
