// A writer process is killed at 200 random moments while it records,
// flushes, deletes, shrinks, imports and saves bookmarks. After each kill
// both files parse, hold every change whose flush or rewrite had returned,
// and no rewrite is left half done; scratch files of a killed rewrite go
// at the writer's next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>

#include "history/bookmark_man.h"
#include "history_env.h"
#include "platform/child_process.h"
#include "platform/temp_home.h"

namespace {

std::string Name(char kind, int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%06d", kind, i);
    return buffer;
}

struct WriterRun {
    std::vector<std::string> acks;
};

// Starts the writer, lets it run `ms` milliseconds from the moment it says
// it is set up ("R"; a slow start, as under a sanitizer on a busy machine,
// would otherwise use up the window), kills it, and answers every line it
// had written.
WriterRun RunAndKill(const std::string& folder, int first, int ms) {
    const std::string text = RunAndKillWriter({QARN_KILL_WRITER, folder, std::to_string(first)}, "\n", ms);
    WriterRun run;
    size_t start_at = 0;
    for (size_t nl; (nl = text.find('\n', start_at)) != std::string::npos; start_at = nl + 1)
        run.acks.push_back(text.substr(start_at, nl - start_at));
    return run;
}

bool IsHistoryLine(const std::string& line) {
    return line.size() == 7 + 1 + 12 && line[7] == '\t' &&
           std::all_of(line.begin() + 8, line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class KillTest : public HistoryTest {};

TEST_F(KillTest, EveryReturnedChangeSurvivesAKillAtAnyMoment) {
    const std::string folder = profile_->folder;
    const std::string history = Work("History.txt"), bookmarks = Work("Bookmark.txt");
    std::mt19937 random(4141);
    std::vector<std::string> model;  // the history's words in file order
    std::set<std::string> saved_marks;
    int next = 1;
    size_t flushes = 0;  // returned flushes over all rounds
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> scratch_before;
        for (const auto& f : std::filesystem::directory_iterator(folder + "/work"))
            if (f.path().extension() == ".tmp") scratch_before.push_back(f.path().string());
        WriterRun run = RunAndKill(folder, next, 10 + static_cast<int>(random() % 80));
        std::set<std::string> maybe_gone;
        bool shrink_pending = false;
        bool flushed = false;
        for (const std::string& ack : run.acks) {
            char kind = ack[0];
            std::string arg = ack.size() > 2 ? ack.substr(2) : "";
            if (kind == 'F') {
                model.push_back(Name('w', std::stoi(arg)));
                flushed = true;
                ++flushes;
            } else if (kind == 'd') {
                maybe_gone.insert(Name('w', std::stoi(arg)));
            } else if (kind == 'D') {
                model.erase(std::remove(model.begin(), model.end(), Name('w', std::stoi(arg))), model.end());
            } else if (kind == 'I') {
                model.insert(model.begin(), Name('m', std::stoi(arg)));
            } else if (kind == 's') {
                shrink_pending = true;
            } else if (kind == 'S') {
                shrink_pending = false;
                auto at = std::find(model.begin(), model.end(), arg);
                if (at != model.end()) model.erase(model.begin(), at);
            } else if (kind == 'B') {
                saved_marks.insert(Name('b', std::stoi(arg)));
            }
            if (kind == 'F' || kind == 'B') next = std::max(next, std::stoi(arg) + 1);
        }
        // A writer that got as far as its first flush has cleaned up.
        if (flushed) {
            for (const std::string& s : scratch_before) EXPECT_FALSE(std::filesystem::exists(s)) << s;
        }
        // The history: every line whole but a torn last one; every
        // returned change in it.
        std::vector<std::string> lines = Lines(history);
        std::vector<std::string> words;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (IsHistoryLine(lines[i])) words.push_back(lines[i].substr(0, 7));
            // A line cut short by a killed append (mended before the next
            // one); never two lines glued together.
            else EXPECT_LT(lines[i].size(), 20u) << "round " << round << " line " << i << ": " << lines[i];
        }
        std::set<std::string> present(words.begin(), words.end());
        if (!shrink_pending) {
            for (const std::string& w : model)
                if (!maybe_gone.count(w)) {
                    EXPECT_TRUE(present.count(w)) << "round " << round << " lost " << w;
                }
        }
        model = words;  // what the next writer starts from
        // The bookmarks: a whole file holding every saved item.
        std::set<std::string> marked;
        for (const std::string& line : Lines(bookmarks)) {
            TBookmarkItem item;
            int depth = 0;
            ASSERT_TRUE(ParseBookmarkLine(W(line).c_str(), &depth, &item)) << line;
            EXPECT_EQ(line.back() == '\t', true) << line;
            marked.insert(item.word.ToUtf8());
        }
        for (const std::string& b : saved_marks) EXPECT_TRUE(marked.count(b)) << "round " << round << " lost " << b;
        next += 3;
        if (HasFailure()) break;
    }
    // The writers got far enough for the kills to hit every kind of step
    // (the history itself is shrunk to a few dozen lines every 17 words).
    EXPECT_GT(flushes, 50u);
    EXPECT_GT(saved_marks.size(), 50u);
}

}  // namespace
