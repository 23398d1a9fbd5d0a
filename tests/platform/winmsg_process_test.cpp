// Window messages between real processes: the test client listening as the
// main window in a child, or a forked child sending to this process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/child_process.h"
#include "platform/temp_home.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"
#include "platform/event_wait.h"

namespace {

// Starts the test client listening as the main window; answers its handle.
WindowHandle StartListener(ChildProcess& child, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {BinProgram("qarn-wmsg"), "listen", kMainWindowClass};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!child.Start(argv)) return 0;
    std::string handle;
    if (!child.WaitFor("ready ", &handle)) return 0;
    return ParseWindowHandle(handle);
}

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST(TwoProcesses, CopyDataOfOddSizesUpToTheCapComesBackUnchanged) {
    ChildProcess listener;
    ASSERT_NE(StartListener(listener, {"--echo", "--answer", "1"}), 0u);
    WindowHandle main_window = FindWindowByClass(kMainWindowClass, nullptr, true);
    ASSERT_NE(main_window, 0u);
    EXPECT_EQ(WindowProcessId(main_window), static_cast<uint32_t>(listener.Pid()));

    std::mt19937 random(24);
    for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{129}, size_t{65537}, size_t{999999},
                        kWinMsgMaxData - 1, kWinMsgMaxData}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> text(size);
        for (uint8_t& b : text) b = static_cast<uint8_t>(random());
        std::vector<uint8_t> reply;
        EXPECT_EQ(SendCopyDataBytes(main_window, 1, text.data(), text.size(), 2000, &reply), 1);
        EXPECT_TRUE(reply == text);
    }
    // One byte over the cap never leaves this process.
    std::vector<uint8_t> over(kWinMsgMaxData + 1, 'x');
    SendResult r = SendWindowMessage(main_window, kWmCopyData, 0, 1, over.data(), over.size(), 2000);
    EXPECT_EQ(r.status, SendStatus::kFailed);
    EXPECT_EQ(r.result, 0);
    // A UTF-16 text arrives with its NUL; the client prints what it read.
    EXPECT_EQ(SendCopyData(main_window, 291, u"日本語 text", 2000), 1);
    EXPECT_TRUE(listener.WaitFor("msg 0x004A wparam 0 lparam 291 bytes 18 post 0 text 日本語 text"));
}

TEST(TwoProcesses, AHungPeerAnswersMinusOneAfterItsTimeOut) {
    ChildProcess listener;
    WindowHandle main_window = StartListener(listener, {"--delay", "3000"});
    ASSERT_NE(main_window, 0u);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendCopyData(main_window, 1, nullptr, 500), -1);
    int64_t took = MsSince(start);
    EXPECT_GE(took, 450);
    EXPECT_LE(took, 550);

    // A stopped process: its socket still takes the frame, nothing answers.
    listener.Signal(SIGSTOP);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageTimeout(main_window, kWmUserCommand, 3, 0, 500), -1);
    took = MsSince(start);
    EXPECT_GE(took, 450);
    EXPECT_LE(took, 550);
    EXPECT_EQ(FindWindowByClass(kMainWindowClass), main_window);  // still counts as running
    listener.Signal(SIGCONT);
}

TEST(TwoProcesses, AKilledPeersSocketIsSkippedAndRemoved) {
    ChildProcess listener;
    WindowHandle main_window = StartListener(listener);
    ASSERT_NE(main_window, 0u);
    std::vector<WindowInfo> found = EnumWindowsOfClass(kMainWindowClass);
    ASSERT_EQ(found.size(), 1u);
    std::string path = found[0].socket_path;
    listener.Kill();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(SendCopyData(main_window, 1, nullptr, 500), 0);
    EXPECT_EQ(FindWindowByClass(kMainWindowClass), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TwoProcesses, PostsFromOneSenderArriveInOrderWhateverTheirSize) {
    // The sender is forked before the endpoint starts its listener thread:
    // a child forked from a process with threads may find the allocator's
    // lock held by a thread that no longer exists, and hang in malloc. The
    // handle reaches it through a pipe.
    int handle_pipe[2];
    ASSERT_EQ(pipe(handle_pipe), 0);
    constexpr uint64_t kPosts = 200;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(handle_pipe[1]);
        WindowHandle to = 0;
        if (read(handle_pipe[0], &to, sizeof to) != static_cast<ssize_t>(sizeof to) || to == 0) _exit(2);
        // Every tenth post is big, so that its frame is still being read
        // while the small one after it is already whole.
        std::vector<uint8_t> big(600000, 'b');
        for (uint64_t i = 0; i < kPosts; ++i) {
            bool large = i % 10 == 0;
            if (!PostWindowMessage(to, kWmUserHookKey, i, 0, large ? big.data() : nullptr, large ? big.size() : 0)) {
                _exit(1);
            }
        }
        _exit(0);
    }
    close(handle_pipe[0]);

    std::vector<uint64_t> seen;
    std::vector<size_t> sizes;
    WindowEndpoint main_window;
    WindowEndpoint::Options o;
    o.class_name = kMainWindowClass;
    o.accepts = kMainWindowAccepts;
    int opened = main_window.Open(o, [&](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
        seen.push_back(m.wparam);
        sizes.push_back(m.data.size());
        return 1;
    });
    WindowHandle to = opened == 0 ? main_window.Handle() : 0;
    EXPECT_EQ(write(handle_pipe[1], &to, sizeof to), static_cast<ssize_t>(sizeof to));
    close(handle_pipe[1]);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (MsSince(start) < 10000) {
        PumpWindowMessages();
        if (!ended && waitpid(child, &status, WNOHANG) == child) ended = true;
        if (ended && seen.size() >= kPosts) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_EQ(opened, 0);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(seen.size(), kPosts);
    for (uint64_t i = 0; i < kPosts; ++i) {
        EXPECT_EQ(seen[i], i);
        EXPECT_EQ(sizes[i], i % 10 == 0 ? 600000u : 0u);
    }
}

TEST(TwoProcesses, AWindowWaitingInASendServesTheSendsMadeToIt) {
    // The child's window answers a copy-data send by sending back to ours
    // while our thread is still waiting for its answer.
    int handle_pipe[2];
    ASSERT_EQ(pipe(handle_pipe), 0);
    pid_t child = fork();
    if (child == 0) {
        WindowHandle ours = 0;
        if (read(handle_pipe[0], &ours, sizeof ours) != sizeof ours) _exit(1);
        WindowEndpoint bounce;
        WindowEndpoint::Options o;
        o.class_name = kMainWindowClass;
        o.accepts = kMainWindowAccepts;
        if (bounce.Open(o, [&](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
                if (m.message == kWmClose) PostQuitWindowMessage(0);
                return SendCopyData(ours, 2, nullptr, 2000) + 1;
            })) {
            _exit(2);
        }
        RunWindowMessageLoop();
        _exit(0);
    }
    WindowEndpoint ours;
    WindowEndpoint::Options o;
    o.class_name = "Sender";
    o.accepts = {kWmCopyData};
    ASSERT_EQ(ours.Open(o, [](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
        return static_cast<int64_t>(m.lparam) * 20;
    }), 0);
    WindowHandle h = ours.Handle();
    ASSERT_EQ(write(handle_pipe[1], &h, sizeof h), static_cast<ssize_t>(sizeof h));
    WindowHandle peer = 0;
    PollUntil([&] { return (peer = FindWindowByClass(kMainWindowClass, nullptr, true)) != 0; });
    ASSERT_NE(peer, 0u);
    EXPECT_EQ(SendCopyData(peer, 1, nullptr, kEventWaitMs), 41);
    SendMessageTimeout(peer, kWmClose, 0, 0, 1000);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(handle_pipe[0]);
    close(handle_pipe[1]);
}
