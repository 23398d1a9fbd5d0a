// qarn-relay: the browsers' native-messaging host. It reads the browser's
// messages from standard input (a 32-bit little-endian length, then that
// many bytes of a JSON string), turns each into one WM_COPYDATA command to
// the application's main window, and never writes to standard output.
// When no main window answers it starts "qarnu" from its own folder in a
// session of its own (so that the browser's ending does not take it along)
// and waits until the application is ready.
//
// A message longer than kMaxMessage is read and dropped in pieces, so the
// stream stays in step and memory stays small. When a send finds the
// window gone (the application ended or restarted), the relay looks for it
// again, starting the application when none answers, and sends once more.
//
// Exit codes: 0 at the end of input or an empty message; 1 when the
// application cannot be started or its window is not found.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug_monitor.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "ipc/main_window_link.h"
#include "platform/spawn.h"
#include "platform/winmsg_debug_monitor.h"
#include "relay_message.h"

namespace {

constexpr size_t kMaxMessage = 1u << 20;
constexpr int kSendTimeoutMs = 500;
constexpr int kTries = 30;
constexpr auto kPause = std::chrono::milliseconds(100);

// Reads exactly n bytes; false at the end of input.
bool ReadFull(void* into, size_t n) {
    auto* p = static_cast<uint8_t*>(into);
    while (n) {
        ssize_t got = read(0, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool Skip(uint64_t n) {
    std::vector<uint8_t> piece(64 * 1024);
    while (n) {
        size_t take = n < piece.size() ? static_cast<size_t>(n) : piece.size();
        if (!ReadFull(piece.data(), take)) return false;
        n -= take;
    }
    return true;
}

WindowHandle FindMain() { return FindQarnMainWindow({1, 2, -1}, kSendTimeoutMs); }

// Starts "qarnu" beside the relay by its full path (argv, no shell), in a
// session of its own (Spawn's rule) so that it outlives the browser's
// process group, with standard input and output on /dev/null (the relay's
// output is the browser's channel).
bool StartMainProgram() {
    const std::string program = U16ToUtf8(ProgramFolder().c_str()) + "qarnu";
    SpawnRequest request;
    request.argv = {program};
    request.stdout_path = "/dev/null";
    if (access(program.c_str(), X_OK) != 0 || !Spawn(request)) {
        DbgPrintf("CreateProcess failed: %hs", program.c_str());
        return false;
    }
    return true;
}

// The main window, started when none answers; 0 when that fails.
WindowHandle FindOrStart() {
    if (WindowHandle w = FindMain()) return w;
    if (!StartMainProgram()) return 0;
    for (int i = 0; i < kTries; ++i) {
        std::this_thread::sleep_for(kPause);
        if (WindowHandle w = FindMain()) return w;
    }
    DbgPrintf("FindQarn failed");
    return 0;
}

void WaitUntilReady(WindowHandle w) {
    for (int i = 0; i < kTries; ++i) {
        if (SendCopyDataTimeout(w, 128, nullptr, kSendTimeoutMs).result != 0) return;
        std::this_thread::sleep_for(kPause);
    }
}

bool Gone(const SendResult& r) { return r.status == SendStatus::kNoWindow || r.status == SendStatus::kRefused; }

}  // namespace

int main(int argc, char** argv) {
    InstallDebugMonitorHook();
    DbgInit(nullptr);
    WindowHandle window = FindOrStart();
    if (!window) return 1;
    WaitUntilReady(window);

    std::vector<uint8_t> buffer;
    for (;;) {
        uint8_t len[4];
        if (!ReadFull(len, 4)) break;
        const uint32_t length = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<uint32_t>(len[3]) << 24);
        if (length == 0) {
            DbgPrintf("Length is %d", 0);
            break;
        }
        if (length > kMaxMessage) {
            if (!Skip(length)) break;
            continue;
        }
        buffer.resize(length);
        if (!ReadFull(buffer.data(), length)) break;
        const std::string text =
            DecodeRelayText(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
        const RelayCommand c = ParseRelayCommand(text);
        if (!c.code) continue;
        const std::u16string* data = c.with_text ? &c.text : nullptr;
        SendResult r = SendCopyDataTimeout(window, c.code, data, kSendTimeoutMs);
        if (Gone(r)) {
            // The application ended or was restarted: find it again.
            WindowHandle again = FindOrStart();
            if (!again) continue;
            if (again != window) WaitUntilReady(again);
            window = again;
            SendCopyDataTimeout(window, c.code, data, kSendTimeoutMs);
        }
    }
    return 0;
}
