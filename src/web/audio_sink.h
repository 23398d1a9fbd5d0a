// Where decoded sound goes: the sound device through ALSA, or a null sink
// that takes samples at the pace of their rate without a device (for tests
// and machines without sound).
//
// A sink is opened for one rate and channel count, written in small pieces
// and closed; Write blocks at most for about one piece. No sound device is
// the error kAudioNoDevice from Open, at once (the device is opened
// without waiting), never a hang. Interrupt, from another thread, ends a
// Write under way early (the null sink's pacing wait).
//
// The sink factory is process-wide: start-up keeps the ALSA default
// (QARN_AUDIO_SINK=null in the environment picks the null sink); tests
// install the null sink with a log of what it received.
//
// Threads: one thread writes a sink; Interrupt from any thread. The
// factory is set at start-up or by a test, not while sound plays.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qarn::web {

inline constexpr int kAudioNoDevice = -20;
inline constexpr int kAudioWriteError = -21;

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual int Open(int rate, int channels) = 0;
    virtual int Write(const int16_t* frames, size_t count) = 0;
    // Lets what was written play out (not after a stop).
    virtual void Drain() {}
    virtual void Close() = 0;
    virtual void Interrupt() {}
};

// What a null sink received, readable after the sink is gone.
struct NullSinkLog {
    std::atomic<int> opens{0};
    std::atomic<int> rate{0};
    std::atomic<int> channels{0};
    std::atomic<int64_t> frames{0};
    std::atomic<bool> gotSamples{false};
    std::chrono::steady_clock::time_point firstSamples;  // set once, before gotSamples
    std::atomic<int> nonZero{0};                         // samples that were not silence
    void Reset();
};

class NullSink : public AudioSink {
public:
    // paced: a Write takes as long as its samples last.
    NullSink(std::shared_ptr<NullSinkLog> log, bool paced) : log_(std::move(log)), paced_(paced) {}
    int Open(int rate, int channels) override;
    int Write(const int16_t* frames, size_t count) override;
    void Close() override {}
    void Interrupt() override;

private:
    std::shared_ptr<NullSinkLog> log_;
    bool paced_;
    int rate_ = 0;
    int channels_ = 0;
    std::mutex lock_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;
// Null restores the default (ALSA, or null by the environment).
void SetAudioSinkFactory(AudioSinkFactory factory);
std::unique_ptr<AudioSink> MakeAudioSink();
std::unique_ptr<AudioSink> MakeAlsaSink();

}  // namespace qarn::web
