// fake_main: stands in for the application's main window in the tests of
// the companion programs. It listens as "TQarnMain.UnicodeClass", answers
// the probe (code 1) with --probe N (default 1), the readiness question
// (code 128) with 0 for the first --busy N asks and 1 after, and every
// other WM_COPYDATA with 1. Each message it takes is appended as a line to
// the file named by $FAKE_MAIN_LOG: "code=N cb=BYTES text=UTF8" or "close".
// WM_CLOSE and code 8 end it after --close-delay-ms (default 0) unless
// --ignore-close. $FAKE_MAIN_BUSY stands for --busy (for a start without
// arguments). It logs "pid=N" first and prints "ready" once it listens.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/strings.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

namespace {

void Log(const std::string& line) {
    const char* path = std::getenv("FAKE_MAIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int probe = 1, busy = 0, close_delay = 0;
    bool ignore_close = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--probe" && i + 1 < argc) probe = std::atoi(argv[++i]);
        else if (a == "--busy" && i + 1 < argc) busy = std::atoi(argv[++i]);
        else if (a == "--close-delay-ms" && i + 1 < argc) close_delay = std::atoi(argv[++i]);
        else if (a == "--ignore-close") ignore_close = true;
    }
    if (const char* b = std::getenv("FAKE_MAIN_BUSY")) busy = std::atoi(b);
    BlockTerminationSignals();
    WindowEndpoint endpoint;
    WindowEndpoint::Options options;
    options.class_name = kMainWindowClass;
    options.accepts = kMainWindowAccepts;
    auto quit = [&] {
        if (ignore_close) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(close_delay));
        PostQuitWindowMessage(0);
    };
    int rc = endpoint.Open(options, [&](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
        if (m.message == kWmClose) {
            Log("close");
            quit();
            return 0;
        }
        if (m.message != kWmCopyData) return 0;
        std::u16string text;
        for (size_t i = 0; i + 1 < m.data.size(); i += 2) {
            char16_t c = static_cast<char16_t>(m.data[i] | (m.data[i + 1] << 8));
            if (!c) break;
            text += c;
        }
        Log("code=" + std::to_string(m.lparam) + " cb=" + std::to_string(m.data.size()) + " text=" + U16ToUtf8(text));
        if (m.lparam == 1) return probe;
        if (m.lparam == 128) return busy-- > 0 ? 0 : 1;
        if (m.lparam == 8) quit();
        return 1;
    });
    if (rc != 0) return 2;
    Log("pid=" + std::to_string(getpid()));
    std::printf("ready\n");
    std::fflush(stdout);
    QuitLoopOnTerminationSignals(endpoint.Handle());
    return ServeEndpoint(endpoint);
}
