// What the rewrite of a dictionary by qnconv32 (-o, and a conversion onto
// an existing dictionary) keeps of the file it replaces: a symbolic link
// stays a link and the file it names is replaced; mode, owner and group are
// kept; a file with several hard links is refused and left alone; the
// header's update count goes on rising. And the messages that name why a
// file cannot be checked, converted or optimised: no permission, a folder,
// a read-only dictionary, a journal that only a writer can roll back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../conversion/native_test_util.h"
#include "conversion/native_engine_qarn.h"
#include "dictionary/qarn.h"
#include "../dictionary_faults/unfinished_change.h"
#include "tool_run.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Stat {
    bool exists = false;
    bool link = false;
    ino_t inode = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
Stat StatOf(const std::string& path, bool follow) {
    struct stat st;
    Stat s;
    if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return s;
    s = {true,        S_ISLNK(st.st_mode), st.st_ino, static_cast<mode_t>(st.st_mode & 07777),
         st.st_nlink, st.st_uid,           st.st_gid};
    return s;
}

class ReplacedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        InstallQarnNativeEngine();
        std::string old_text, new_text;
        for (int i = 0; i < 400; ++i)
            old_text += "old" + std::to_string(1000 + i) + " /// kept " + std::to_string(i) + "\n";
        for (int i = 0; i < 300; ++i)
            new_text += "new" + std::to_string(1000 + i) + " /// came " + std::to_string(i) + "\n";
        tool_.Write("old.txt", old_text);
        tool_.Write("new.txt", new_text);
        ASSERT_EQ(tool_.Run({"-c", "old.txt", "sound.dic"}).code, 0);
        ASSERT_EQ(tool_.Run({"-c", "new.txt", "expected.dic"}).code, 0);
        old_entries_ = ReadAllNative(Wide(tool_.Path("sound.dic")));
        new_entries_ = ReadAllNative(Wide(tool_.Path("expected.dic")));
        ASSERT_EQ(old_entries_.size(), 400u);
    }

    ToolFolder tool_;
    Entries old_entries_, new_entries_;
};

// How the dictionary named "dict.dic" stands before a rewrite.
struct Situation {
    const char* name;
    std::function<void(const ToolFolder&)> arrange;  // dict.dic (and real.dic) hold sound.dic's bytes
    bool refused;                                    // the rewrite must not replace the file
    const char* says;                                // in the output when refused
    bool needs_root = false;
};

void PutSound(const ToolFolder& tool, const std::string& name) { tool.Write(name, tool.Read("sound.dic")); }

const Situation kSituations[] = {
    {"PlainFile", [](const ToolFolder& t) { PutSound(t, "dict.dic"); }, false, ""},
    {"SymbolicLink",
     [](const ToolFolder& t) {
         PutSound(t, "real.dic");
         ASSERT_EQ(symlink("real.dic", t.Path("dict.dic").c_str()), 0);
     },
     false, ""},
    {"LinkToALink",
     [](const ToolFolder& t) {
         PutSound(t, "real.dic");
         ASSERT_EQ(symlink(t.Path("real.dic").c_str(), t.Path("middle.dic").c_str()), 0);
         ASSERT_EQ(symlink("middle.dic", t.Path("dict.dic").c_str()), 0);
     },
     false, ""},
    {"Mode0600",
     [](const ToolFolder& t) {
         PutSound(t, "dict.dic");
         ASSERT_EQ(chmod(t.Path("dict.dic").c_str(), 0600), 0);
     },
     false, ""},
    {"OwnerAndGroup",
     [](const ToolFolder& t) {
         PutSound(t, "dict.dic");
         ASSERT_EQ(chown(t.Path("dict.dic").c_str(), 4321, 4322), 0);
         ASSERT_EQ(chmod(t.Path("dict.dic").c_str(), 0640), 0);
     },
     false, "", true},
    {"HardLinks",
     [](const ToolFolder& t) {
         PutSound(t, "dict.dic");
         ASSERT_EQ(link(t.Path("dict.dic").c_str(), t.Path("alias.dic").c_str()), 0);
     },
     true, "ハードリンク"},
};

struct Command {
    const char* name;
    std::vector<std::string> args;
    bool converts;  // the new file holds new.txt's entries, else the old ones
};

const Command kCommands[] = {
    {"Optimise", {"-o", "dict.dic"}, false},
    {"ConvertOnto", {"-c", "new.txt:qarn-oneline", "dict.dic:qarn"}, true},
};

TEST_F(ReplacedFiles, ARewriteReplacesTheFileThePathNamesAndKeepsWhatItWas) {
    for (const Situation& s : kSituations) {
        for (const Command& c : kCommands) {
            SCOPED_TRACE(std::string(s.name) + " " + c.name);
            if (s.needs_root && geteuid() != 0) continue;  // only root gives files away
            for (const char* name : {"dict.dic", "real.dic", "middle.dic", "alias.dic"})
                unlink(tool_.Path(name).c_str());
            s.arrange(tool_);
            const std::string dict = tool_.Path("dict.dic");
            const Stat link_before = StatOf(dict, false), file_before = StatOf(dict, true);
            const std::string bytes_before = SlurpFile(dict);
            ToolResult r = tool_.Run(c.args);
            const Stat link_after = StatOf(dict, false), file_after = StatOf(dict, true);
            EXPECT_EQ(link_after.link, link_before.link);
            EXPECT_EQ(file_after.links, file_before.links);
            if (s.refused) {
                EXPECT_EQ(r.code, 1);
                EXPECT_NE((r.out + r.err).find(s.says), std::string::npos) << r.out << r.err;
                EXPECT_EQ(file_after.inode, file_before.inode);
                EXPECT_TRUE(SlurpFile(dict) == bytes_before);
                continue;
            }
            EXPECT_EQ(r.code, 0) << r.out << r.err;
            EXPECT_NE(file_after.inode, file_before.inode) << "the file was not replaced";
            EXPECT_EQ(file_after.mode, file_before.mode);
            EXPECT_EQ(file_after.uid, file_before.uid);
            EXPECT_EQ(file_after.gid, file_before.gid);
            EXPECT_EQ(HeaderUpdateCount(SlurpFile(dict)), HeaderUpdateCount(bytes_before) + 1);
            EXPECT_EQ(ReadAllNative(Wide(dict)), c.converts ? new_entries_ : old_entries_);
        }
    }
}

// A dictionary that another program has open is never replaced under it by
// a conversion. (The optimisation's own open waits for such a file, as
// every open of the engine does, and is refused the same way.)
TEST_F(ReplacedFiles, ADictionaryInUseIsLeftToItsUser) {
    PutSound(tool_, "dict.dic");
    const std::string dict = tool_.Path("dict.dic");
    const Stat before = StatOf(dict, true);
    Qarn user;
    ASSERT_EQ(user.Open(Wide(dict).c_str(), QarnBase::kReadOnly), 0) << user.error();
    ToolResult r = tool_.Run(kCommands[1].args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ファイルは他のプログラムが使用中です。\ndict.dic[17]\n");
    EXPECT_EQ(StatOf(dict, true).inode, before.inode);
    EXPECT_TRUE(SlurpFile(dict) == tool_.Read("sound.dic"));
    user.Close();
}

// x.dic with a change a writer left unfinished.
void PutUnfinished(const ToolFolder& t) {
    PutSound(t, "x.dic");
    LeaveUnfinishedChange(t.Path("x.dic"));
}

// Why a file cannot be worked on: each message names its cause.
struct Cause {
    const char* name;
    std::function<void(const ToolFolder&)> arrange;
    std::vector<std::string> args;
    bool unprivileged;  // without the privileges of root
    int code;
    const char* says;       // in the output
    bool unchanged = true;  // x.dic keeps its bytes
};

const Cause kCauses[] = {
    // A sound dictionary the user may read but not write: never "corrupted".
    {"OptimiseReadOnlyFile",
     [](const ToolFolder& t) { PutSound(t, "x.dic"), chmod(t.Path("x.dic").c_str(), 0444); },
     {"-o", "x.dic"},
     true,
     1,
     "Cannot open : x.dic : 9\nこの辞書は読み取り専用でしか開けません。"},
    {"OptimiseInAFolderItCannotWrite",
     [](const ToolFolder& t) {
         mkdir(t.Path("locked").c_str(), 0755);
         t.Write("locked/x.dic", t.Read("sound.dic"));
         chmod(t.Path("locked/x.dic").c_str(), 0666);
         chmod(t.Path("locked").c_str(), 0555);
     },
     {"-o", "locked/x.dic"},
     true,
     1,
     "Optimization failed.\nこの辞書は読み取り専用でしか開けません。"},
    // A file the user may not even read says so, as a check and a
    // conversion say it.
    {"OptimiseUnreadableFile",
     [](const ToolFolder& t) { PutSound(t, "x.dic"), chmod(t.Path("x.dic").c_str(), 0); },
     {"-o", "x.dic"},
     true,
     1,
     "Cannot open : x.dic : 24\nファイルを読む権限がありません。"},
    {"CheckUnreadableFile",
     [](const ToolFolder& t) { PutSound(t, "x.dic"), chmod(t.Path("x.dic").c_str(), 0); },
     {"-k", "x.dic"},
     true,
     31,
     "Cannot open : x.dic : 24\nファイルを読む権限がありません。"},
    {"ConvertUnreadableFile",
     [](const ToolFolder& t) { PutSound(t, "x.dic"), chmod(t.Path("x.dic").c_str(), 0); },
     {"-c", "x.dic", "out.txt"},
     true,
     1,
     "ファイルを読む権限がありません。\nx.dic[24]"},
    {"CheckFolder",
     [](const ToolFolder& t) { mkdir(t.Path("x.dic").c_str(), 0755); },
     {"-k", "x.dic"},
     false,
     31,
     "Cannot open : x.dic : 25\nフォルダーです。"},
    {"ConvertFolder",
     [](const ToolFolder& t) { mkdir(t.Path("x.dic").c_str(), 0755); },
     {"-c", "x.dic", "out.txt"},
     false,
     1,
     "フォルダーです。辞書のファイルを指定してください。\nx.dic[25]"},
    {"ConvertMissingFile",
     [](const ToolFolder&) {},
     {"-c", "x.dic", "out.txt"},
     false,
     1,
     "ファイルが見つかりません。\nx.dic[00CD]"},
    // A check never rolls a journal back, whoever runs it.
    {"CheckUnfinishedChange",
     PutUnfinished,
     {"-k", "x.dic"},
     false,
     31,
     "Cannot open : x.dic : 26\n辞書に終わっていない変更が残っています。"},
    {"ReadUnfinishedChangeWithoutWriting",
     [](const ToolFolder& t) { PutUnfinished(t), chmod(t.Path("x.dic").c_str(), 0444); },
     {"-c", "x.dic", "out.txt"},
     true,
     1,
     "辞書に終わっていない変更が残っています。"},
    // A writer rolls it back and reads the dictionary as it was.
    {"ReadUnfinishedChangeAsAWriter", PutUnfinished, {"-c", "x.dic", "out.txt"}, false, 0, "400 (100%)", false},
};

TEST_F(ReplacedFiles, EachRefusalNamesItsCause) {
    // The unprivileged runs (as "nobody" under root, else as the user, who
    // meets the same modes) work in a folder open to them.
    ASSERT_EQ(chmod(tool_.dir().c_str(), 0777), 0);
    for (const Cause& c : kCauses) {
        SCOPED_TRACE(c.name);
        std::system(
            ("cd '" + tool_.dir() + "' && chmod -R u+rwX . && rm -rf x.dic x.dic-journal out.txt locked").c_str());
        c.arrange(tool_);
        const std::string path = tool_.Path(c.args[1] == "locked/x.dic" ? "locked/x.dic" : "x.dic");
        const std::string before = SlurpFile(path);
        ToolResult r = tool_.Run(c.args, ToolRun{std::chrono::microseconds(-1), c.unprivileged});
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find("may be corrupted"), std::string::npos) << r.out;
        if (c.unchanged) {
            EXPECT_TRUE(SlurpFile(path) == before) << "the file changed";
        }
    }
    // The writer's roll-back put the dictionary back as it was.
    EXPECT_EQ(access(tool_.Path("x.dic-journal").c_str(), F_OK), -1);
    EXPECT_TRUE(tool_.Read("x.dic") == tool_.Read("sound.dic"));
}

}  // namespace
