/*
 * Decodes a file into a shared buffer, opens a sink for it and lets the worker thread write it
 * piece by piece. Play passes files it cannot decode to the fallback player, while PlayPcm takes
 * sound that is already decoded. The lock makes stopping the old playback and starting the next
 * one step, and the last error is atomic because the worker thread sets it too.
 */
#include "web/audio_player.h"

#include <algorithm>

#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace qarn::web {
namespace {

constexpr int kPieceMs = 20;

}  // namespace

TQarnAudioPlayer::~TQarnAudioPlayer() { Stop(); }

int TQarnAudioPlayer::Play(const char16_t* path, bool /*stop_first*/, int /*value*/) {
    if (!path || !*path) return 0;
    if (AppProfile().ReadInteger(u"Common", u"PlayAudioIssue", 0) != 0) return OpenLinkedFile(nullptr, path) ? 1 : 0;
    auto audio = std::make_shared<PcmAudio>();
    std::string error;
    if (!LoadAudioFile(PathToNative(path), audio.get(), &error)) {
        lastError_ = kAudioBadFile;
        TAudioFile* fallback = fallback_.load();
        // Without a fallback the answer is 0 and a sound already playing goes on; with one, it is
        // stopped first so the two do not overlap.
        if (!fallback) return 0;
        Stop();
        return fallback->Play(path, true, 0);
    }
    if (TAudioFile* fallback = fallback_.load()) fallback->Stop();
    // PlayPcm answers 0 for success, Play answers 1, hence the swap.
    return PlayPcm(std::move(audio)) == 0 ? 1 : 0;
}

int TQarnAudioPlayer::PlayPcm(std::shared_ptr<const PcmAudio> audio) {
    std::lock_guard<std::mutex> hold(lock_);
    // Comes before the checks and the open, so even a call that fails ends the previous sound.
    worker_.Stop();
    if (!audio || audio->rate <= 0 || audio->channels <= 0) return lastError_ = kAudioBadFile;
    std::unique_ptr<AudioSink> sink = MakeAudioSink();
    const int opened = sink->Open(audio->rate, audio->channels);
    if (opened != 0) return lastError_ = opened;
    lastError_ = 0;
    // The captured pointer keeps the samples alive for as long as the thread needs them. `this` is
    // captured bare, which is why the destructor stops the worker.
    worker_.Start(std::move(sink), [this, audio](AudioSink& out, const std::atomic<bool>& stop) {
        // 44100 Hz gives 882 frames a piece. The minimum of 1 keeps the loop moving at rates under
        // 50, where the division gives 0.
        const size_t piece = std::max<size_t>(1, static_cast<size_t>(audio->rate) * kPieceMs / 1000);
        const size_t frames = audio->Frames();
        const size_t channels = static_cast<size_t>(audio->channels);
        int result = 0;
        for (size_t at = 0; at < frames && !stop.load() && result == 0; at += piece)
            result = out.Write(audio->samples.data() + at * channels, std::min(piece, frames - at));
        // Only a sound that reached its end plays out; after a stop the rest is not waited for.
        if (!stop.load() && result == 0) out.Drain();
        if (result != 0) lastError_ = result;
    });
    return 0;
}

void TQarnAudioPlayer::Stop() {
    if (TAudioFile* fallback = fallback_.load()) fallback->Stop();
    std::lock_guard<std::mutex> hold(lock_);
    worker_.Stop();
}

void TQarnAudioPlayer::Wait() { worker_.Wait(); }

TQarnAudioPlayer& AudioPlayerInstance() {
    static auto* player = new TQarnAudioPlayer;  // kept to the end: playback may outlive main's objects
    return *player;
}

void InstallAudioPlayer() {
    TQarnAudioPlayer& player = AudioPlayerInstance();
    TAudioFile* before = SetAudioPlayer(&player);
    // On a repeated install `before` is this player; as its own fallback it would call its own
    // Stop without end.
    if (before != &player) player.SetFallback(before);
}

void StopAudio() {
    AudioPlayer().Stop();
    AudioPlayerInstance().Stop();
}

}  // namespace qarn::web
