// Window messages inside one process and the checks on what arrives from
// outside: handles, socket names, local sends between threads, refused
// frames, finding windows and their stale sockets, the peer's uid.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/temp_home.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"
#include "platform/winmsg_frame.h"

namespace {

WindowEndpoint::Options MainOptions(int deadline_ms = 1000) {
    WindowEndpoint::Options o;
    o.class_name = kMainWindowClass;
    o.title = "Main";
    o.accepts = kMainWindowAccepts;
    o.frame_deadline_ms = deadline_ms;
    return o;
}

// An endpoint owned by a thread of its own that pumps until stopped.
class PumpedEndpoint {
public:
    explicit PumpedEndpoint(WindowEndpoint::Options options, WindowEndpoint::Handler handler) {
        std::atomic<bool> ready{false};
        thread_ = std::thread([&, options, handler] {
            int err = endpoint_.Open(options, handler);
            open_error_ = err;
            ready = true;
            if (err == 0) RunWindowMessageLoop();
            endpoint_.Close();
        });
        while (!ready) std::this_thread::yield();
    }
    ~PumpedEndpoint() {
        if (open_error_ == 0) QuitWindowMessageLoop(handle(), 0);
        thread_.join();
    }
    WindowHandle handle() const { return endpoint_.Handle(); }
    WindowEndpoint& endpoint() { return endpoint_; }
    int open_error() const { return open_error_; }

private:
    WindowEndpoint endpoint_;
    std::thread thread_;
    int open_error_ = -1;
};

int ConnectRaw(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits for the peer to close; true when it did within timeout_ms without
// sending a byte (a reset: it closed with our bytes unread).
bool ClosedWithoutAnswer(int fd, int timeout_ms) {
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char byte;
    ssize_t n = recv(fd, &byte, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST(WindowHandleText, FormatsSixteenDigitsAndParsesLeadingHex) {
    EXPECT_EQ(FormatWindowHandle(0x00000F3600000001ull), "00000F3600000001");
    struct Case {
        const char* text;
        WindowHandle handle;
    } cases[] = {
        {"00000F3600000001", 0x00000F3600000001ull},
        {"00000f3600000001 -x", 0x00000F3600000001ull},  // lower case, trailing text
        {"1A2b", 0x1A2B},
        {"", 0},
        {"zz", 0},
        {"11112222333344445", 0},  // 17 digits do not fit a handle
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWindowHandle(c.text), c.handle) << c.text;
}

TEST(WindowFrames, AreLittleEndianByteByByte) {
    FrameHeader h{0x004A, kFramePost, 0x0102030405060708ull, 0x1112131415161718ull, 0};
    std::vector<uint8_t> bytes = EncodeFrame(h, "ab", 2);
    ASSERT_EQ(bytes.size(), kFrameHeaderSize + 2);
    const uint8_t expected[] = {0x4A, 0, 0, 0, 1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1,
                                0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 2, 0, 0, 0, 'a', 'b'};
    EXPECT_EQ(std::vector<uint8_t>(std::begin(expected), std::end(expected)), bytes);
    std::vector<uint8_t> reply = EncodeReply(-1, nullptr, 0);
    int64_t result;
    uint32_t length;
    DecodeReplyHeader(reply.data(), &result, &length);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reply[0], 0xFF);
}

TEST(WindowSocketNames, HashAClassThatIsNotPlainOrTooLongAndNeverCutAPath) {
    std::string folder = "/run/user/1000/qarn/wm/";
    EXPECT_EQ(EndpointSocketName(folder, kMainWindowClass, 42, 7), "TQarnMain.UnicodeClass.42.7");
    std::string odd = EndpointSocketName(folder, "a/b c", 42, 7);
    EXPECT_EQ(odd, ClassToken("a/b c", true) + ".42.7");
    std::string long_class(90, 'x');
    EXPECT_EQ(EndpointSocketName(folder, long_class, 42, 7), ClassToken(long_class, true) + ".42.7");
    EXPECT_EQ(EndpointSocketName("/" + std::string(100, 'f') + "/", kMainWindowClass, 42, 7), "");

    // Endpoints live there: a hashed class is still found by its name, and
    // a folder too long for any name fails instead of binding a cut path.
    WindowEndpoint odd_endpoint;
    ASSERT_EQ(odd_endpoint.Open(WindowEndpoint::Options{"Service/ÉTRANGE", "", {}, kWinMsgMaxData, 1000, 64},
                                [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 0; }),
              0);
    EXPECT_EQ(FindWindowByClass("Service/ÉTRANGE"), odd_endpoint.Handle());
    EXPECT_EQ(FindWindowByClass("Service/etrange"), 0u);

    std::string deep = FreshFolder(std::string(60, 'd')) + "/" + std::string(60, 'e');
    std::filesystem::create_directories(deep);
    SetWindowFolder(deep);
    WindowEndpoint too_deep;
    EXPECT_EQ(too_deep.Open(MainOptions(), [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 0; }),
              ENAMETOOLONG);
    SetWindowFolder("");
}

TEST(LocalMessages, RunOnTheOwnerThreadInOrderAndNeverTouchTheAcceptList) {
    std::vector<uint64_t> seen;
    std::thread::id handler_thread;
    WindowEndpoint endpoint;
    ASSERT_EQ(endpoint.Open(MainOptions(), [&](const WindowMessage& m, std::vector<uint8_t>& reply) -> int64_t {
        handler_thread = std::this_thread::get_id();
        seen.push_back(m.wparam);
        reply.assign({1, 2, 3});
        return static_cast<int64_t>(m.wparam) + 100;
    }), 0);
    // A private message from this thread: a direct call, whatever the accept list says.
    SendResult direct = SendWindowMessage(endpoint.Handle(), 0x8227, 5, 0, nullptr, 0, 100);
    EXPECT_EQ(direct.status, SendStatus::kAnswered);
    EXPECT_EQ(direct.result, 105);
    EXPECT_EQ(direct.data, (std::vector<uint8_t>{1, 2, 3}));

    // From a worker: posts and a send queue behind each other and run when this thread pumps.
    int64_t worker_answer = 0;
    std::thread worker([&] {
        for (uint64_t i = 10; i < 15; ++i) PostWindowMessage(endpoint.Handle(), 0x8038, i, 0);
        worker_answer = SendMessageTimeout(endpoint.Handle(), 0x8225, 15, 0, 5000);
    });
    while (seen.size() < 7) {
        PumpWindowMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(seen, (std::vector<uint64_t>{5, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(worker_answer, 115);
    EXPECT_EQ(handler_thread, std::this_thread::get_id());
}

TEST(LocalMessages, WorkerTimesOutOnABusyOwnerAndGetsZeroOnceTheWindowCloses) {
    auto endpoint = std::make_unique<WindowEndpoint>();
    ASSERT_EQ(endpoint->Open(MainOptions(), [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 7; }),
              0);
    WindowHandle handle = endpoint->Handle();
    auto start = std::chrono::steady_clock::now();
    int64_t timed_out = 0;
    std::thread([&] { timed_out = SendMessageTimeout(handle, 0x8227, 0, 0, 150); }).join();
    EXPECT_EQ(timed_out, -1);
    EXPECT_GE(MsSince(start), 140);

    // A worker waiting without limit is answered 0 as soon as the window closes.
    std::atomic<bool> answered{false};
    int64_t late = 99;
    std::thread waiter([&] {
        late = SendMessageTimeout(handle, 0x8227, 0, 0, kNoTimeout);
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(answered);
    endpoint->Close();
    waiter.join();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(SendMessageTimeout(handle, 0x8227, 0, 0, 100), 0);  // gone: 0 at once
    EXPECT_FALSE(PostWindowMessage(handle, 0x8227, 0, 0));
}

TEST(LocalMessages, TwoWindowsThatSendToEachOtherDoNotDeadlock) {
    // B's handler sends back to A while A's thread waits in its own send to B.
    std::atomic<WindowHandle> a_handle{0};
    PumpedEndpoint b(MainOptions(), [&](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
        return SendMessageTimeout(a_handle, 0x8001, m.wparam, 0, 2000) + 1;
    });
    WindowEndpoint a;
    ASSERT_EQ(a.Open(MainOptions(), [](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
        return static_cast<int64_t>(m.wparam) * 2;
    }), 0);
    a_handle = a.Handle();
    EXPECT_EQ(SendMessageTimeout(b.handle(), 0x8001, 20, 0, 2000), 41);
}

// Frames from outside that must be refused: the connection closes without
// an answer, the handler never runs, and the listener keeps serving.
TEST(RefusedFrames, AreClosedWithoutDeliveryAndTheListenerKeepsServing) {
    std::atomic<int> handled{0};
    PumpedEndpoint main_window(MainOptions(200), [&](const WindowMessage&, std::vector<uint8_t>&) -> int64_t {
        ++handled;
        return 1;
    });
    const std::string path = main_window.endpoint().SocketPath();
    // A header that announces `length` bytes of data, without them.
    auto header = [](uint32_t message, uint32_t flags, uint32_t length) {
        std::vector<uint8_t> bytes = EncodeFrame(FrameHeader{message, flags, 0, 0, 0}, nullptr, 0);
        PutLE32(&bytes[24], length);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool close_after;  // the sender closes (truncation) instead of stalling
    };
    std::vector<uint8_t> half = header(kWmCopyData, 0, 100);
    half.resize(half.size() + 50, 'x');
    const Case cases[] = {
        {"call through a function pointer", header(0x8227, 0, 0), false},
        {"pointer in lParam", header(0x8005, 0, 0), false},
        {"dropped-file list", header(0x8240, 0, 0), false},
        {"unknown flag", header(kWmCopyData, 1u << 7, 0), false},
        {"over the cap", header(kWmCopyData, 0, static_cast<uint32_t>(kWinMsgMaxData + 1)), false},
        {"data cut short", half, true},
        {"header cut short", std::vector<uint8_t>(10, 0x4A), true},
        {"stalled after its header", header(kWmCopyData, 0, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        if (c.close_after) shutdown(fd, SHUT_WR);
        // While this one is pending, another peer is answered at once.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SendCopyData(main_window.handle(), 1, u"alive", 1000), 1);
        EXPECT_LT(MsSince(start), 150);
        EXPECT_TRUE(ClosedWithoutAnswer(fd, 1000));
        close(fd);
    }
    EXPECT_EQ(handled, static_cast<int>(std::size(cases)));  // only the probes ran
    EXPECT_EQ(main_window.endpoint().RefusedCount(), std::size(cases));
}

TEST(FindWindows, NewestFirstSkippingOwnProcessWhenAskedAndByTitle) {
    auto answer = [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 1; };
    WindowEndpoint first, second;
    WindowEndpoint::Options o = MainOptions();
    ASSERT_EQ(first.Open(o, answer), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    o.title = "Other";
    ASSERT_EQ(second.Open(o, answer), 0);
    std::vector<WindowInfo> all = EnumWindowsOfClass(kMainWindowClass, FindOptions{false, true, 200});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].handle, second.Handle());
    EXPECT_EQ(all[0].title, "Other");
    EXPECT_EQ(all[1].handle, first.Handle());
    EXPECT_EQ(FindWindowByClass(kMainWindowClass, "Main"), first.Handle());
    EXPECT_EQ(FindWindowByClass(kMainWindowClass, nullptr, true), 0u);
    EXPECT_EQ(FindWindowByClass("TQarnMain"), 0u);  // exact class only
}

TEST(FindWindows, RemoveADeadProcessSocketAndKeepOneThatIsStillStarting) {
    std::string folder = WindowFolder();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A child binds like an endpoint that has not begun to listen yet.
    pid_t starting = fork();
    if (starting == 0) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = folder + std::string(kMainWindowClass) + "." + std::to_string(getpid()) + ".1";
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{starting};
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::string starting_path = folder + std::string(kMainWindowClass) + "." + std::to_string(starting) + ".1";

    // A child that listened and ended without closing (as a crash would).
    pid_t dead = fork();
    if (dead == 0) {
        WindowEndpoint e;
        if (e.Open(MainOptions(), [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 0; })) _exit(1);
        std::string path = e.SocketPath();
        (void)!write(ready[1], path.c_str(), path.size());
        _exit(0);
    }
    int status = 0;
    waitpid(dead, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    char path_bytes[256];
    ssize_t n = read(ready[0], path_bytes, sizeof path_bytes);
    ASSERT_GT(n, 0);
    std::string dead_path(path_bytes, static_cast<size_t>(n));
    ASSERT_TRUE(std::filesystem::exists(dead_path));

    EXPECT_EQ(FindWindowByClass(kMainWindowClass), 0u);
    EXPECT_FALSE(std::filesystem::exists(dead_path));
    EXPECT_TRUE(std::filesystem::exists(starting_path));

    kill(starting, SIGKILL);
    waitpid(starting, &status, 0);
    EXPECT_EQ(FindWindowByClass(kMainWindowClass), 0u);
    EXPECT_FALSE(std::filesystem::exists(starting_path));
    close(ready[0]);
    close(ready[1]);
}

namespace {

// Reads a text sent as its length and its bytes; empty on a short read.
std::string ReadSizedText(int fd) {
    uint32_t n = 0;
    if (read(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n) || n > 4096) return {};
    std::string text(n, '\0');
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, text.data() + got, n - got);
        if (r <= 0) return {};
        got += static_cast<size_t>(r);
    }
    return text;
}

bool WriteSizedText(int fd, const std::string& text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    return write(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n) &&
           write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

TEST(PeerUser, AnotherUidIsRefusedOnBothEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t nobody_uid = nobody->pw_uid;
    const gid_t nobody_gid = nobody->pw_gid;
    // The child is forked before this process starts the endpoint's
    // threads: a child forked from a process with threads may find the
    // allocator's lock held by a thread that no longer exists, and hang.
    // The paths reach it through a pipe once they exist.
    int to_child[2];
    int to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(to_child[1]);
        close(to_parent[0]);
        std::string path = ReadSizedText(to_child[0]);
        std::string other_folder = ReadSizedText(to_child[0]);
        if (path.empty() || other_folder.empty()) _exit(2);
        if (setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0) _exit(3);
        // As nobody: a well-formed frame is refused by the root listener...
        int fd = ConnectRaw(path);
        if (fd < 0) _exit(6);
        std::vector<uint8_t> frame = EncodeFrame(FrameHeader{kWmCopyData, 0, 0, 1, 0}, nullptr, 0);
        (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        bool refused = ClosedWithoutAnswer(fd, 1000);
        close(fd);
        // ...and a listener of ours is refused by the root sender.
        SetWindowFolder(other_folder);
        WindowEndpoint mine;
        if (mine.Open(MainOptions(), [](const WindowMessage&, std::vector<uint8_t>&) -> int64_t { return 1; })) _exit(4);
        WindowHandle h = mine.Handle();
        (void)!write(to_parent[1], &h, sizeof h);
        for (int i = 0; i < 100 && mine.RefusedCount() == 0; ++i) {
            PumpWindowMessages();
            usleep(10000);
        }
        _exit(refused && mine.RefusedCount() > 0 ? 0 : 5);
    }
    close(to_child[0]);
    close(to_parent[1]);
    struct Reaper {
        pid_t pid;
        int status = 0;
        bool reaped = false;
        void Wait() {
            if (!reaped) waitpid(pid, &status, 0);
            reaped = true;
        }
        ~Reaper() {
            if (reaped) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{child};

    std::atomic<int> handled{0};
    PumpedEndpoint main_window(MainOptions(), [&](const WindowMessage&, std::vector<uint8_t>&) -> int64_t {
        ++handled;
        return 1;
    });
    std::string path = main_window.endpoint().SocketPath();
    // Open the way to the socket for the other user.
    PathOpenedForOthers opened(path);
    std::string other_folder = FreshFolder("nobody-wm");
    chown(other_folder.c_str(), nobody_uid, nobody_gid);
    ASSERT_TRUE(WriteSizedText(to_child[1], path));
    ASSERT_TRUE(WriteSizedText(to_child[1], other_folder));

    WindowHandle nobody_handle = 0;
    ASSERT_EQ(read(to_parent[0], &nobody_handle, sizeof nobody_handle), static_cast<ssize_t>(sizeof nobody_handle));
    SetWindowFolder(other_folder);
    SendResult to_nobody = SendWindowMessage(nobody_handle, kWmCopyData, 0, 1, nullptr, 0, 1000);
    SetWindowFolder("");
    EXPECT_EQ(to_nobody.status, SendStatus::kFailed);
    EXPECT_EQ(to_nobody.result, 0);
    reaper.Wait();
    EXPECT_TRUE(WIFEXITED(reaper.status));
    EXPECT_EQ(WEXITSTATUS(reaper.status), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_GE(main_window.endpoint().RefusedCount(), 1u);
    EXPECT_EQ(SendCopyData(main_window.handle(), 1, u"x", 1000), 1);  // still serving us
    close(to_parent[0]);
    close(to_child[1]);
}
