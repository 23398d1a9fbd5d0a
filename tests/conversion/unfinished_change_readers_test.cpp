// Readers of a generation-5 dictionary whose writer was killed mid-change:
// a writer on libqnapiu.so is killed at random moments, and after each kill
// the file is read through the library's calls and through QarnUni (the
// converter's reader of that library). A reader either serves every change
// whose call had returned, or refuses with the library's error for an
// unfinished change; it never serves the half-written file. A reader that
// may not write the file (as "nobody" under root, else a file without write
// bits) refuses while the journal lies there; one that may rolls it back.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

#include "conversion/dll_dictionary.h"
#include "foundation/strings.h"
#include "qnapiu.h"
#include "qnapiu/client/qn_client.h"
#include "qnapiu/killed_writer.h"

namespace {

using Api = qnclient::Calls<char16_t>;

constexpr uid_t kNobody = 65534;
// The reader's verdicts (a child's exit codes).
constexpr int kServedAll = 0;
constexpr int kRefused = 1;
constexpr int kServedTooFew = 2;
constexpr int kOtherError = 3;

std::u16string Word(int i) { return u"w" + Utf8ToU16(std::to_string(100000 + i * 7919 % 99991)); }

const std::string kLibrary = std::string(QARN_BIN_DIR) + "/libqnapiu.so";

// The writer: records words for ever through the library, telling the
// parent each one whose call returned.
[[noreturn]] void Writer(const std::string& path, int first, int ack) {
    Api api{};
    std::string missing;
    if (!api.Load(kLibrary, &missing)) _exit(10);
    void* h = api.CreateHandle();
    const std::u16string p = Utf8ToU16(path);
    if (!h || api.Open(h, p.c_str(), 0) != 1) _exit(11);
    for (int i = first;; ++i) {
        const std::u16string word = Word(i);
        const std::u16string text = u"entry " + Utf8ToU16(std::to_string(i)) + std::u16string(i % 400, u'x');
        Api::Record r;
        r.word = word.c_str();
        r.translation = text.c_str();
        if (api.RecordEntry(h, &r) != 1) _exit(12);
        if (write(ack, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(13);
    }
}

// The words a reader serves, or its error.
int ReadThroughCalls(const std::string& path, std::set<std::u16string>* words) {
    Api api{};
    std::string missing;
    if (!api.Load(kLibrary, &missing)) return -1;
    void* h = api.CreateHandle();
    const std::u16string p = Utf8ToU16(path);
    if (api.Open(h, p.c_str(), 1) != 1) {
        const int e = api.GetErrorCode(h);
        api.DeleteHandle(h);
        return e;
    }
    api.InitSearch(h, u"", 4);
    int rc;
    for (Api::Record r; (rc = api.GetNextSearch(h, &r)) != -2; r = Api::Record()) {
        if (rc == -1) break;
        if (rc == 1) words->insert(r.word);
    }
    const int e = rc == -1 ? api.GetErrorCode(h) : 0;
    api.Close(h);
    api.DeleteHandle(h);
    return rc == -1 ? (e ? e : -1) : 0;
}

int ReadThroughQarnUni(const std::string& path, std::set<std::u16string>* words) {
    QarnUni dic;
    const std::u16string p = Utf8ToU16(path);
    if (dic.Open(p.c_str(), kDicModeRead) != 0) return dic.GetErrorCode();
    __tnstrW word;
    Japa japa;
    while (dic.ReadNext(word, japa) == 0) {
        words->insert(std::u16string(word.view()));
        japa.Clear();
    }
    const int e = dic.GetErrorCode();
    dic.Close();
    return e;
}

int Verdict(int error, const std::set<std::u16string>& words, const std::set<std::u16string>& acknowledged) {
    if (error == QN_ERROR_UNFINISHED_CHANGE) return kRefused;
    if (error != 0) return kOtherError;
    for (const auto& w : acknowledged)
        if (!words.count(w)) return kServedTooFew;
    return kServedAll;
}

// Runs one reader in a child (as "nobody" when `unprivileged` and the test
// runs as root) and answers its verdict.
int ReadInChild(const std::string& path, bool through_qarn_uni, bool unprivileged,
                const std::set<std::u16string>& acknowledged) {
    const pid_t child = fork();
    if (child == 0) {
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(kOtherError + 10);
        std::set<std::u16string> words;
        const int e = through_qarn_uni ? ReadThroughQarnUni(path, &words) : ReadThroughCalls(path, &words);
        _exit(Verdict(e, words, acknowledged));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(UnfinishedChangeReaders, ServeEveryReturnedChangeOrRefuse) {
    char pattern[] = "/tmp/qarn-readers-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the unprivileged readers may not write the file, only read it
    const std::string path = dir + "/kill.dic";
    EnableAccessLibraries(true, QARN_BIN_DIR);
    {
        Api api{};
        std::string missing;
        ASSERT_TRUE(api.Load(kLibrary, &missing)) << missing;
        void* h = api.CreateHandle();
        const std::u16string p = Utf8ToU16(path);
        ASSERT_EQ(api.Create(h, p.c_str(), nullptr), 1);
        api.Close(h);
        api.DeleteHandle(h);
    }
    std::mt19937 rng(78);
    std::set<std::u16string> acknowledged;
    int next = 0;
    int refusals = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        // The kill falls after a few returned calls and a random pause.
        const int wanted = 1 + static_cast<int>(rng() % 8);
        const useconds_t pause = rng() % 400;
        const killtest::KilledWriter w =
            killtest::KillWriterAfter([&](int ack) { Writer(path, next, ack); }, next, wanted, pause);
        ASSERT_EQ(w.fault, "");
        ASSERT_TRUE(w.killed) << "the writer failed on its own: " << w.exit_code;
        const int last = w.last;
        for (int i = next; i <= last; ++i) acknowledged.insert(Word(i));
        next = last + 2;  // the call in flight may have landed or not

        const bool journal = access((path + "-journal").c_str(), F_OK) == 0;
        // A reader that may not write the file: refuses exactly while the
        // journal lies there, and leaves it for a writer.
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        const bool through_qarn_uni = round % 2 == 1;
        const int shut_out = ReadInChild(path, through_qarn_uni, true, acknowledged);
        if (journal && (geteuid() == 0 || access(path.c_str(), W_OK) != 0)) {
            EXPECT_EQ(shut_out, kRefused);
            EXPECT_EQ(access((path + "-journal").c_str(), F_OK), 0) << "a reader that may not write removed the journal";
            ++refusals;
        } else {
            EXPECT_EQ(shut_out, kServedAll);
        }
        // A reader that may write it rolls the change back and serves all.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        EXPECT_EQ(ReadInChild(path, !through_qarn_uni, false, acknowledged), kServedAll);
        EXPECT_NE(access((path + "-journal").c_str(), F_OK), 0) << "the roll-back left the journal";
        if (HasFailure()) break;
    }
    // Kills in the middle of a change happened, or the test proved little.
    EXPECT_GT(refusals, 0);
    EnableAccessLibraries(false);
    std::system(("rm -rf '" + dir + "'").c_str());
}
