// The running program as other programs drive it: real starts of qarnu
// (offscreen, on a home of their own, over the build's demonstration
// dictionary in two groups), WM_COPYDATA commands from this process over the
// window's real socket, hostile payloads, a peer of another user, and second
// starts that hand over and end.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "groups/dic_group.h"
#include "platform/desktop.h"
#include "platform/winmsg.h"
#include "settings/initial_params.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_r.h"
#include "startup_env.h"
#include "ui_x11/private_display.h"
#include "platform/event_wait.h"

namespace {

using namespace startup_env;
using Clock = std::chrono::steady_clock;

int64_t Copy(WindowHandle w, uint64_t code, const char16_t* text = nullptr, int timeout_ms = 5000) {
    return SendCopyData(w, code, text, timeout_ms);
}

template <typename F>
bool WaitUntil(F done, int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// One start of qarnu; killed when still running at the end.
class Qarnu {
public:
    Qarnu(const ProgramFolder& folder, std::vector<std::string> args,
          std::initializer_list<std::pair<const char*, std::string>> env = {}) {
        ScopedEnv platform({{"QT_QPA_PLATFORM", "offscreen"}});
        ScopedEnv extra(env);
        std::vector<std::string> argv{folder.Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_TRUE(child_.Start(argv));
    }
    ~Qarnu() {
        if (!exited_) child_.Kill();
    }
    pid_t Pid() { return child_.Pid(); }
    // Its main window once it answers (and, with `group_open`, once its
    // group is open); 0 when none came.
    WindowHandle Window(bool group_open = true, int timeout_ms = kEventWaitMs) {
        WindowHandle found = 0;
        WaitUntil([&] {
            for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
                if (w.pid == static_cast<uint32_t>(Pid())) found = w.handle;
            return found != 0 && Copy(found, group_open ? 128 : 1, nullptr, 1000) == 1;
        }, timeout_ms);
        return found;
    }
    // The exit code, -1 when it did not end in time (or by a signal).
    int Exit(int timeout_ms = kEventWaitMs) {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(Pid(), &status, WNOHANG) == Pid(); }, timeout_ms)) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() {
        int status = 0;
        return !exited_ && waitpid(Pid(), &status, WNOHANG) == 0;
    }
    // Ends a run that shows its window, as the quit program does.
    int Quit() {
        for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass))
            if (w.pid == static_cast<uint32_t>(Pid())) Copy(w.handle, 8);
        return Exit();
    }

private:
    ChildProcess child_;
    bool exited_ = false;
};

int WindowsOfClass() { return static_cast<int>(EnumWindowsOfClass(kMainWindowClass).size()); }

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDemoDictionary()) GTEST_SKIP() << "the build has no demonstration dictionary (dict-freedict-eng-jpn)";
        home_ = std::make_unique<Home>("handover");
        home_->Apply();
        MarkVersionSeen();
        // A copy of the dictionary, not a link: every test process opens its
        // own file (instances of other tests running at once share no lock).
        folder_ = std::make_unique<ProgramFolder>("handover-prog", false);
        std::filesystem::copy_file(BuiltDemoDictionary(), folder_->Path("qarnu.dic"));
        LinkOrCopy(BinProgram("qarnu"), folder_->Program());
        // Two groups over the demonstration dictionary; the first is selected.
        AppProfile().Open(nullptr, true);
        GroupArray groups;
        groups.ReadGroupDicList();
        for (const char16_t* name : {u"Alpha", u"Beta"}) {
            DicNames names;
            tnstrW_vec list;
            list.Add(Utf8ToU16(folder_->Path("qarnu.dic")).c_str());
            names.SetNames(list);
            ASSERT_GE(groups.Insert(groups.Count(), new DicGroup(name), names), 0);
        }
    }
    void TearDown() override { AppProfile().Close(); }

    std::unique_ptr<Home> home_;
    std::unique_ptr<ProgramFolder> folder_;
};

TEST_F(HandOverTest, CopyDataCommandsOfTheRunningProgram) {
    Qarnu first(*folder_, {});
    const WindowHandle w = first.Window();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Copy(w, 1), 1);
    {
        std::unique_ptr<TRegKeyR> common(
            TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), u"Software\\Velmora\\QARN2\\Common", true));
        ASSERT_TRUE(common && common->WriteString(u"Version", u"5.1.120"));
    }
    EXPECT_EQ(Copy(w, 2), 0x05010078);
    EXPECT_EQ(Copy(w, 16, u"Alpha"), 1);
    EXPECT_EQ(Copy(w, 16, u"alpha"), 0);  // case counts
    EXPECT_EQ(Copy(w, 16, u"Beta"), 0);
    EXPECT_EQ(Copy(w, 16), 0);
    EXPECT_EQ(Copy(w, 17, u"No such group"), 1);
    EXPECT_EQ(Copy(w, 16, u"Alpha"), 1);  // nothing changed
    EXPECT_EQ(Copy(w, 17), 0);
    EXPECT_EQ(Copy(w, 128), 1);
    EXPECT_EQ(Copy(w, 129), 1);
    // The pop-up search runs until its window closes: 1, or -1 when the wait ends first.
    const int64_t popup = Copy(w, 256, u"apple");
    EXPECT_TRUE(popup == 1 || popup == -1) << popup;
    EXPECT_EQ(Copy(w, 272), -1);           // no pop-up state to check with
    EXPECT_EQ(Copy(w, 304), 1);            // every dictionary up to date
    EXPECT_EQ(Copy(w, 16, u"Alpha"), 1);   // and the group open again
    for (uint64_t unknown : {0ull, 3ull, 130ull, 262ull, 305ull, 0xFFFFFFFFull}) EXPECT_EQ(Copy(w, unknown), 0) << unknown;

    // Hostile payloads, as bytes: each is read only within what was sent.
    struct Hostile {
        const char* what;
        uint64_t code;
        std::vector<uint8_t> bytes;
        int64_t answer;
    };
    const std::vector<Hostile> table = {
        {"a name without its NUL", 16, {'A', 0, 'l', 0, 'p', 0, 'h', 0, 'a', 0}, 1},
        {"an odd length drops the half unit", 16, {'A', 0, 'l', 0, 'p', 0, 'h', 0, 'a', 0, 'x'}, 1},
        {"a NUL inside ends the text", 16, {'A', 0, 'l', 0, 'p', 0, 'h', 0, 'a', 0, 0, 0, 'x', 0}, 1},
        {"one byte is no text", 17, {'x'}, 0},
        {"a lone surrogate", 17, {0x00, 0xD8}, 1},
        {"a text at the cap", 291, std::vector<uint8_t>(kWinMsgMaxData, 'a'), 1},
        {"the version code ignores data", 2, {'9', 0, '.', 0}, 0x05010078},
    };
    for (const Hostile& h : table)
        EXPECT_EQ(SendCopyDataBytes(w, h.code, h.bytes.data(), h.bytes.size(), 5000), h.answer) << h.what;
    // Beyond the cap nothing is sent; pointer-carrying private messages are
    // refused at the socket.
    std::vector<uint8_t> over(kWinMsgMaxData + 1, 'a');
    EXPECT_EQ(SendWindowMessage(w, kWmCopyData, 0, 16, over.data(), over.size(), 5000).status, SendStatus::kFailed);
    for (uint32_t message : {0x8005u, 0x8014u, 0x8225u, 0x8226u, 0x8227u, 0x8230u, 0x8240u})
        EXPECT_EQ(SendWindowMessage(w, message, 1, 1, nullptr, 0, 5000).status, SendStatus::kRefused) << message;
    EXPECT_EQ(Copy(w, 16, u"Alpha"), 1);  // still serving, group unchanged

    EXPECT_EQ(Copy(w, 8), 1);
    EXPECT_EQ(first.Exit(), 0);
}

TEST_F(HandOverTest, AnotherUsersPeerIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    if (!getpwnam("nobody")) GTEST_SKIP() << "no user nobody";
    Qarnu first(*folder_, {});
    const WindowHandle w = first.Window();
    ASSERT_NE(w, 0u);
    std::string path;
    for (const WindowInfo& info : EnumWindowsOfClass(kMainWindowClass))
        if (info.handle == w) path = info.socket_path;
    ASSERT_FALSE(path.empty());
    auto opened = std::make_unique<PathOpenedForOthers>(path);
    // As nobody: code 8 (exit) in a well-formed frame; the window closes the
    // connection without an answer and goes on.
    const std::string script =
        "import socket,struct,sys\n"
        "s=socket.socket(socket.AF_UNIX,socket.SOCK_STREAM)\n"
        "s.connect(sys.argv[1])\n"
        "s.settimeout(5)\n"
        "try:\n"
        "    s.sendall(struct.pack('<IIQQI',0x4A,0,0,8,0))\n"
        "    print('answered' if s.recv(64) else 'closed')\n"
        "except (BrokenPipeError, ConnectionResetError):\n"
        "    print('closed')\n";
    ChildProcess peer;
    ASSERT_TRUE(peer.Start({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                            "/usr/bin/python3", "-c", script, path}));
    std::string line;
    EXPECT_TRUE(peer.ReadLine(&line));
    EXPECT_EQ(line, "closed");
    peer.Wait();
    opened.reset();
    EXPECT_EQ(Copy(w, 1), 1);
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(first.Quit(), 0);
}

// A running instance is found in phase 2, before "-d" is looked at: the
// second start only brings it forward and ends; its group stays.
TEST_F(HandOverTest, ASecondStartHandsOverAndEnds) {
    Qarnu first(*folder_, {});
    const WindowHandle w = first.Window();
    ASSERT_NE(w, 0u);
    Qarnu second(*folder_, {"-d", "Beta"});
    EXPECT_EQ(second.Exit(), 1);
    EXPECT_EQ(Copy(w, 16, u"Alpha"), 1);
    EXPECT_EQ(WindowsOfClass(), 1);

    // "-u": no hand-over, two instances. (Two instances over one dictionary
    // keep taking it from each other, so the second is not asked to close.)
    {
        Qarnu own(*folder_, {"-u"});
        EXPECT_NE(own.Window(false), 0u);
        EXPECT_EQ(WindowsOfClass(), 2);
    }
    EXPECT_TRUE(WaitUntil([] { return WindowsOfClass() == 1; }, kEventWaitMs));
    EXPECT_EQ(first.Quit(), 0);
}

TEST_F(HandOverTest, ASecondStartWaitsForTheFirstOnesStartupLock) {
    Qarnu first(*folder_, {});
    ASSERT_NE(first.Window(), 0u);
    TInitialParams holder;
    ASSERT_TRUE(holder.AcquireStartupSemaphore());
    Qarnu second(*folder_, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // it must be waiting, not done
    EXPECT_TRUE(second.Running());
    holder.ReleaseStartupSemaphore();
    EXPECT_EQ(second.Exit(), 1);
    EXPECT_EQ(WindowsOfClass(), 1);
    EXPECT_EQ(first.Quit(), 0);
}

TEST_F(HandOverTest, AStoppedInstanceStillCountsAsRunning) {
    Qarnu first(*folder_, {});
    ASSERT_NE(first.Window(), 0u);
    ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);
    const auto started = Clock::now();
    Qarnu second(*folder_, {});
    const int code = second.Exit();
    const auto took = Clock::now() - started;
    kill(first.Pid(), SIGCONT);
    EXPECT_EQ(code, 1);
    EXPECT_GE(took, std::chrono::milliseconds(500));  // it waited out the alive test
    EXPECT_EQ(WindowsOfClass(), 1);
    EXPECT_EQ(first.Quit(), 0);
}

}  // namespace

namespace {

// Under the sanitizers: libdbus, which Qt loads on X, keeps a buffer past exit.
const std::pair<const char*, std::string> kLsan{"LSAN_OPTIONS",
                                                std::string("suppressions=") + QARN_LSAN_XCB_SUPPRESSIONS};

// Under X with a window manager of its own (the suite's display is shared
// with every test process): the running instance comes to the front over
// another program's window, and a maximised second start maximises it.
class HandOverX11Test : public HandOverTest {
protected:
    void SetUp() override {
        // The window manager reads its theme from the system's folders,
        // which the opener tests' desktop replaces.
        static const bool display = [] {
            ScopedEnv system({{"XDG_CONFIG_DIRS", "/etc/xdg"}, {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"}});
            return ::getenv("DISPLAY") && StartPrivateDisplayWithWindowManager();
        }();
        if (!display) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        HandOverTest::SetUp();
        if (IsSkipped()) return;
        desktop_ = OpenX11Desktop();
        ASSERT_NE(desktop_, nullptr);
    }
    uint32_t ForegroundPid() { return desktop_->WindowProcess(desktop_->ForegroundWindow()); }
    // Another program's window in front.
    void OtherInFront(ChildProcess& peer) {
        std::string mapped;
        if (peer.Pid() <= 0) {
            ASSERT_TRUE(peer.Start({QARN_X_WINDOW_PEER, "Other", "100", "100", "400", "300"}));
            ASSERT_TRUE(peer.WaitFor("mapped ", &mapped));
            other_ = std::stoul(mapped);
        }
        desktop_->ActivateWindow(other_);
        ASSERT_TRUE(WaitUntil([&] { return ForegroundPid() == static_cast<uint32_t>(peer.Pid()); }, kEventWaitMs));
    }
    std::unique_ptr<Desktop> desktop_;
    DesktopWindow other_ = 0;
};

TEST_F(HandOverX11Test, TheRunningInstanceComesToTheFrontAndMaximises) {
    Qarnu first(*folder_, {}, {{"QT_QPA_PLATFORM", "xcb"}, kLsan});
    ASSERT_NE(first.Window(), 0u);
    ChildProcess peer;
    OtherInFront(peer);
    {
        Qarnu second(*folder_, {}, {{"QT_QPA_PLATFORM", "xcb"}, kLsan});
        EXPECT_EQ(second.Exit(), 1);
    }
    EXPECT_TRUE(WaitUntil([&] { return ForegroundPid() == static_cast<uint32_t>(first.Pid()); }, kEventWaitMs));

    OtherInFront(peer);
    {
        Qarnu maximised(*folder_, {}, {{"QT_QPA_PLATFORM", "xcb"}, kLsan, {"QARN_SHOW_COMMAND", "3"}});
        EXPECT_EQ(maximised.Exit(), 1);
    }
    const DesktopRect area = desktop_->WorkArea();
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<DesktopWindow> windows = desktop_->WindowsOfProcess(first.Pid());
        DesktopRect r;
        return !windows.empty() && desktop_->WindowRect(windows[0], &r) && r.Width() >= area.Width() - 2 &&
               ForegroundPid() == static_cast<uint32_t>(first.Pid());
    }, kEventWaitMs));

    // A minimised start leaves it alone: the other window stays in front.
    OtherInFront(peer);
    {
        Qarnu minimised(*folder_, {}, {{"QT_QPA_PLATFORM", "xcb"}, kLsan, {"QARN_SHOW_COMMAND", "7"}});
        EXPECT_EQ(minimised.Exit(), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // nothing may arrive
    EXPECT_EQ(ForegroundPid(), static_cast<uint32_t>(peer.Pid()));
    peer.Kill();
    EXPECT_EQ(first.Quit(), 0);
}

}  // namespace
