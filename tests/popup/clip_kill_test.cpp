// A writer that compacts the clipboard history at almost every save is
// killed at random moments. After each kill the file reads, holds at least
// the entries a compaction keeps (a compaction rewritten in place would
// leave it short or empty), and holds the last text whose save had
// returned, or newer ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "history/history_env.h"
#include "popup/clip_history.h"
#include "platform/child_process.h"

namespace {

// Runs the writer for `ms` from its "R", kills it, answers the last saved
// index (-1 when none).
int RunAndKill(const std::string& folder, int first, int ms) {
    const std::string text = RunAndKillWriter({QARN_CLIP_KILL_WRITER, folder, std::to_string(first)}, "\n", ms);
    int last = -1;
    for (size_t at = 0; (at = text.find("S ", at)) != std::string::npos; at += 2) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        last = std::stoi(text.substr(at + 2, nl - at - 2));
    }
    return last;
}

class ClipKillTest : public HistoryTest {};

TEST_F(ClipKillTest, ACompactionKilledAtAnyMomentLeavesAReadableFile) {
    std::mt19937 random(4545);
    int next = 1, lastSaved = -1, saves = 0;
    for (int round = 0; round < 40; ++round) {
        const int last = RunAndKill(profile_->folder, next, 10 + static_cast<int>(random() % 90));
        if (last >= 0) {
            saves += last - next + 1;
            lastSaved = last;
            next = last + 1;
        }
        next += 2;  // the texts a killed save may or may not have written
        AppProfile().WriteInteger(u"ClipHistory", u"MaxCount", 0);
        TClipHistory::LoadSettings();
        TClipHistory history;
        tnstrW_vec list;
        if (lastSaved < 0) continue;
        ASSERT_TRUE(history.ReadList(list, nullptr, nullptr)) << "round " << round;
        int newest = -1;
        int whole = 0;
        for (int i = 0; i < list.Count(); ++i) {
            const std::string record = __tnstrW(list.Text(i)).ToUtf8();
            int index = -1;
            if (std::sscanf(record.c_str(), "t%06d line", &index) == 1 && record.size() == 20 &&
                record.compare(12, 8, "\r\n.\r\nend") == 0) {
                ++whole;
                newest = std::max(newest, index);
            }
        }
        if (saves >= 6) {
            EXPECT_GE(whole, 5) << "round " << round;
        }
        EXPECT_GE(newest, lastSaved) << "round " << round;
        if (HasFailure()) break;
    }
    EXPECT_GT(saves, 40);  // the kills hit compactions, not only start-ups
}

}  // namespace
