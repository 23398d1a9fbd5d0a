// TQarnAudioPlayer: the program's audio player (TAudioFile): plays WAV
// and MP3 files, decoded here, through the audio sink on a playback
// thread of its own.
//
// Play decodes the file and opens the sink before it answers, so a file
// that cannot be read or a missing sound device answers 0 at once, with
// the reason in LastError (kAudioNoDevice, kAudioBadFile); 1 means the
// playback runs. One sound plays at a time: a new one stops the old one
// first (with or without the stop-first flag, since there is one output).
// Stop ends the playback within one piece of about 20 ms and returns when
// the thread has ended. With Common\PlayAudioIssue set, Play hands the
// file to the safe opener instead (OpenLinkedFile) and answers whether a
// program took it. A file of another kind than WAV or MP3 goes to the
// player that was installed before (the fallback), which Stop stops too.
//
// Ownership: one process-wide player (AudioPlayerInstance), kept to the
// end; installed as the program's player with InstallAudioPlayer.
// Threads: Play, PlayPcm, Stop and Wait from any thread; the playback
// thread (SinkWorker) only writes the sink.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "dictionary/file_link_view.h"
#include "web/audio_data.h"
#include "web/audio_sink.h"
#include "web/sink_worker.h"

namespace qarn::web {

inline constexpr int kAudioBadFile = -22;

class TQarnAudioPlayer : public TAudioFile {
public:
    TQarnAudioPlayer() = default;
    ~TQarnAudioPlayer() override;

    int Play(const char16_t* path, bool stop_first, int value) override;
    void Stop() override;

    // Plays decoded sound; 0 when it plays, else an error code.
    int PlayPcm(std::shared_ptr<const PcmAudio> audio);
    bool IsPlaying() const { return worker_.Running(); }
    // Waits until the playback has ended (at once when none runs).
    void Wait();
    int LastError() const { return lastError_.load(); }
    // The player for the files this one does not decode (null: none).
    void SetFallback(TAudioFile* fallback) { fallback_ = fallback; }

private:
    std::mutex lock_;  // orders Play and Stop of several callers
    SinkWorker worker_;
    std::atomic<int> lastError_{0};
    std::atomic<TAudioFile*> fallback_{nullptr};
};

TQarnAudioPlayer& AudioPlayerInstance();
// Makes it the program's player (SetAudioPlayer), the player before it its
// fallback.
void InstallAudioPlayer();
// Stops the program's audio playback (the installed player's and this one's).
void StopAudio();

}  // namespace qarn::web
