// qnconv32 killed (SIGKILL) at random moments while it rewrites a
// dictionary: an import onto an existing dictionary, and an optimisation.
// After every run the dictionary is the old one or the new one, with every
// entry of one of them, and it passes its check: never an empty or partial
// dictionary. The scratch files of killed runs never pile up (the next run
// that holds the dictionary removes them), and a run that finishes leaves
// none.
#include <gtest/gtest.h>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../conversion/native_test_util.h"
#include "conversion/native_engine_qarn.h"
#include "tool_run.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

constexpr int kRuns = 50;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Both structure checks, reading the file as it is.
bool Sound(const std::string& path) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(Wide(path).c_str(), kNativeInspect, 0, &error));
    if (!dic) return false;
    DicCheckHooks quiet;
    bool ok = DicCheckLinks(dic.get(), &quiet, false) == 0 && DicCheckBlocks(dic.get(), &quiet) == 0;
    dic->Close();
    return ok;
}

std::string Lines(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += word + std::to_string(100000 + i) + " /// " + word + " entry number " + std::to_string(i) + "\n";
    return text;
}

// How long a whole run takes, so that the kills fall before, inside and
// after the rewrite.
std::chrono::microseconds TimeOf(const ToolFolder& tool, const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tool.Run(args).code, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// The names beside the dictionary that an interrupted rewrite may leave:
// its scratch file and that file's journal (counted in *scratch), nothing
// else.
std::vector<std::string> OtherFiles(const ToolFolder& tool, const std::vector<std::string>& expected,
                                    int* scratch = nullptr) {
    std::vector<std::string> other;
    if (scratch) *scratch = 0;
    DIR* dir = opendir(tool.dir().c_str());
    for (dirent* e; dir && (e = readdir(dir));) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".stdout" || name == ".stderr" || name == ".config") continue;
        bool known = false;
        for (const std::string& x : expected) known |= name == x;
        bool is_scratch = name.rfind(".existing.dic.", 0) == 0 &&
                       (name.size() > 4 &&
                        (name.substr(name.size() - 4) == ".tmp" || name.find(".tmp-journal") != std::string::npos));
        if (scratch && is_scratch) ++*scratch;
        if (!known && !is_scratch) other.push_back(name);
    }
    if (dir) closedir(dir);
    return other;
}

class InterruptedRewrites : public ::testing::Test {
protected:
    void SetUp() override {
        InstallQarnNativeEngine();
        std::random_device device;
        seed_ = device();
        rng_.seed(seed_);
    }
    // existing.dic (and copy.dic, its copy) from `count` lines of `word`;
    // its entries.
    Entries MakeDictionary(const char* word, int count) {
        tool_.Write("words.txt", Lines(word, count));
        EXPECT_EQ(tool_.Run({"-c", "words.txt", "existing.dic"}).code, 0);
        Entries entries = ReadAllNative(Wide(tool_.Path("existing.dic")));
        EXPECT_EQ(entries.size(), static_cast<size_t>(count));
        tool_.Write("copy.dic", tool_.Read("existing.dic"));
        return entries;
    }
    std::chrono::microseconds RandomMoment(std::chrono::microseconds whole) {
        std::uniform_int_distribution<long> pick(0, whole.count() * 5 / 4);
        return std::chrono::microseconds(pick(rng_));
    }

    ToolFolder tool_;
    unsigned seed_ = 0;
    std::mt19937 rng_;
};

TEST_F(InterruptedRewrites, AnImportOntoAnExistingDictionaryLeavesTheOldOrTheNew) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    const Entries old_entries = MakeDictionary("old", 300);
    const std::string dic = tool_.Path("existing.dic");
    tool_.Write("big.txt", Lines("new", 2000));
    const std::vector<std::string> args = {"-c", "big.txt:qarn-oneline", "existing.dic:qarn"};
    const auto whole = TimeOf(tool_, {"-c", "big.txt:qarn-oneline", "copy.dic:qarn"});
    const Entries new_entries = ReadAllNative(Wide(tool_.Path("copy.dic")));
    ASSERT_EQ(new_entries.size(), 2000u);

    const std::string old_bytes = tool_.Read("existing.dic");
    int old_left = 0, new_left = 0;
    for (int run = 0; run < kRuns; ++run) {
        tool_.Write("existing.dic", old_bytes);
        ToolResult r = tool_.Run(args, ToolRun{RandomMoment(whole)});
        Entries now = ReadAllNative(Wide(dic));
        bool is_old = now == old_entries, is_new = now == new_entries;
        ASSERT_TRUE(is_old || is_new) << "run " << run << (r.killed ? " (killed)" : "") << ": " << now.size()
                                      << " entries";
        ASSERT_TRUE(Sound(dic)) << "run " << run;
        old_left += is_old;
        new_left += is_new;
        // A run that holds the dictionary removes what killed ones left:
        // at most the last one's scratch file and journal lie there.
        int scratch = 0;
        OtherFiles(tool_, {}, &scratch);
        ASSERT_LE(scratch, 2) << "run " << run << ": scratch files pile up";
    }
    // A run that finishes leaves nothing beside the dictionary.
    ASSERT_EQ(tool_.Run(args).code, 0);
    int scratch = 0;
    EXPECT_EQ(OtherFiles(tool_, {"existing.dic", "copy.dic", "words.txt", "big.txt"}, &scratch),
              std::vector<std::string>());
    EXPECT_EQ(scratch, 0);
    std::printf("Killed imports: %d runs, %d left the old dictionary, %d the new one\n", kRuns, old_left, new_left);
}

TEST_F(InterruptedRewrites, AnOptimisationLeavesTheOldFileOrItsRewrite) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    const Entries entries = MakeDictionary("word", 3000);
    const std::string dic = tool_.Path("existing.dic");
    const auto whole = TimeOf(tool_, {"-o", "copy.dic"});

    int kept = 0, rewritten = 0;
    std::string before = tool_.Read("existing.dic");
    for (int run = 0; run < kRuns; ++run) {
        ToolResult r = tool_.Run({"-o", "existing.dic"}, ToolRun{RandomMoment(whole)});
        std::string now = tool_.Read("existing.dic");
        // The old file, or a rewrite that counts one more update.
        ASSERT_TRUE(now == before || HeaderUpdateCount(now) == HeaderUpdateCount(before) + 1)
            << "run " << run << (r.killed ? " (killed)" : "");
        ASSERT_EQ(ReadAllNative(Wide(dic)), entries) << "run " << run;
        ASSERT_TRUE(Sound(dic)) << "run " << run;
        (now == before ? kept : rewritten) += 1;
        before = now;
        // The rewrite and its packing pass: two scratch files and their
        // journals at most, those of the last run.
        int scratch = 0;
        OtherFiles(tool_, {}, &scratch);
        ASSERT_LE(scratch, 4) << "run " << run << ": scratch files pile up";
    }
    ASSERT_EQ(tool_.Run({"-o", "existing.dic"}).code, 0);
    int scratch = 0;
    EXPECT_EQ(OtherFiles(tool_, {"existing.dic", "copy.dic", "words.txt"}, &scratch), std::vector<std::string>());
    EXPECT_EQ(scratch, 0);
    std::printf("Killed optimisations: %d runs, %d left the file, %d its rewrite\n", kRuns, kept, rewritten);
}

}  // namespace
