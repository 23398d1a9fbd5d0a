// Window-message round trips between two processes, beside a bare
// Unix-socket request and answer between the same two processes.
//
// The receiver is a forked child running a Qt event loop with the
// window-message pump and a main-window endpoint that answers WM_COPYDATA;
// a thread of the same child serves a plain socket (connect per request,
// the same bytes in and a 12-byte answer out). The sender, this process,
// times 10,000 WM_COPYDATA sends of a 64-character text (130 bytes of data
// with the NUL) and 10,000 bare requests, each request on its own
// connection, and reports the median and the 99th percentile of each.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/winmsg_pump.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"
#include "platform/winmsg_frame.h"

namespace {

// Fixes the iteration count of both benchmarks and the capacity each one reserves for its samples,
// so no reallocation happens between measurements.
constexpr int kRoundTrips = 10000;
// The 130 bytes are 64 UTF-16 units of two bytes plus a two-byte NUL: 64 * 2 + 2.
constexpr size_t kRequestBytes = kFrameHeaderSize + 130;

// Both globals are filled by main from the line the child sends, before any benchmark runs.
WindowHandle g_receiver = 0;
std::string g_bare_path;

struct Figures {
    double median_us = 0, p99_us = 0;
};
// Written by Report and read by main after the run; a median still at zero means that benchmark
// left no result.
Figures g_copydata, g_bare;

// A stream socket may hand over the bytes in pieces, so the loop goes on until n have arrived. End
// of stream, or any read error, before that gives false.
bool ReadExactly(int fd, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, static_cast<char*>(buf) + got, n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool WriteExactly(int fd, const void* buf, size_t n) {
    size_t put = 0;
    while (put < n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the process.
        ssize_t w = send(fd, static_cast<const char*>(buf) + put, n - put, MSG_NOSIGNAL);
        if (w <= 0) return false;
        put += static_cast<size_t>(w);
    }
    return true;
}

// Takes one connection at a time and returns once accept fails. A request that ends early is
// closed without an answer, which the client sees as a failed read.
void ServeBare(int listen_fd) {
    std::vector<uint8_t> request(kRequestBytes);
    std::vector<uint8_t> answer = EncodeReply(1, nullptr, 0);
    for (;;) {
        int fd = accept(listen_fd, nullptr, nullptr);
        if (fd < 0) return;
        if (ReadExactly(fd, request.data(), request.size())) WriteExactly(fd, answer.data(), answer.size());
        close(fd);
    }
}

// The receiving process; reports its handle and socket through `report`.
int Receiver(int report) {
    // Qt keeps references to argc and argv, so they are locals that live as long as app.
    int argc = 1;
    char name[] = "winmsg_receiver";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    InstallWindowMessagePump();
    WindowEndpoint main_window;
    WindowEndpoint::Options o;
    o.class_name = kMainWindowClass;
    o.accepts = kMainWindowAccepts;
    // A nonzero result from Open ends the child before it writes its line, and main then reports
    // that the receiver did not start.
    if (main_window.Open(o, [&](const WindowMessage& m, std::vector<uint8_t>&) -> int64_t {
            if (m.message == kWmClose) app.quit();
            // Only a copy-data message of exactly 130 bytes is answered with 1, so a shortened
            // text shows up as an error in the sender.
            return m.message == kWmCopyData && m.data.size() == 130 ? 1 : 0;
        })) {
        return 1;
    }
    std::string bare = WindowFolder() + "bare-bench." + std::to_string(getpid());
    int listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, bare.c_str(), sizeof addr.sun_path - 1);
    // bind fails when the path already exists, so a leftover socket file of the same name is
    // removed first.
    unlink(bare.c_str());
    if (bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd, 128) != 0) return 1;
    // The thread spends its life in accept and is never joined; it ends with the process.
    std::thread(ServeBare, listen_fd).detach();
    // The socket is already listening here, so the parent may connect as soon as it has read this
    // line: handle, one space, path, newline.
    std::string line = FormatWindowHandle(main_window.Handle()) + " " + bare + "\n";
    if (write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    close(report);
    int code = app.exec();
    unlink(bare.c_str());
    return code;
}

// Sorts the caller's samples in place. With 10,000 of them the median is element 5000 and the 99th
// percentile element 9900; an empty list gives zeros.
Figures Summarise(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    Figures f;
    if (us.empty()) return f;
    f.median_us = us[us.size() / 2];
    f.p99_us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return f;
}

void Report(benchmark::State& state, std::vector<double>& us, Figures* out) {
    *out = Summarise(us);
    state.counters["median_us"] = out->median_us;
    state.counters["p99_us"] = out->p99_us;
}

std::u16string Text64() {
    std::u16string text;
    // Even positions take a letter and odd ones the kanji: a, 語, c, 語 and so on, with a again at
    // 26. Each is a single UTF-16 unit, which keeps the text at 128 bytes before the NUL.
    for (int i = 0; i < 64; ++i) text.push_back(static_cast<char16_t>(i % 2 ? u'語' : u'a' + i % 26));
    return text;
}

void BM_CopyDataRoundTrip(benchmark::State& state) {
    std::u16string text = Text64();
    std::vector<double> us;
    us.reserve(kRoundTrips);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int64_t r = SendCopyData(g_receiver, 1, text.c_str(), 1000);
        // The sample is taken before the answer is checked, so the check stays out of the time.
        // After SkipWithError the loop runs no further iterations.
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (r != 1) state.SkipWithError("the receiver did not answer 1");
    }
    Report(state, us, &g_copydata);
}

void BM_BareSocketRoundTrip(benchmark::State& state) {
    std::vector<uint8_t> request(kRequestBytes, 0x61), answer(kReplyHeaderSize);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, g_bare_path.c_str(), sizeof addr.sun_path - 1);
    std::vector<double> us;
    us.reserve(kRoundTrips);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Creating, connecting and closing the socket all fall inside the timed span, because the
        // cost of a fresh connection is part of this figure. The chain stops at the first step
        // that fails, and the descriptor is closed either way.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  WriteExactly(fd, request.data(), request.size()) && ReadExactly(fd, answer.data(), answer.size());
        close(fd);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!ok) state.SkipWithError("the bare socket failed");
    }
    Report(state, us, &g_bare);
}

BENCHMARK(BM_CopyDataRoundTrip)->Iterations(kRoundTrips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSocketRoundTrip)->Iterations(kRoundTrips)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int report[2];
    if (pipe(report) != 0) return 1;
    // If fork fails, the parent's path runs with no writer left on the pipe; the line stays empty
    // and the start is reported as failed.
    pid_t receiver = fork();
    if (receiver == 0) {
        close(report[0]);
        // _exit keeps the child from running exit handlers and flushing stdio buffers inherited
        // from the parent.
        _exit(Receiver(report[1]));
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // when the child dies early.
    close(report[1]);
    std::string line;
    char c;
    while (read(report[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(report[0]);
    // Splitting at the first space leaves any later spaces to the path.
    size_t space = line.find(' ');
    if (space == std::string::npos) {
        std::fprintf(stderr, "winmsg_bench: the receiver did not start\n");
        return 1;
    }
    g_receiver = ParseWindowHandle(line.substr(0, space));
    g_bare_path = line.substr(space + 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both medians are needed for the ratio; a benchmark filter that leaves one out also drops
    // this line.
    if (g_copydata.median_us > 0 && g_bare.median_us > 0) {
        std::printf("WM_COPYDATA median %.1f us, p99 %.1f us; bare socket median %.1f us, p99 %.1f us; "
                    "median ratio %.2f\n",
                    g_copydata.median_us, g_copydata.p99_us, g_bare.median_us, g_bare.p99_us,
                    g_copydata.median_us / g_bare.median_us);
    }
    // The close message makes the receiver's handler quit its event loop; the child then removes
    // its socket file and exits, and waitpid collects it.
    SendMessageTimeout(g_receiver, kWmClose, 0, 0, 1000);
    waitpid(receiver, nullptr, 0);
    return 0;
}
