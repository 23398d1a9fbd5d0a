// Inter-process interfaces, one run:
// - DdeRequest: a "System"/"Status" request over the DDE layer to a server
//   in another process, beside RawPingPong: the same frame and answer
//   bytes over a plain Unix-domain socket (one connection per exchange,
//   as the window layer makes them) to an echoing process.
// - RequestFile: append-to-answer time of request-file lines
//   ("r:QARN,GetVersion,") answered through the FIFO, 1,000 of them; the
//   median and the 90th percentile are reported as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/strings.h"
#include "ipc/dde_server.h"
#include "ipc/ui/file_dde.h"
#include "ipc/ui/qarn_dde.h"
#include "platform/dde/dde_frame.h"
#include "platform/winmsg.h"
#include "platform/winmsg_frame.h"

namespace {

// Both tables end with a row whose name is null, so a new topic or item goes before that row. The
// "System" row points at g_system, which therefore has to be declared first.
DdeItemRow g_system[] = {{u"Topics", 0, &DDEServer::SysTopics}, {u"Status", 0, &DDEServer::SysStatus}, {nullptr, 0, nullptr}};
DdeTopicRow g_table[] = {{u"System", 0, g_system}, {nullptr, 0, nullptr}};

// Filled in by main before the forks, so the echo process and RawPingPong work with the same
// socket path.
std::string g_raw_path;
pid_t g_server = -1, g_echo = -1;

// Body of the first forked child. It leaves through _exit on both paths and so never returns into
// main, where it would run the benchmarks a second time. The SIGTERM that main sends at the end is
// what stops its message loop.
void ServeDde() {
    BlockTerminationSignals();
    DDEServer server(u"QARNBENCH", 0, g_table);
    if (!server.Initialize()) _exit(2);
    QuitLoopOnTerminationSignals(FindWindowByClass(DdeServiceClass(u"QARNBENCH")));
    RunWindowMessageLoop();
    _exit(0);
}

// Body of the second child: takes one connection at a time, reads in_bytes, writes out_bytes and
// closes. in_bytes must equal the size of the frame RawPingPong sends. Were it larger, this side
// would wait for more bytes while the client waits for its answer, and neither would go on.
void ServeEcho(size_t in_bytes, size_t out_bytes) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", g_raw_path.c_str());
    // A socket file already at this path would make bind fail.
    unlink(g_raw_path.c_str());
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) || listen(s, 64)) _exit(2);
    std::vector<char> in(in_bytes), out(out_bytes, 1);
    for (;;) {
        int c = accept(s, nullptr, nullptr);
        if (c < 0) continue;
        size_t got = 0;
        // A stream socket may hand over a request in pieces, so reading goes on until the count is
        // reached or the peer closes.
        while (got < in_bytes) {
            ssize_t n = read(c, in.data() + got, in_bytes - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        (void)!write(c, out.data(), out.size());
        close(c);
    }
}

// The conversation and the string handles are made once, outside the timed loop, so an iteration
// measures just one synchronous request (5,000 ms at most) and the release of its data handle.
void DdeRequest(benchmark::State& state) {
    uint32_t inst = 0;
    DdeInitialize(&inst, nullptr, 0, 0);
    HSZ svc = DdeCreateStringHandle(inst, u"QARNBENCH", CP_WINUNICODE);
    HSZ topic = DdeCreateStringHandle(inst, u"System", CP_WINUNICODE);
    HSZ item = DdeCreateStringHandle(inst, u"Status", CP_WINUNICODE);
    HCONV conv = 0;
    // The forked server may not be listening yet. A hundred tries, 20 ms apart, give it about two
    // seconds to come up.
    for (int i = 0; i < 100 && !conv; ++i) {
        conv = DdeConnect(inst, svc, topic, nullptr);
        if (!conv) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!conv) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        HDDEDATA h = DdeClientTransaction(nullptr, 0, conv, item, CF_UNICODETEXT, XTYP_REQUEST, 5000, nullptr);
        benchmark::DoNotOptimize(h);
        DdeFreeDataHandle(h);
    }
    DdeDisconnect(conv);
    DdeUninitialize(inst);
}

// The request is encoded once before the loop. Socket creation, connect, exchange and close all
// fall inside the timed part.
void RawPingPong(benchmark::State& state) {
    DdeFrame f;
    f.type = XTYP_REQUEST;
    f.format = CF_UNICODETEXT;
    f.conversation = 1;
    f.item = u"Status";
    const std::vector<uint8_t> body = EncodeDdeFrame(f);
    const std::vector<uint8_t> frame = EncodeFrame(FrameHeader{kWmDdeTransaction, 0, 0, 0, static_cast<uint32_t>(body.size())},
                                                   body.data(), body.size());
    // Has the same size as the out_bytes main passes to ServeEcho, so the read loop below ends on
    // the full count without waiting for the peer to close.
    std::vector<char> answer(kReplyHeaderSize + 4 + 12);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", g_raw_path.c_str());
    for (auto _ : state) {
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        while (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::this_thread::yield();
        (void)!send(s, frame.data(), frame.size(), MSG_NOSIGNAL);
        size_t got = 0;
        while (got < answer.size()) {
            ssize_t n = read(s, answer.data() + got, answer.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(s);
    }
}

// The figures come from the client thread's own clock, not from the benchmark's loop. The thread
// sends 1,000 requests one after another while this thread runs the Qt event loop, and the results
// go into the counters. The time the library prints for this benchmark is therefore not the answer
// time.
void RequestFile(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_ipc";
    char* argv[] = {name, nullptr};
    // Qt chooses its platform plug-in when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QarnDDE service;
    if (!service.Initialize()) {
        state.SkipWithError("no service");
        return;
    }
    const std::string pipe = TFileDdeServer::PipePath();
    const std::string in = TIPCWaitor::GetDefaultFolder() + "/in";
    unlink(pipe.c_str());
    mkfifo(pipe.c_str(), 0600);
    std::vector<double> ms;
    // Written by the client thread and, like ms, read here only after join, so neither needs a
    // lock.
    bool unanswered = false;
    std::thread client([&] {
        // With O_NONBLOCK the read end opens at once even though no writer exists yet; a plain
        // open would block until one came.
        int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        for (int i = 0; i < 1000 && !unanswered; ++i) {
            const auto start = std::chrono::steady_clock::now();
            {
                // The inner scope closes the stream, which flushes the line to the file before the
                // wait for the answer begins.
                std::ofstream out(in, std::ios::binary | std::ios::app);
                out << "r:QARN,GetVersion,\n";
            }
            char buf[64];
            size_t got = 0;
            // Without a writer the pipe reads as at its end: wait in short
            // steps, and give the run up after two seconds without an answer.
            while (got < 12) {
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
                    unanswered = true;
                    break;
                }
                pollfd p{reader, POLLIN, 0};
                poll(&p, 1, 10);
                // Asks for no more than what is left of the 12-byte answer. A negative result
                // (nothing there yet) goes straight back to poll, which waits up to 10 ms. After a
                // writer has closed, poll returns at once, and the short sleep keeps that case
                // from spinning.
                ssize_t n = read(reader, buf, 12 - got);
                if (n > 0) got += static_cast<size_t>(n);
                else if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            if (unanswered) break;
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        close(reader);
        // Queued, so quit runs in the application's thread from inside its event loop. Even if the
        // client finished before exec began, the call would still be waiting there and end the
        // loop.
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    app.exec();
    client.join();
    if (unanswered) {
        service.Uninitialize();
        state.SkipWithError("a request file went unanswered");
        return;
    }
    // The library expects its loop to be run; the work is already done by now.
    for (auto _ : state) benchmark::DoNotOptimize(ms.size());
    service.Uninitialize();
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        // The values must be sorted for these indices to mean anything. With 1,000 timings they
        // are ms[500] and ms[900]; both stay below the size for any non-empty set.
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    }
}

}  // namespace

// Much of an exchange is spent waiting for another process, which this process's CPU time would
// leave out; hence real time here and below.
BENCHMARK(DdeRequest)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawPingPong)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RequestFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/qarn-bench-ipc-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    // Set before the forks, so the children inherit the same private folder.
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("HOME", folder, 1);
    g_raw_path = std::string(folder) + "/raw.sock";
    // The peers are forked before this process starts any thread.
    if ((g_server = fork()) == 0) ServeDde();
    // Request size, then answer size. The first must match the encoded frame and the second the
    // answer buffer in RawPingPong; change them together.
    if ((g_echo = fork()) == 0) ServeEcho(kFrameHeaderSize + 24 + 12, kReplyHeaderSize + 4 + 12);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The DDE server ends its loop on SIGTERM. The echo process loops for ever and is killed
    // outright. Both are then waited for, so no zombie stays behind.
    kill(g_server, SIGTERM);
    kill(g_echo, SIGKILL);
    waitpid(g_server, nullptr, 0);
    waitpid(g_echo, nullptr, 0);
    return 0;
}
