// The hot keys on a private X server with openbox: xdotool types into an
// xterm that runs `cat` into a file, so the test sees both what the hook
// reports (to a window of its own) and what reached the program in front.
// The library is the real libqntrapu.so, bound by the real loaders; the
// host is the real qntr64.
#include <QGuiApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/desktop.h"
#include "platform/spawn.h"
#include "platform/ui/winmsg_pump.h"
#include "platform/winmsg_endpoint.h"
#include "popup/short_cut.h"
#include "qntrapu_loader.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "x11_clients.h"
#include "platform/event_wait.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

const std::u16string kLibrary = Utf8ToU16(std::string(QARN_BIN_DIR) + "/libqntrapu.so");

// One message as the test's window received it. For a hot key `wparam` is the id of the entry; in
// report-all mode it is the key code and `lparam` holds the modifiers.
struct Posted {
    uint32_t message;
    uint64_t wparam, lparam;
};

class HotKeys : public ::testing::Test {
protected:
    // Opens the window that receives the reports, then starts the xterm and brings it to the
    // front. Both have to be ready before a test installs the hook and types, as xdotool's keys go
    // to whatever is in front.
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        InstallWindowMessagePump();
        WindowEndpoint::Options options;
        options.class_name = "HotKeyTestTarget";
        options.accepts = {kWmUserCommand, kWmUserHookKey};
        ASSERT_EQ(target_.Open(options,
                               [this](const WindowMessage& m, std::vector<uint8_t>&) {
                                   posted_.push_back({m.message, m.wparam, m.lparam});
                                   return int64_t{1};
                               }),
                  0);
        // The process id in the name keeps two runs at the same time from sharing a file; a
        // leftover with the same name is removed next.
        typed_ = std::filesystem::temp_directory_path() / ("hotkey-typed-" + std::to_string(::getpid()));
        std::filesystem::remove(typed_);
        xterm_ = StartProgram({"xterm", "-geometry", "30x5+200+200", "-title", "hotkey-test-xterm", "-e", "sh", "-c",
                               "cat > " + typed_.string()});
        ASSERT_GT(xterm_, 0);
        Desktop& d = CurrentDesktop();
        DesktopWindow w = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (DesktopWindow x : d.WindowsOfProcess(static_cast<uint32_t>(xterm_))) w = x;
                return w != 0;
            },
            kEventWaitMs));
        d.ActivateWindow(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.ForegroundWindow() == w; }, kEventWaitMs));
    }
    void TearDown() override {
        // The hook reports to `target_`, so it is removed while that window still exists.
        ShortCut().Uninstall();
        StopProgram(xterm_);
        std::filesystem::remove(typed_);
    }
    static void Xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out;
        RunAndCapture(argv, &out, 5000);
    }
    // What `cat` wrote once a line was ended with Return.
    std::string Typed() {
        // The terminal hands `cat` whole lines, so nothing reaches the file until Return is
        // pressed. The file is then read again from the start until it ends in a newline; on a
        // time-out the text found so far is returned.
        Xdotool({"key", "Return"});
        std::string text;
        (void)QTest::qWaitFor(
            [&] {
                std::ifstream in(typed_, std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), {});
                return !text.empty() && text.back() == '\n';
            },
            kEventWaitMs);
        return text;
    }
    // Picks the messages of one kind in the order they came. Reports arrive with a delay, so
    // callers settle or wait first.
    std::vector<Posted> Of(uint32_t message) {
        std::vector<Posted> out;
        for (const Posted& p : posted_)
            if (p.message == message) out.push_back(p);
        return out;
    }
    void Settle(int ms = 150) { QTest::qWait(ms); }
    // Writes the list, binds the library and installs the hook. Entries are parted by `|` and read
    // id=key modifiers, with 1 for Shift, 2 for Ctrl and 4 for Alt, added up: "11=81 6" is id 11
    // on Q (81) with Ctrl+Alt.
    void InstallParams(const char16_t* params) {
        WriteHotKeyParams(params);
        ShortCut().SetLibraryFile(kLibrary);
        ShortCut().Install(target_.Handle());
        ASSERT_TRUE(ShortCut().Loader32()->IsLoaded());
        // An empty list installs no hook.
        EXPECT_EQ(ShortCut().Loader32()->Initialized(), *params != 0);
        Settle();
    }

    WindowEndpoint target_;
    std::vector<Posted> posted_;
    pid_t xterm_ = 0;
    std::filesystem::path typed_;
};

TEST_F(HotKeys, CtrlAltQReachesTheWindowOnceAndNeverTheProgramInFront) {
    InstallParams(u"11=81 6");
    Xdotool({"type", "ab"});
    Xdotool({"key", "ctrl+alt+q"});
    // Held down past the auto-repeat delay: still one report.
    Xdotool({"keydown", "ctrl+alt+q", "sleep", "1.2", "keyup", "ctrl+alt+q"});
    Xdotool({"type", "cd"});
    // Neither q shows up in the file, so the hot key was swallowed, while the letters typed before
    // and after it came through.
    EXPECT_EQ(Typed(), "abcd\n");
    Settle();
    const std::vector<Posted> hits = Of(kWmUserCommand);
    // One report for the short press and one for the long hold; auto-repeat would have added more.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].wparam, 11u);
    EXPECT_TRUE(Of(kWmUserHookKey).empty());
}

TEST_F(HotKeys, LockKeysAreIgnoredOtherModifiersAreNotAndTheFirstEntryWins) {
    // Keys 116 and 117 are F5 and F6. Ids 20 and 21 share Ctrl+F5, so only 20 is reported.
    // Ctrl+Shift+F5 fits no entry, as the modifiers must match exactly, and Ctrl+Shift+F6 gives
    // 22.
    InstallParams(u"20=116 2|21=116 2|22=117 3");
    Xdotool({"key", "Caps_Lock", "Num_Lock"});
    Xdotool({"key", "ctrl+F5"});
    Xdotool({"key", "ctrl+shift+F5"});
    Xdotool({"key", "ctrl+shift+F6"});
    // Turns both locks back to where they were, since the X server keeps their state between
    // tests.
    Xdotool({"key", "Caps_Lock", "Num_Lock"});
    Settle();
    const std::vector<Posted> hits = Of(kWmUserCommand);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].wparam, 20u);
    EXPECT_EQ(hits[1].wparam, 22u);
}

TEST_F(HotKeys, TheTableHoldsSixteenAndASecondInitKeepsTheFirstWindow) {
    // The empty list loads the library without a hook, so the test can start the hook and fill the
    // table by hand.
    InstallParams(u"");
    THookDllI& hook = *ShortCut().Loader32();
    ASSERT_TRUE(hook.InitHook(target_.Handle(), kWmUserCommand));
    // Fills the table with Ctrl+Shift+A to Ctrl+Shift+P under ids 0 to 15. The seventeenth entry,
    // Ctrl+Alt+Q, is refused, so of the two keys pressed below only P is reported, with id 15.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(hook.Add(static_cast<uint8_t>('A' + i), 3, static_cast<uint8_t>(i)));
    EXPECT_FALSE(hook.Add(0x51, 6, 99));
    // The call answers true although it changes nothing; that the report still reaches `target_`
    // shows the first window was kept.
    EXPECT_TRUE(hook.InitHook(0x1234, kWmUserCommand));  // another window: kept as it was
    Settle();
    Xdotool({"key", "ctrl+shift+p"});
    Xdotool({"key", "ctrl+alt+q"});
    Settle();
    const std::vector<Posted> hits = Of(kWmUserCommand);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].wparam, 15u);
}

TEST_F(HotKeys, ReportAllReportsKeyPressesWithMasksAndSwallowsNothing) {
    WriteHotKeyParams(u"");
    ShortCut().SetLibraryFile(kLibrary);
    // InstallParams does not fit here: it expects no hook for an empty list, but with the second
    // argument true one is installed all the same.
    ASSERT_TRUE(ShortCut().Reinstall(target_.Handle(), true));
    ASSERT_TRUE(ShortCut().Loader32()->Initialized());
    Settle(300);
    Xdotool({"type", "aB"});
    EXPECT_EQ(Typed(), "aB\n");
    Settle();
    const std::vector<Posted> keys = Of(kWmUserHookKey);
    ASSERT_GE(keys.size(), 4u);  // a, Shift, b, Return: downs only
    // 65 is A: the key is reported, not the character, so a small a gives the same code. No
    // modifier was down, hence the 0 in the next line.
    EXPECT_EQ(keys[0].wparam, 65u);
    EXPECT_EQ(keys[0].lparam, 0u);
    std::vector<Posted> b;
    for (const Posted& p : keys)
        if (p.wparam == 66) b.push_back(p);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].lparam & 0xFF, 1u);  // Shift held
    // An exact count also rules out reports for key releases.
    EXPECT_EQ(keys.size(), 4u);
    ASSERT_TRUE(ShortCut().Reinstall(target_.Handle(), false));
    EXPECT_FALSE(ShortCut().Loader32()->Initialized());  // nothing to report: no hook
}

TEST_F(HotKeys, TheHostProgramAnnouncesItselfAndAddsKeysFromItsMessages) {
    const std::string host = std::string(QARN_BIN_DIR) + "/qntr64";
    // Drives the hook through a separate host process. The host first has to announce its own
    // window, because the proxy's later calls are messages to that window.
    THookLoader64 proxy(target_.Handle(), host);
    ASSERT_TRUE(proxy.Load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Of(kWmUserCommand).empty(); }, kEventWaitMs));
    const Posted hello = Of(kWmUserCommand)[0];
    EXPECT_EQ(hello.wparam, kUserCommandHost64);
    // The announcement carries the host's window handle in `lparam`; without it Clear, Add and
    // InitHook below would have no window to go to.
    proxy.SetHostWindow(hello.lparam);
    // Drops the announcement, so that the wait after the key press cannot be met by it.
    posted_.clear();

    // A second host for the same program file ends at once.
    SpawnRequest second;
    // The same window handle with text stuck to it, so the host is started with a target just like
    // the first one.
    second.argv = {host, FormatWindowHandle(target_.Handle()) + "tail"};
    std::unique_ptr<ProcessHandle> copy = Spawn(second);
    int code = -1;
    ASSERT_TRUE(copy->Wait(5000, &code));
    EXPECT_EQ(code, 0);

    proxy.Clear();
    // The value packs three bytes: 0x0B is id 11, 0x06 is Ctrl+Alt and 0x51 is the key Q.
    EXPECT_TRUE(proxy.Add(0x51, 6, 11));  // 0x8106 with wParam 0x0B0651
    ASSERT_TRUE(proxy.InitHook(target_.Handle(), kWmUserCommand));
    EXPECT_TRUE(proxy.Initialized());
    Settle();
    Xdotool({"key", "ctrl+alt+q"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Of(kWmUserCommand).empty(); }, kEventWaitMs));
    EXPECT_EQ(Of(kWmUserCommand)[0].wparam, 11u);
    proxy.FinishHook();
    proxy.Unload();
    int hostCode = -1;
    // After Unload the host process has to end by itself within the limit.
    EXPECT_TRUE(proxy.Process()->Wait(5000, &hostCode));
}

TEST_F(HotKeys, AHexHandleWithTrailingTextIsAnnouncedTo) {
    SpawnRequest request;
    std::string hex = FormatWindowHandle(target_.Handle());
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.argv = {std::string(QARN_BIN_DIR) + "/qntr64", hex + " and more"};
    std::unique_ptr<ProcessHandle> host = Spawn(request);
    ASSERT_TRUE(host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Of(kWmUserCommand).empty(); }, kEventWaitMs));
    const Posted hello = Of(kWmUserCommand)[0];
    EXPECT_EQ(hello.wparam, kUserCommandHost64);
    // Looking the window up by class and title must lead to the same handle as the announcement.
    EXPECT_EQ(FindWindowByClass(kHookHostClass, kHookHostTitle), hello.lparam);
    PostWindowMessage(hello.lparam, kWmClose, 0, 0);
    int code = -1;
    EXPECT_TRUE(host->Wait(5000, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(HotKeys, AKeyAnotherProgramHoldsLeavesTheOthersWorking) {
    // The holder keeps its grab until the end of the test, and it has to take it before the hook
    // is installed. The blocked key comes first in the list, so a hook that stopped at the first
    // failure would miss id 11.
    KeyHolder holder('w', 0x4 | 0x8);  // Ctrl+Alt+W, grabbed first by another client
    InstallParams(u"12=87 6|11=81 6");
    Xdotool({"key", "ctrl+alt+q"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Of(kWmUserCommand).empty(); }, kEventWaitMs));
    EXPECT_EQ(Of(kWmUserCommand)[0].wparam, 11u);
}

TEST_F(HotKeys, InitHookAnswersFalseWithoutADisplay) {
    QntrapLibrary library;
    ASSERT_TRUE(library.Load(kLibrary.c_str()));
    // Copied into a string, since the pointer from getenv may not outlast the setenv that follows.
    // The value is put back below for the tests after this one.
    const std::string display = ::getenv("DISPLAY");
    ::setenv("DISPLAY", ":999", 1);
    EXPECT_EQ(library.initHook(target_.Handle(), kWmUserCommand), 0);
    EXPECT_EQ(library.initialized(), 0);
    ::setenv("DISPLAY", display.c_str(), 1);
    library.UnloadAll();
}

TEST_F(HotKeys, GroupNamesComeFromTheEntriesTexts) {
    // No hook is installed: the names come straight from the stored list. The name is all the text
    // after the modifiers, blanks included, and entry 8 serves group 1. A group without a text, or
    // number 0, gives an empty string.
    WriteHotKeyParams(u"8=70 3 Fruit basket|11=81 6|9=71 3");
    EXPECT_EQ(ShortCut().GetGroupName(1), u"Fruit basket");
    EXPECT_EQ(ShortCut().GetGroupName(2), u"");
    EXPECT_EQ(ShortCut().GetGroupName(0), u"");
}

}  // namespace
