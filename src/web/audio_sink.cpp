/*
 * Supplies the two places sound can go and the choice between them. The ALSA sink plays on the
 * default device with blocking writes; the null sink counts what it gets in a shared log and can
 * wait as long as the samples would last. MakeAudioSink asks an installed factory first, then the
 * environment, then falls back to ALSA. A sink has to be opened before it is written, since Open
 * sets the channel count that turns frames into samples.
 */
#include "web/audio_sink.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace qarn::web {
namespace {

// Takes the place of ALSA's default handler, which prints errors to stderr; callers learn of them
// from return codes.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public AudioSink {
public:
    ~AlsaSink() override { Close(); }
    int Open(int rate, int channels) override {
        Close();
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsa); });
        // Opened without waiting, so a busy or missing device answers at once.
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            // Null marks the sink as closed; Write, Drain and Close all test for it.
            pcm_ = nullptr;
            return kAudioNoDevice;
        }
        // Back to blocking mode once open, so that writes wait for room in the buffer. The last
        // two arguments allow ALSA to resample and ask for a latency of 100000 microseconds, or
        // 100 ms.
        if (snd_pcm_nonblock(pcm_, 0) < 0 ||
            snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(channels), static_cast<unsigned>(rate), 1, 100000) < 0) {
            Close();
            return kAudioNoDevice;
        }
        channels_ = channels;
        return 0;
    }
    int Write(const int16_t* frames, size_t count) override {
        if (!pcm_) return kAudioWriteError;
        while (count > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, count);
            if (n < 0) {
                // Recovers from an underrun or a suspend. Neither the pointer nor the count has
                // moved, so the same frames are written again.
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return kAudioWriteError;
                continue;
            }
            // A write may take fewer frames than offered: if 500 of 882 stereo frames go in, the
            // pointer moves 1000 samples and 382 frames remain.
            frames += static_cast<size_t>(n) * static_cast<size_t>(channels_);
            count -= static_cast<size_t>(n);
        }
        return 0;
    }
    void Drain() override {
        if (pcm_) snd_pcm_drain(pcm_);
    }
    void Close() override {
        if (!pcm_) return;
        // Discards what is still queued, so Drain must come first if the end is to be heard.
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    snd_pcm_t* pcm_ = nullptr;
    int channels_ = 1;
};

std::mutex g_factoryLock;
AudioSinkFactory g_factory;

}  // namespace

// firstSamples is left alone; it has meaning only while gotSamples is true.
void NullSinkLog::Reset() {
    opens = 0;
    rate = 0;
    channels = 0;
    frames = 0;
    gotSamples = false;
    nonZero = 0;
}

int NullSink::Open(int rate, int channels) {
    if (rate <= 0 || channels <= 0) return kAudioNoDevice;
    rate_ = rate;
    channels_ = channels;
    log_->rate = rate;
    log_->channels = channels;
    ++log_->opens;
    return 0;
}

int NullSink::Write(const int16_t* frames, size_t count) {
    if (count > 0 && !log_->gotSamples.load()) {
        // The time is stored before the flag, so a reader that sees the flag set can read this
        // non-atomic field.
        log_->firstSamples = std::chrono::steady_clock::now();
        log_->gotSamples = true;
    }
    int loud = 0;
    for (size_t i = 0; i < count * static_cast<size_t>(channels_); ++i)
        if (frames[i] != 0) ++loud;
    log_->nonZero += loud;
    log_->frames += static_cast<int64_t>(count);
    if (paced_ && rate_ > 0) {
        std::unique_lock<std::mutex> hold(lock_);
        // 882 frames at 44100 Hz wait 20000 microseconds. An Interrupt that came before the wait
        // ends it at once, because the flag is tested first.
        wake_.wait_for(hold, std::chrono::microseconds(static_cast<int64_t>(count) * 1000000 / rate_),
                       [this] { return interrupted_; });
        // One Interrupt shortens one write; the next is paced again.
        interrupted_ = false;
    }
    return 0;
}

void NullSink::Interrupt() {
    std::lock_guard<std::mutex> hold(lock_);
    interrupted_ = true;
    wake_.notify_all();
}

void SetAudioSinkFactory(AudioSinkFactory factory) {
    std::lock_guard<std::mutex> hold(g_factoryLock);
    g_factory = std::move(factory);
}

std::unique_ptr<AudioSink> MakeAlsaSink() { return std::make_unique<AlsaSink>(); }

std::unique_ptr<AudioSink> MakeAudioSink() {
    AudioSinkFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_factoryLock);
        // Copied under the lock but called outside it, so a factory may itself call
        // SetAudioSinkFactory without a deadlock.
        factory = g_factory;
    }
    if (factory) return factory();
    const char* choice = std::getenv("QARN_AUDIO_SINK");
    if (choice && std::strcmp(choice, "null") == 0) return std::make_unique<NullSink>(std::make_shared<NullSinkLog>(), true);
    return MakeAlsaSink();
}

}  // namespace qarn::web
