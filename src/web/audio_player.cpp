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
        return 0;
    }
    return PlayPcm(std::move(audio)) == 0 ? 1 : 0;
}

int TQarnAudioPlayer::PlayPcm(std::shared_ptr<const PcmAudio> audio) {
    std::lock_guard<std::mutex> hold(lock_);
    StopLocked();
    if (!audio || audio->rate <= 0 || audio->channels <= 0) return lastError_ = kAudioBadFile;
    std::unique_ptr<AudioSink> sink = MakeAudioSink();
    const int opened = sink->Open(audio->rate, audio->channels);
    if (opened != 0) return lastError_ = opened;
    lastError_ = 0;
    stop_ = false;
    playing_ = true;
    sink_ = sink.get();
    thread_ = std::thread(&TQarnAudioPlayer::Run, this, std::move(audio), std::move(sink));
    return 0;
}

void TQarnAudioPlayer::Run(std::shared_ptr<const PcmAudio> audio, std::unique_ptr<AudioSink> sink) {
    const size_t piece = std::max<size_t>(1, static_cast<size_t>(audio->rate) * kPieceMs / 1000);
    const size_t frames = audio->Frames();
    const size_t channels = static_cast<size_t>(audio->channels);
    int result = 0;
    for (size_t at = 0; at < frames && !stop_.load() && result == 0; at += piece)
        result = sink->Write(audio->samples.data() + at * channels, std::min(piece, frames - at));
    if (!stop_.load() && result == 0) sink->Drain();
    if (result != 0) lastError_ = result;
    {
        std::lock_guard<std::mutex> hold(lock_);
        sink_ = nullptr;
    }
    sink->Close();
    std::lock_guard<std::mutex> hold(lock_);
    playing_ = false;
    done_.notify_all();
}

void TQarnAudioPlayer::StopLocked() {
    stop_ = true;
    if (sink_) sink_->Interrupt();
    if (thread_.joinable()) {
        // The thread takes the lock only to clear sink_: let it.
        std::thread running = std::move(thread_);
        lock_.unlock();
        running.join();
        lock_.lock();
    }
    stop_ = false;
}

void TQarnAudioPlayer::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    StopLocked();
}

void TQarnAudioPlayer::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return !playing_.load(); });
}

TQarnAudioPlayer& AudioPlayerInstance() {
    static auto* player = new TQarnAudioPlayer;  // kept to the end: playback may outlive main's objects
    return *player;
}

void InstallAudioPlayer() { SetAudioPlayer(&AudioPlayerInstance()); }

}  // namespace qarn::web
