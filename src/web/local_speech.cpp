#include "web/local_speech.h"

#include <espeak-ng/speak_lib.h>

#include <vector>

#include "foundation/strings.h"
#include "web/cloud_voices.h"

namespace qarn::web {
namespace {

// The library calls one callback for the whole process; its user data says
// which run the samples belong to.
struct SynthRun {
    TLocalSpeech* speech;
    AudioSink* sink;
    const std::vector<int>* offsets;  // UTF-16 offset of each code point
    void* window;
    std::atomic<bool>* stop;
    std::atomic<int>* wordOffset;
    std::atomic<int>* wordLength;
    int result = 0;
};

// The library synthesises one text at a time in the whole process.
std::mutex g_synthLock;

std::mutex g_notifierLock;
SpeechNotifier g_notifier;

void Notify(void* window, int event) {
    SpeechNotifier notifier;
    {
        std::lock_guard<std::mutex> hold(g_notifierLock);
        notifier = g_notifier;
    }
    if (notifier) notifier(window, event);
}

int SynthCallback(short* wav, int count, espeak_EVENT* events) {
    SynthRun* run = events ? static_cast<SynthRun*>(events->user_data) : nullptr;
    if (!run) return 0;
    if (run->stop->load()) return 1;
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_WORD) continue;
        const int first = e->text_position - 1;  // 1-based code points
        const int n = static_cast<int>(run->offsets->size()) - 1;
        if (first < 0 || first >= n) continue;
        const int last = first + e->length < n ? first + e->length : n;
        *run->wordOffset = (*run->offsets)[static_cast<size_t>(first)];
        *run->wordLength = (*run->offsets)[static_cast<size_t>(last)] - (*run->offsets)[static_cast<size_t>(first)];
        Notify(run->window, kSpeechWord);
    }
    if (wav && count > 0) {
        run->result = run->sink->Write(wav, static_cast<size_t>(count));
        if (run->result != 0) return 1;
    }
    return run->stop->load() ? 1 : 0;
}

}  // namespace

void SetSpeechNotifier(SpeechNotifier notifier) {
    std::lock_guard<std::mutex> hold(g_notifierLock);
    g_notifier = std::move(notifier);
}

std::string LocalVoiceName(const std::u16string& language) {
    std::string name;
    for (char16_t c : language) {
        if (c >= u'A' && c <= u'Z') name += static_cast<char>(c - u'A' + 'a');
        else if ((c >= u'a' && c <= u'z') || c == u'-') name += static_cast<char>(c);
    }
    return name.empty() ? std::string("en-us") : name;
}

TLocalSpeech::~TLocalSpeech() { Stop(); }

bool TLocalSpeech::Available() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!tried_) {
        tried_ = true;
        // Pieces of 50 ms: the first sound comes after one piece is made.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate > 0) {
            rate_ = rate;
            espeak_SetSynthCallback(&SynthCallback);
        }
    }
    return rate_ > 0;
}

int TLocalSpeech::Speak(const std::u16string& text, void* window) {
    if (!Available()) return 16;
    std::lock_guard<std::mutex> hold(lock_);
    StopLocked();
    std::unique_ptr<AudioSink> sink = MakeAudioSink();
    const int opened = sink->Open(rate_, 1);
    if (opened != 0) return opened;
    // The UTF-16 offset of every code point, and one past the end.
    std::vector<int> offsets;
    for (size_t i = 0; i < text.size(); ++i) {
        offsets.push_back(static_cast<int>(i));
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
    }
    offsets.push_back(static_cast<int>(text.size()));
    stop_ = false;
    speaking_ = true;
    wordOffset_ = -1;
    wordLength_ = 0;
    sink_ = sink.get();
    // The voice is chosen here, on the caller's thread, which may read the
    // program's state.
    thread_ = std::thread(&TLocalSpeech::Run, this, U16ToUtf8(text), std::move(offsets),
                          LocalVoiceName(GetSpeechLanguage()), window, std::move(sink));
    return 0;
}

void TLocalSpeech::Run(std::string utf8, std::vector<int> offsets, std::string voice, void* window,
                       std::unique_ptr<AudioSink> sink) {
    SynthRun run{this, sink.get(), &offsets, window, &stop_, &wordOffset_, &wordLength_};
    {
        std::lock_guard<std::mutex> synth(g_synthLock);
        if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) espeak_SetVoiceByName("en-us");
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &run);
    }
    const bool stopped = stop_.load();
    if (!stopped && run.result == 0) sink->Drain();
    {
        std::lock_guard<std::mutex> hold(lock_);
        sink_ = nullptr;
    }
    sink->Close();
    {
        std::lock_guard<std::mutex> hold(lock_);
        wordOffset_ = -1;
        speaking_ = false;
        done_.notify_all();
    }
    if (!stopped) Notify(window, kSpeechEnd);
}

void TLocalSpeech::StopLocked() {
    stop_ = true;
    if (sink_) sink_->Interrupt();
    if (thread_.joinable()) {
        std::thread running = std::move(thread_);
        lock_.unlock();
        running.join();
        lock_.lock();
    }
    stop_ = false;
}

void TLocalSpeech::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    StopLocked();
}

void TLocalSpeech::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return !speaking_.load(); });
}

int TLocalSpeech::Position(int* offset, int* length) const {
    const int at = wordOffset_.load();
    if (!speaking_.load() || at < 0) {
        if (offset) *offset = -1;
        if (length) *length = 0;
        return speaking_.load() ? 0 : -1;
    }
    if (offset) *offset = at;
    if (length) *length = wordLength_.load();
    return 1;
}

TLocalSpeech& LocalSpeech() {
    static auto* speech = new TLocalSpeech;  // kept to the end, like the library's state
    return *speech;
}

}  // namespace qarn::web
