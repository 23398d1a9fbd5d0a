// A child process runs a group test and is killed with SIGKILL at a random
// moment, at least 100 times. After each kill the dictionary opens read-write again
// and every word the child had reported as rated carries the mark and level
// written for it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>

#include "vocabtest_env.h"
#include "platform/child_process.h"

namespace {

// Runs the child for `ms` milliseconds after it is ready, kills it, and
// answers the complete lines it wrote.
std::vector<std::string> RunAndKill(const std::string& dic, int run, int ms) {
    bool started = false;
    const std::string text = RunAndKillWriter({QARN_WTEST_KILL_CHILD, dic, std::to_string(run)}, "R\n", ms, &started);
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
    // At least 100 runs; a loaded machine gives the child less time before
    // its kill, so more runs follow until enough ratings were reported.
    for (int run = 0; run < 100 || (reported <= 100 && run < 400); ++run) {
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
