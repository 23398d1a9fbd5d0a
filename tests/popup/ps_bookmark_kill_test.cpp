// A writer of the bookmark file killed at random moments leaves the old
// file or the new one: every bookmark whose add returned is there, the
// items run without a gap and each line is whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "groups/search_profile.h"
#include "popup/ps_bookmark.h"

extern char** environ;

namespace {

// The last acknowledged position of one run of the writer, killed after
// `ms` milliseconds.
int RunAndKill(const std::string& folder, int first, int ms) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string start = std::to_string(first);
    char* args[] = {const_cast<char*>(QARN_PSBM_KILL_WRITER), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(start.c_str()), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, QARN_PSBM_KILL_WRITER, &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool started = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (!started && text.find('\n') != std::string::npos) {
            started = true;
            until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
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
