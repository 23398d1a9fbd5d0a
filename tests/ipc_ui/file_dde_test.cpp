// Request files against the running service: this test is the client. It
// makes the FIFO, appends lines to "in" and reads the answers; the folder
// hand-over and the long "in" run on watchers of their own.
#include <fcntl.h>
#include <picojson.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "ipc/ui/file_dde.h"
#include "ipc/ui/native_host.h"
#include "ipc_ui/dde_fixture.h"
#include "settings/reg_profile.h"
#include "platform/event_wait.h"

namespace {

std::string Utf16Le(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class RequestFiles : public QarnDdeTest {
protected:
    void SetUp() override {
        QarnDdeTest::SetUp();
        pipe_ = TFileDdeServer::PipePath();
        unlink(pipe_.c_str());
        ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
        reader_ = open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
        in_ = TIPCWaitor::GetDefaultFolder() + "/in";
    }
    void TearDown() override {
        if (reader_ >= 0) close(reader_);
        unlink(pipe_.c_str());
        QarnDdeTest::TearDown();
    }
    void Append(const std::string& bytes) {
        std::ofstream out(in_, std::ios::binary | std::ios::app);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads answers until `count` NUL-ended ones came (UTF-16 units, or
    // bytes with `ansi`), pumping the GUI thread.
    std::vector<std::string> Answers(size_t count, bool ansi = false, int timeout_ms = kEventWaitMs) {
        std::vector<std::string> out;
        std::string buf;
        PumpUntil(
            [&] {
                char chunk[4096];
                for (ssize_t n; (n = read(reader_, chunk, sizeof chunk)) > 0;) buf.append(chunk, static_cast<size_t>(n));
                for (;;) {
                    size_t end = std::string::npos;
                    if (ansi) {
                        end = buf.find('\0');
                        if (end == std::string::npos) break;
                        out.push_back(buf.substr(0, end));
                        buf.erase(0, end + 1);
                    } else {
                        for (size_t i = 0; i + 1 < buf.size(); i += 2)
                            if (!buf[i] && !buf[i + 1]) {
                                end = i;
                                break;
                            }
                        if (end == std::string::npos) break;
                        std::u16string s;
                        for (size_t i = 0; i < end; i += 2)
                            s += static_cast<char16_t>(static_cast<uint8_t>(buf[i]) | (static_cast<uint8_t>(buf[i + 1]) << 8));
                        out.push_back(U16ToUtf8(s));
                        buf.erase(0, end + 2);
                    }
                }
                return out.size() >= count;
            },
            timeout_ms);
        return out;
    }

    std::string pipe_, in_;
    int reader_ = -1;
};

TEST_F(RequestFiles, LinesInEachEncodingRunAndAnswerThroughThePipe) {
    // UTF-8 with its mark; «p:Dictionary» and «x:...» are no requests.
    Append("\xEF\xBB\xBFp:Dictionary,Open,\r\np:Dictionary\nx:Dictionary,Open,\r\n"
           "p:Dictionary,Record,café\tcoffee,,tea\nr:QARN,GetVersion,\n");
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"6.0.0"}));
    // UTF-16LE with its mark.
    Append("\xFF\xFE" + Utf16Le(u"p:Dictionary,Find,café\r\nr:Dictionary,GetJapa,\r\n"));
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"coffee,tea"}));
    // Without a mark: UTF-8 when valid, else CP932.
    Append("p:Dictionary,Record,日本\tnihon\nr:Dictionary,GetErrorCode,\n");
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"0"}));
    Append("p:Dictionary,Find,\x93\xfa\x96\x7b\nr:Dictionary,GetJapa,\n");
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"nihon"}));
}

TEST_F(RequestFiles, AfterSetAnsiAnswersAreEightBitAndPokesStayUnicode) {
    Append("p:Dictionary,Open,\np:Dictionary,SetAnsi,\np:Dictionary,Record,ß\t日本\n"
           "p:Dictionary,Find,ß\nr:Dictionary,GetJapa,\n");
    EXPECT_EQ(Answers(1, true), (std::vector<std::string>{"\x93\xfa\x96\x7b"}));
}

TEST_F(RequestFiles, AMissingReaderDelaysOnlyItsAnswer) {
    close(reader_);
    reader_ = -1;
    unlink(pipe_.c_str());
    QElapsedTimer t;
    t.start();
    Append("r:System,Status,\n");
    // The GUI thread goes on serving meanwhile.
    int turns = 0;
    PumpUntil([&] { return ++turns, t.elapsed() > 1300; }, 3000);
    EXPECT_GT(turns, 50);
    ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
    reader_ = open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Append("r:QARN,GetVersion,\n");
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"6.0.0"}));
}

// A client that appends its next line as soon as it has its answer must
// not append it while "in" is being emptied (it would be lost): no answer
// of a batch leaves before "in" is empty.
TEST_F(RequestFiles, AnswersLeaveOnlyOnceInIsEmptied) {
    struct WatchTruncate : FaultInjectingFileIo {
        std::atomic<int> reader{-1};
        std::atomic<int> truncates{0};
        std::atomic<bool> answered_before{false};
        int Truncate(int fd, int64_t length) override {
            // Time enough for the writer thread to send an answer it has.
            pollfd p{reader.load(), POLLIN, 0};
            if (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) answered_before = true;
            ++truncates;
            return FaultInjectingFileIo::Truncate(fd, length);
        }
    };
    // Outlives the test: the watcher thread may still call through it.
    static WatchTruncate io;
    io.reader = reader_;
    io.truncates = 0;
    io.answered_before = false;
    ScopedFileIo scoped(&io);
    Append("r:QARN,GetVersion,\n");
    EXPECT_EQ(Answers(1), (std::vector<std::string>{"6.0.0"}));
    EXPECT_EQ(io.truncates.load(), 1);
    EXPECT_FALSE(io.answered_before.load());
}

// Reading and emptying "in" are changes of the folder too: once a batch is
// answered, the watcher must not wake for them and touch "in" again and
// again while nobody writes.
TEST_F(RequestFiles, AnAnsweredBatchLeavesInAloneAfterwards) {
    Append("r:QARN,GetVersion,\n");
    ASSERT_EQ(Answers(1), (std::vector<std::string>{"6.0.0"}));
    struct stat st;
    ASSERT_TRUE(PumpUntil([&] { return stat(in_.c_str(), &st) == 0 && st.st_size == 0; }));
    PumpUntil([] { return false; }, 100);  // the read's last round ends
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, in_.c_str(), IN_OPEN | IN_MODIFY | IN_CLOSE), 0);
    PumpUntil([] { return false; }, 300);
    alignas(inotify_event) char buf[4096];
    const ssize_t n = read(watch, buf, sizeof buf);
    close(watch);
    EXPECT_LE(n, 0) << "\"in\" was touched while idle";
}

// Two watchers on one folder, each recording what it was handed.
TEST(RequestFolder, TwoInstancesHandTheFolderOverAndBack) {
    const std::string folder = FreshFolder("dde-handover") + "/qarn-dde.d";
    std::vector<std::u16string> first_got, second_got;
    auto first = std::make_unique<TIPCWaitor>(folder);
    ASSERT_TRUE(first->CreateSig());
    ASSERT_TRUE(first->Start([&](const std::u16string& t) { first_got.push_back(t); }));
    auto append = [&](const std::string& s) {
        std::ofstream out(folder + "/in", std::ios::binary | std::ios::app);
        out << s;
    };
    append("p:A,B,one\n");
    ASSERT_TRUE(PumpUntil([&] { return !first_got.empty(); }));
    // A second start writes its signature; the first gives way at once.
    auto second = std::make_unique<TIPCWaitor>(folder);
    ASSERT_TRUE(second->CreateSig());
    ASSERT_TRUE(second->Start([&](const std::u16string& t) { second_got.push_back(t); }));
    ASSERT_TRUE(PumpUntil([&] { return first->Disabled(); }));
    first_got.clear();
    append("p:A,B,two\n");
    ASSERT_TRUE(PumpUntil([&] { return !second_got.empty(); }));
    EXPECT_NE(second_got.back().find(u"two"), std::u16string::npos);
    EXPECT_TRUE(first_got.empty());
    // The second ends; the first takes the folder over at the next change.
    second.reset();
    first_got.clear();
    ASSERT_TRUE(PumpUntil([&] {
        append("");
        return !first->Disabled();
    }));
    append("p:A,B,four\n");
    ASSERT_TRUE(PumpUntil([&] { return !first_got.empty(); }));
    EXPECT_NE(first_got.back().find(u"four"), std::u16string::npos);
}

long PeakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(RequestFolder, AHundredMegabyteInIsReadWithFlatMemory) {
    const std::string folder = FreshFolder("dde-big") + "/qarn-dde.d";
    TIPCWaitor waitor(folder);
    ASSERT_TRUE(waitor.CreateSig());
    size_t lines = 0;
    size_t longest = 0;
    {
        std::ofstream out(folder + "/in", std::ios::binary);
        const std::string line = "p:Dictionary,Zen2Han," + std::string(1000, 'x') + "\n";
        for (int i = 0; i < 100 * 1000; ++i) out << line;
        out << "p:x,y," << std::string(200 * 1024, 'z') << "\np:last,line,\n";  // one line over the cap
    }
    [[maybe_unused]] const long before = PeakKb();
    bool saw_last = false;
    ASSERT_TRUE(waitor.Start([&](const std::u16string& t) {
        for (char16_t c : t) lines += c == u'\n';
        size_t at = 0;
        while (at < t.size()) {
            size_t end = t.find(u'\n', at);
            if (end == std::u16string::npos) end = t.size();
            longest = std::max(longest, end - at);
            at = end + 1;
        }
        saw_last = saw_last || t.find(u"p:last,line,") != std::u16string::npos;
    }));
    waitor.ReadRequest();
    EXPECT_TRUE(saw_last);
    EXPECT_GE(lines, 100u * 1000u);
    EXPECT_LT(longest, TIPCWaitor::kMaxLine);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps freed blocks in its quarantine, so the peak
    // says nothing there.)
    EXPECT_LT(PeakKb() - before, 40 * 1024) << "kB more at the peak";
#endif
    struct stat st;
    ASSERT_EQ(stat((folder + "/in").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(QarnDdeTest, TheRelayIsRegisteredWithAbsolutePathsOnce) {
    const std::string bin = QARN_BIN_DIR;
    SetProgramPath(Utf8ToU16(bin + "/qarnu").c_str());
    RegisterNativeMessagingHosts();
    const std::string home = getenv("HOME"), config = getenv("XDG_CONFIG_HOME");
    const std::vector<std::string> manifests = {home + "/.mozilla/native-messaging-hosts/com.velmora.qarn.json",
                                                config + "/google-chrome/NativeMessagingHosts/com.velmora.qarn.json",
                                                config + "/chromium/NativeMessagingHosts/com.velmora.qarn.json"};
    std::vector<struct timespec> times;
    for (const std::string& m : manifests) {
        std::ifstream in(m);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        picojson::value v;
        ASSERT_EQ(picojson::parse(v, text), "") << m;
        EXPECT_EQ(v.get("path").to_str(), bin + "/qarn-relay") << m;
        EXPECT_EQ(v.get("name").to_str(), "com.velmora.qarn") << m;
        struct stat st {};
        stat(m.c_str(), &st);
        times.push_back(st.st_mtim);
    }
    for (auto [key, file] : {std::pair{u"Software\\Mozilla\\NativeMessagingHosts", "qarn-relay.json"},
                             std::pair{u"Software\\Google\\Chrome\\NativeMessagingHosts", "qarn-relay-chrome.json"}}) {
        TRegProfile profile(key);
        std::unique_ptr<TRegKey> k(profile.OpenKey(kNativeHostName, true));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->ReadString(u"", u"").ToUtf8(), bin + "/" + file);
    }
    RegisterNativeMessagingHosts();  // a second start rewrites nothing
    for (size_t i = 0; i < manifests.size(); ++i) {
        struct stat st {};
        stat(manifests[i].c_str(), &st);
        EXPECT_EQ(st.st_mtim.tv_nsec, times[i].tv_nsec) << manifests[i];
        EXPECT_EQ(st.st_mtim.tv_sec, times[i].tv_sec) << manifests[i];
    }
}

}  // namespace
