// A writer of the bookmark file killed at random moments leaves the old
// file or the new one: every bookmark whose add returned is there, the
// items run without a gap and each line is whole.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "groups/search_profile.h"
#include "platform/child_process.h"
#include "popup/ps_bookmark.h"

namespace {

// The last acknowledged position of one run of the writer, killed after
// `ms` milliseconds.
int RunAndKill(const std::string& folder, int first, int ms) {
    const std::string text = RunAndKillWriter({QARN_PSBM_KILL_WRITER, folder, std::to_string(first)}, "\n", ms);
    const size_t at = text.rfind("\nP ");
    return at == std::string::npos ? first - 1 : std::atoi(text.c_str() + at + 3);
}

TEST(BookmarkKill, AKilledWriterLeavesTheOldFileOrTheNew) {
    FreshProfile profile;
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
    std::mt19937 random(4646);
    int next = 1;
    for (int round = 0; round < 25; ++round) {
        const int acked = RunAndKill(profile.folder, next, 2 + static_cast<int>(random() % 40));
        ClosePSBookmark();
        OpenPSBookmark(Utf8ToU16(profile.folder + "/PSBookmark.txt").c_str());
        std::vector<TPSBMItem> items;
        ASSERT_TRUE(PSBookmarkGetItems(u"/text.txt", items) || acked < 1) << round;
        ASSERT_GE(static_cast<int>(items.size()), acked) << round;
        for (size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].position, static_cast<int>(i) + 1) << round;
            ASSERT_EQ(items[i].text, u"word");
            ASSERT_EQ(items[i].comment.size(), 200u);
        }
        next = static_cast<int>(items.size()) + 1;
    }
    ClosePSBookmark();
    EXPECT_GT(next, 1);
}

}  // namespace
