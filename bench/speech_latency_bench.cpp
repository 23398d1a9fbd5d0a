// Time from SpeakText to the first samples in the sound sink, beside
// espeak-ng called directly (time from espeak_Synth to its first samples),
// in one run, on the same text, voice and piece length (the voice is set
// once in both). Both write into a
// null sink, so neither waits for a sound device. The direct runs go
// first: they initialise the library themselves, and SpeakText's first
// call initialises it again for the program's own callback (outside the
// timing, in the warm-up).
//
// At the end the run prints the ratio of the medians (target: at most 1.2).
//
// With --count=N (bench/speech_latency_count.sh) it times nothing: under
// callgrind it counts the instructions of N first pieces each way, from
// the call to the first samples, with a sink that ends the synthesis there
// in both, and writes them as two dumps ("direct", "speak"). Counts are
// steadier than times on a busy machine; the wake of the speech thread is
// what they cannot see.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <stdlib.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else  // without valgrind's header --count only runs
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/audio_sink.h"
#include "web/local_speech.h"
#include "web/speech_front.h"

using Clock = std::chrono::steady_clock;

namespace {

const char kText[] = "The quick brown fox jumps over the lazy dog, and then it runs away.";
std::vector<double> g_direct, g_speak;

Clock::time_point g_first;
bool g_got = false;

int DirectCallback(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && !g_got) {
        g_first = Clock::now();
        g_got = true;
    }
    return g_got ? 1 : 0;  // the first piece is all that is timed
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_EspeakDirect(benchmark::State& state) {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0) {
        state.SkipWithError("espeak-ng cannot start");
        return;
    }
    espeak_SetSynthCallback(&DirectCallback);
    espeak_SetVoiceByName("en-us");  // once, as the program keeps its voice
    for (auto _ : state) {
        g_got = false;
        const auto start = Clock::now();
        espeak_Synth(kText, sizeof kText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        const double s = std::chrono::duration<double>(g_first - start).count();
        state.SetIterationTime(s);
        g_direct.push_back(s);
    }
}

void BM_SpeakTextFirstSamples(benchmark::State& state) {
    auto log = std::make_shared<qarn::web::NullSinkLog>();
    qarn::web::SetAudioSinkFactory([log] { return std::make_unique<qarn::web::NullSink>(log, false); });
    if (!qarn::web::SpeechAvailable()) {
        state.SkipWithError("no speech");
        return;
    }
    std::u16string text;
    for (const char* p = kText; *p; ++p) text += static_cast<char16_t>(*p);
    for (auto _ : state) {
        log->Reset();
        const auto start = Clock::now();
        if (qarn::web::SpeakText(text.c_str(), nullptr) != 0) {
            state.SkipWithError("SpeakText failed");
            break;
        }
        while (!log->gotSamples.load()) std::this_thread::yield();
        const double s = std::chrono::duration<double>(log->firstSamples - start).count();
        state.SetIterationTime(s);
        g_speak.push_back(s);
        qarn::web::StopSpeaking();
    }
    qarn::web::SetAudioSinkFactory(nullptr);
}

// --count: the first samples end the synthesis (an answer the speech
// thread takes as "stop"), and the caller waits for them without spinning.
struct FirstPiece {
    std::mutex lock;
    std::condition_variable got;
    bool done = false;
    void Signal() {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        got.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(lock);
        got.wait(hold, [this] { return done; });
        done = false;
    }
};
FirstPiece g_piece;

class FirstPieceSink : public qarn::web::AudioSink {
public:
    int Open(int, int) override { return 0; }
    int Write(const int16_t*, size_t count) override {
        if (count == 0) return 0;
        g_piece.Signal();
        return qarn::web::kAudioWriteError;
    }
    void Close() override {}
};

int CountingCallback(short* wav, int count, espeak_EVENT*) {
    if (!wav || count <= 0) return 0;
    g_piece.Signal();
    return 1;
}

void CountFirstPieces(int n) {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0) return;
    espeak_SetSynthCallback(&CountingCallback);
    espeak_SetVoiceByName("en-us");
    espeak_Synth(kText, sizeof kText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);  // warm-up
    g_piece.Wait();
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < n; ++i) {
        espeak_Synth(kText, sizeof kText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        g_piece.Wait();
    }
    CALLGRIND_DUMP_STATS_AT("direct");

    qarn::web::SetAudioSinkFactory([] { return std::make_unique<FirstPieceSink>(); });
    std::u16string text(kText, kText + std::strlen(kText));
    if (!qarn::web::SpeechAvailable() || qarn::web::SpeakText(text.c_str(), nullptr) != 0) return;
    g_piece.Wait();  // warm-up: the voice is loaded
    qarn::web::StopSpeaking();
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < n; ++i) {
        qarn::web::SpeakText(text.c_str(), nullptr);
        g_piece.Wait();
        qarn::web::StopSpeaking();
    }
    CALLGRIND_DUMP_STATS_AT("speak");
    CALLGRIND_STOP_INSTRUMENTATION;
    qarn::web::SetAudioSinkFactory(nullptr);
}

BENCHMARK(BM_EspeakDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpeakTextFirstSamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    // A private home: SpeakText reads the settings (cloud speech is off in a new one).
    char pattern[] = "/tmp/qarn-speech-bench-XXXXXX";
    if (const char* home = ::mkdtemp(pattern)) {
        ::setenv("HOME", home, 1);
        ::setenv("XDG_CONFIG_HOME", home, 1);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--count=", 8) == 0) {
            CountFirstPieces(std::atoi(argv[i] + 8));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double direct = Median(g_direct), speak = Median(g_speak);
    if (direct > 0 && speak > 0)
        std::printf("first samples, median: SpeakText %.2f ms, espeak-ng direct %.2f ms, ratio %.3f\n", speak * 1e3,
                    direct * 1e3, speak / direct);
    return 0;
}
