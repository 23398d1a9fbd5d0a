// A mirrored text dictionary whose text file cannot take its edits: the
// text lies in a folder the user may not write (as "nobody" under root),
// and later another program changes the text. Each trouble is told once,
// with the dictionary's text file and the cause; the idle write-back tries
// again no sooner than the retry interval; the native copy keeps every
// edit; and once the folder is writable again the edits reach the text.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/mirror_notice.h"
#include "dictionary/qarn.h"
#include "foundation/strings.h"
#include "real_engine.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr uint64_t kRetryMs = 200;

// Counts the write-backs that reach the real converter.
class CountingConverter : public MirrorConverter {
public:
    explicit CountingConverter(MirrorConverter* real) : real_(real) {}
    bool TextToFile(const char16_t* t, const char16_t* d, uint32_t id, int type) override {
        return real_->TextToFile(t, d, id, type);
    }
    bool TextToDic(const char16_t* t, QarnBase* d, int type) override { return real_->TextToDic(t, d, type); }
    bool DicToText(QarnBase* d, const char16_t* t, int type) override {
        ++writes;
        return real_->DicToText(d, t, type);
    }
    int GetDicFileType(const char16_t* file) override { return real_->GetDicFileType(file); }
    int LastWriteError() const override { return real_->LastWriteError(); }
    MirrorConverter* real() const { return real_; }
    int writes = 0;

private:
    MirrorConverter* real_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The idle write-back, stepped for `ms` milliseconds.
void IdleFor(uint64_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        WriteBackAllMirrors();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The scenario, in a child that may not write the text's folder; its
// findings as "name=value" lines on `out`.
void Scenario(const std::string& folder, std::ostream& out) {
    const std::string texts = folder + "/texts";
    const std::string text = texts + "/words.txt";
    std::vector<MirrorTrouble> told;
    SetMirrorTroubleNotice([&told](const MirrorTrouble& t) { told.push_back(t); });
    SetMirrorRetryIntervalMs(kRetryMs);
    CountingConverter converter(GetMirrorConverter());
    SetMirrorConverter(&converter);
    const std::u16string name = Utf8ToU16(text);
    int err = 0;
    Qarn* q = CreateQarn(name.c_str(), nullptr, nullptr, nullptr, kQarnMirrorText, nullptr, &err, 0, -1);
    out << "opened=" << (q ? 1 : 0) << "\nopen_error=" << err << "\n";
    if (!q) return;
    const std::string before = ReadAll(text);

    // The folder refuses the write-back.
    chmod(texts.c_str(), 0555);
    Japa e;
    e.translation = u"a stone fruit";
    out << "recorded=" << (q->Record(u"plum", &e, false) == 0) << "\n";
    IdleFor(1000);
    out << "told=" << told.size() << "\n";
    if (!told.empty())
        out << "cause=" << told[0].cause << "\nnamed=" << (told[0].text_file == name) << "\nerror=" << told[0].error
            << "\n";
    out << "attempts=" << converter.writes << "\n";
    out << "dirty=" << q->mirror_dirty() << "\n";
    out << "text_kept=" << (ReadAll(text) == before) << "\n";
    Japa read;
    out << "copy_keeps=" << (q->FindWord(u"plum", &read) == 1) << "\n";

    // Writable again: the next due write-back brings the edit to the text.
    chmod(texts.c_str(), 0755);
    IdleFor(kRetryMs * 2);
    out << "written=" << (ReadAll(text).find("plum") != std::string::npos) << "\n";
    out << "dirty_after=" << q->mirror_dirty() << "\n";

    // Another program changes the text while an edit waits: the text is
    // not written over, the edit stays, and the user hears it once.
    told.clear();
    e.translation = u"a sour fruit";
    q->Record(u"lemon", &e, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string theirs = ReadAll(text) + "quince /// theirs\n";
    std::ofstream(text, std::ios::binary | std::ios::trunc) << theirs;
    IdleFor(600);
    out << "told_changed=" << told.size() << "\n";
    if (!told.empty()) out << "cause_changed=" << told[0].cause << "\n";
    out << "theirs_kept=" << (ReadAll(text) == theirs) << "\n";
    out << "lemon_kept=" << (q->FindWord(u"lemon", &read) == 1) << "\n";
    out << "told_after_lookup=" << told.size() << "\n";

    const std::u16string mirror = q->GetFileName();
    q->Close();
    q->Release();
    std::remove(U16ToUtf8(mirror).c_str());
    SetMirrorConverter(converter.real());
    SetMirrorTroubleNotice(nullptr);
    SetMirrorRetryIntervalMs(0);
}

}  // namespace

TEST(MirrorTroubles, AreToldOnceAndTheCopyKeepsTheEdits) {
    RealEngine engine;
    char pattern[] = "/tmp/qarn-mirror-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string texts = folder + "/texts";
    const std::string runtime = folder + "/run";
    ASSERT_EQ(mkdir(texts.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    std::ofstream(texts + "/words.txt") << "apple /// fruit\npear /// another fruit\n";
    if (geteuid() == 0) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + folder + "'").c_str()), 0);
    }

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        // The mirror's native copy lives in the user's private folder.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", runtime.c_str(), 1);
        std::ostringstream report;
        Scenario(folder, report);
        const std::string r = report.str();
        _exit(write(pipe_fds[1], r.data(), r.size()) == static_cast<ssize_t>(r.size()) ? 0 : 3);
    }
    close(pipe_fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::system(("chmod -R u+rwX '" + folder + "'; rm -rf '" + folder + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;

    std::map<std::string, long> found;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) found[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
    }
    SCOPED_TRACE(report);
    ASSERT_EQ(found["opened"], 1);
    EXPECT_EQ(found["recorded"], 1);
    // One message, naming the text file and why.
    EXPECT_EQ(found["told"], 1);
    EXPECT_EQ(found["cause"], MirrorTrouble::kNotWritten);
    EXPECT_EQ(found["named"], 1);
    EXPECT_EQ(found["error"], kDicErrAccess);
    // Tried again within the interval: about once every 200 ms in a second.
    EXPECT_GE(found["attempts"], 2);
    EXPECT_LE(found["attempts"], 1 + 1000 / static_cast<long>(kRetryMs) + 1);
    EXPECT_EQ(found["dirty"], 1);
    EXPECT_EQ(found["text_kept"], 1);
    EXPECT_EQ(found["copy_keeps"], 1);
    EXPECT_EQ(found["written"], 1);
    EXPECT_EQ(found["dirty_after"], 0);
    // A text another program changed is neither written over nor read over
    // the waiting edit.
    EXPECT_EQ(found["told_changed"], 1);
    EXPECT_EQ(found["cause_changed"], MirrorTrouble::kChangedElsewhere);
    EXPECT_EQ(found["theirs_kept"], 1);
    EXPECT_EQ(found["lemon_kept"], 1);
    EXPECT_EQ(found["told_after_lookup"], 1);
}
