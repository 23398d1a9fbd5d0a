// TLocalSpeech: speech on this machine through the espeak-ng library,
// synthesised on a speech thread straight into the audio sink.
//
// Speak stops what is spoken, then synthesises the text in the voice of
// the speech language (GetSpeechLanguage, else English) piece by piece:
// each piece goes to the sink as soon as it is made, so the first samples
// sound after the first piece, not after the whole text. The word being
// spoken is kept for Position (an offset in UTF-16 units of the text and
// its length); after the end Position answers -1. The notifier is called
// on the speech thread at each word's start (kSpeechWord) and once at the
// end (kSpeechEnd); start-up installs one that posts the owner window
// message 0x8221.
//
// The library keeps global state: one TLocalSpeech (LocalSpeech()) drives
// it, initialised on first use; Available is false when it cannot start
// (no voice data) or no sound device opens.
// Threads: Speak, Stop and Position from any thread; the notifier runs on
// the speech thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/audio_sink.h"
#include "web/sink_worker.h"

namespace qarn::web {

inline constexpr uint32_t kMsgSpeechNotify = 0x8221;
inline constexpr int kSpeechEnd = 0;
inline constexpr int kSpeechWord = 1;

// Called with (owner window, event); the window is the one Speak was given.
using SpeechNotifier = std::function<void(void* window, int event)>;
void SetSpeechNotifier(SpeechNotifier notifier);

class TLocalSpeech {
public:
    TLocalSpeech() = default;
    ~TLocalSpeech();

    // Whether the library starts (initialising it on the first call).
    bool Available();
    // 0 when the text is being spoken; kAudioNoDevice, or 16 when the
    // library cannot start.
    int Speak(const std::u16string& text, void* window);
    void Stop();
    bool Speaking() const { return worker_.Running() && !ended_.load(); }
    // 1 with the word's offset and length while speaking, -1 when done.
    int Position(int* offset, int* length) const;
    // Waits until the speech thread has ended.
    void Wait();
    // The library's sample rate (0 before it started).
    int SampleRate() const { return rate_; }

private:
    std::mutex lock_;  // the library's start, and the order of Speak and Stop
    SinkWorker worker_;
    std::atomic<int> wordOffset_{-1};
    std::atomic<int> wordLength_{0};
    // Set by the speech thread before it tells the end: the end's own
    // notice may be read while the thread still winds down, and must find
    // the speech done (-1), or the reader never goes on.
    std::atomic<bool> ended_{false};
    int rate_ = 0;
    bool tried_ = false;
};

TLocalSpeech& LocalSpeech();

// The espeak-ng voice name for a language code ("en-US" gives "en-us").
std::string LocalVoiceName(const std::u16string& language);

}  // namespace qarn::web
