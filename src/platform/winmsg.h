// winmsg: window messages between processes and between threads of one
// process, without any toolkit, so that the companion programs and the hook
// host link it alone.
//
// A window here is an endpoint (winmsg_endpoint.h): one listening Unix-domain
// socket in the folder "wm" of the private runtime folder, with a class, a
// title and the list of messages it accepts from other processes. Its
// WindowHandle is a 64-bit value: the owning process id in the upper 32 bits
// and a serial of that process (never 0) in the lower 32 bits. Handles are
// what wParam and lParam carry between programs (WM_USER+33 4096, the hook
// host's 0x8102) and what goes on a command line as 16 hexadecimal digits.
//
// Delivery. A message to a handle of another process travels over that
// endpoint's socket (frames: docs/window-messages.md); the endpoint's
// listener thread checks it and queues it to the endpoint's owner thread. A
// message to a handle of this process never touches a socket: a send from
// the owner thread calls the handler directly, any other send or post goes
// through the owner thread's queue. Messages run on the owner thread only
// when it pumps: RunWindowMessageLoop for programs without a toolkit, the Qt
// pump (platform/ui/winmsg_pump.h) in the application. A thread that waits
// in a send keeps serving messages *sent* to its own windows, so two windows
// that send to each other never deadlock; posted messages wait until it
// pumps again.
//
// Results follow the window-message conventions: a send answers the
// handler's result, -1 when no answer came within the time-out, 0 when the
// window does not exist or refused the message. SendWindowMessage reports
// which of these happened.
//
// Threads: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using WindowHandle = uint64_t;

// Message numbers that cross process boundaries.
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmCopyData = 0x004A;
inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr uint32_t kWmUserCommand = kWmUser + 33;  // 0x0421
inline constexpr uint32_t kWmUserHookKey = kWmUser + 34;  // 0x0422
inline constexpr uint32_t kWmApp = 0x8000;
// WM_USER+33 wParam with which the hook host announces its window in lParam.
inline constexpr uint64_t kUserCommandHost64 = 4096;

// The hook host's operations (wParam and lParam as its table says).
inline constexpr uint32_t kHostLoad = 0x8100;
inline constexpr uint32_t kHostUnload = 0x8101;
inline constexpr uint32_t kHostInitHook = 0x8102;
inline constexpr uint32_t kHostFinishHook = 0x8103;
inline constexpr uint32_t kHostInitialized = 0x8104;
inline constexpr uint32_t kHostClear = 0x8105;
inline constexpr uint32_t kHostAdd = 0x8106;

// Window classes and titles of the suite.
inline constexpr const char* kMainWindowClass = "TQarnMain.UnicodeClass";
inline constexpr const char* kHookHostClass = "QNTR64";
inline constexpr const char* kHookHostTitle = "qntr64";
inline constexpr const char* kDebugMonitorClass = "TDbgMsgForm";
inline constexpr const char* kDebugMonitorTitle = "Debug Messenger";
// The misspelt title older monitors carry; looked for second.
inline constexpr const char* kDebugMonitorTitleOld = "Debug Messanger";

// What each window of the suite takes from other processes. Everything else
// (in particular the main window's private messages 0x8000-0x8250, some of
// which carry pointers or call functions) is refused at the socket.
inline const std::vector<uint32_t> kMainWindowAccepts = {kWmClose, kWmCopyData, kWmUserCommand,
                                                         kWmUserHookKey};
inline const std::vector<uint32_t> kHookHostAccepts = {kWmClose, 0x8100, 0x8101, 0x8102, 0x8103,
                                                       0x8104, 0x8105, 0x8106};
inline const std::vector<uint32_t> kDebugMonitorAccepts = {kWmCopyData};

// Largest data part of a frame or a reply, in bytes.
inline constexpr size_t kWinMsgMaxData = 1u << 20;

// A message as the handler sees it. For WM_COPYDATA, lParam is dwData and
// `data` the bytes (cbData = data.size()); wParam is the sending window or 0.
struct WindowMessage {
    uint32_t message = 0;
    uint64_t wparam = 0;
    uint64_t lparam = 0;
    std::vector<uint8_t> data;
    bool posted = false;      // a post: the result is thrown away
    uint32_t sender_pid = 0;  // the sending process (this one for local messages)
};

enum class SendStatus {
    kAnswered,    // the handler ran; result and data hold its answer
    kTimedOut,    // no answer within the time-out (result -1)
    kNoWindow,    // no such endpoint, or it is gone (result 0)
    kRefused,     // the endpoint closed the connection without answering (result 0)
    kFailed,      // could not be sent: a bad peer, a frame over the cap, no resources (result 0)
};

struct SendResult {
    SendStatus status = SendStatus::kNoWindow;
    int64_t result = 0;
    std::vector<uint8_t> data;  // the reply's data, when the handler gave some
};

inline constexpr int kNoTimeout = -1;

// Sends and waits at most timeout_ms (kNoTimeout: without limit) for the
// answer. data may be null when bytes is 0; more than kWinMsgMaxData fails.
SendResult SendWindowMessage(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam,
                             const void* data, size_t bytes, int timeout_ms);
// The same, answering only the result (-1 time-out, 0 no window or refused).
int64_t SendMessageTimeout(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam,
                           int timeout_ms);
// WM_COPYDATA with dwData `code` and raw bytes (kinds 1 and 5 of the debug
// monitor send text without a NUL), wParam 0.
int64_t SendCopyDataBytes(WindowHandle to, uint64_t code, const void* data, size_t bytes,
                          int timeout_ms, std::vector<uint8_t>* reply = nullptr);
// WM_COPYDATA with a UTF-16 text and its terminating NUL (cbData = 2 x
// length + 2, little-endian units), or no data when text is null.
int64_t SendCopyData(WindowHandle to, uint64_t code, const char16_t* text, int timeout_ms);

// Posts without waiting for the handler. True when the message was handed
// to the endpoint (its socket took the whole frame, or the local queue took
// it); a post to a hung process still succeeds, as long as its socket
// accepts connections. Posts from one process arrive in the order posted.
bool PostWindowMessage(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam,
                       const void* data = nullptr, size_t bytes = 0);

// The same post through the endpoint's socket even when the endpoint lives
// in this process: for a shared library that carries its own copy of this
// layer, which does not know the endpoints of the process that loaded it.
bool PostWindowMessageViaSocket(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam);

// One listening window found on the desktop.
struct WindowInfo {
    WindowHandle handle = 0;
    uint32_t pid = 0;
    std::string class_name;
    std::string title;        // filled only when the search asked for titles
    std::string socket_path;
};

struct FindOptions {
    bool skip_own_process = false;  // leave out this process's windows
    bool with_titles = false;       // ask each window for its title (a short query)
    int query_timeout_ms = 200;     // bound of each title query
};

// The windows of `class_name` (exact, case-sensitive; empty: every class),
// newest first (by the time their socket was made, then by name). Sockets
// that refuse connections are skipped; such a socket is removed when its
// process is gone, and kept when its process still lives (it may be
// starting).
std::vector<WindowInfo> EnumWindowsOfClass(std::string_view class_name, const FindOptions& options = {});
// The first of them whose title equals `title` (null: any title); 0 when none.
WindowHandle FindWindowByClass(std::string_view class_name, const char* title = nullptr,
                               bool skip_own_process = false);

// True when the handle names a live endpoint (local: open; remote: its
// socket accepts connections).
bool IsWindowAlive(WindowHandle handle);
inline uint32_t WindowProcessId(WindowHandle handle) { return static_cast<uint32_t>(handle >> 32); }
bool IsLocalWindow(WindowHandle handle);

// Command-line form: 16 upper-case hexadecimal digits.
std::string FormatWindowHandle(WindowHandle handle);
// Reads hexadecimal digits (either case) from the start of `text` up to the
// first other character; 0 when there is none or more than 16 of them.
WindowHandle ParseWindowHandle(std::string_view text);

// The folder of the sockets, with a trailing '/': "wm/" in the private
// temporary folder (made with mode 0700); empty when it cannot be made safe.
std::string WindowFolder();
// Replaces the folder (tests and tools; "" restores the default).
void SetWindowFolder(const std::string& folder);

// --- The calling thread's message queue --------------------------------
// Messages for endpoints opened on a thread are queued to that thread.

// A descriptor that is readable while messages wait for the calling thread
// (an eventfd owned by the thread's queue; toolkits watch it).
int WindowMessageWakeFd();
// Runs every message waiting for the calling thread; answers how many ran.
// May be re-entered from a handler (a nested loop goes on with the next).
size_t PumpWindowMessages();
// Waits for and runs messages until PostQuitWindowMessage is called on this
// thread (from a handler) or QuitWindowMessageLoop from any thread; answers
// the exit code given.
int RunWindowMessageLoop();
void PostQuitWindowMessage(int exit_code);
// Ends the loop of the thread that owns `handle`'s endpoint (local only).
bool QuitWindowMessageLoop(WindowHandle handle, int exit_code);

// For programs without a toolkit: SIGINT and SIGTERM end the loop of the
// thread that owns `handle`, so that its endpoints close and remove their
// sockets. BlockTerminationSignals comes first, before any thread starts
// (threads inherit the mask); QuitLoopOnTerminationSignals then starts the
// thread that waits for the signals.
void BlockTerminationSignals();
void QuitLoopOnTerminationSignals(WindowHandle handle);
