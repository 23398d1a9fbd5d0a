// A child process runs a group test and is killed with SIGKILL at a random
// moment, 100 times. After each kill the dictionary opens read-write again
// and every word the child had reported as rated carries the mark and level
// written for it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>

#include "vocabtest_env.h"

extern char** environ;

namespace {

// Runs the child for `ms` milliseconds after it is ready, kills it, and
// answers the complete lines it wrote.
std::vector<std::string> RunAndKill(const std::string& dic, int run, int ms) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string number = std::to_string(run);
    char* args[] = {const_cast<char*>(QARN_WTEST_KILL_CHILD), const_cast<char*>(dic.c_str()),
                    const_cast<char*>(number.c_str()), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, QARN_WTEST_KILL_CHILD, &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool started = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        pollfd p{out[0], POLLIN, 0};
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
        if (::poll(&p, 1, std::max(left, 1)) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (!started && text.find("R\n") != std::string::npos) {
            started = true;
            until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // What the pipe still holds was written before the kill.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    EXPECT_TRUE(started);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!in.eof() || text.back() == '\n') lines.push_back(line);
    return lines;
}

TEST_F(VocabTest, AKilledTestLosesNoRatingItReported) {
    const std::u16string path = MakeDic("kill.dic", Numbered("k", 3000));
    const std::string dic = U8(path);
    std::mt19937 random(20261229);
    int reported = 0;
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        const auto lines = RunAndKill(dic, run, 1 + static_cast<int>(random() % 40));
        Qarn q;
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        for (const std::string& line : lines) {
            if (line == "R" || line == "D") continue;
            ASSERT_NE(line, "E") << "a write-back failed";
            std::istringstream fields(line);
            std::string word;
            int mark = 0, level = 0;
            fields >> word >> mark >> level;
            Japa e;
            ASSERT_EQ(q.ReadWord(Utf8ToU16(word).c_str(), &e), 1) << word;
            EXPECT_EQ((e.attribute & 0x20) != 0, mark != 0) << word;
            EXPECT_EQ(e.attribute & 0x0F, level) << word;
            ++reported;
        }
        q.Close();
    }
    // The kills fell inside the tests, not only before their first answer.
    EXPECT_GT(reported, 100);
}

}  // namespace
