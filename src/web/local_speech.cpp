#include "web/local_speech.h"

#include <espeak-ng/speak_lib.h>

#include <vector>

#include "foundation/seams.h"
#include "foundation/strings.h"
#include "web/cloud_voices.h"

namespace qarn::web {
namespace {

// The library calls one callback for the whole process: the run being
// synthesised is kept here, under the synthesis lock, so that no piece
// depends on the events that come with it.
struct SynthRun {
    AudioSink* sink;
    const std::vector<int>* offsets;  // UTF-16 offset of each code point
    void* window;
    const std::atomic<bool>* stop;
    std::atomic<int>* wordOffset;
    std::atomic<int>* wordLength;
    int result = 0;
};

// The library synthesises one text at a time in the whole process.
std::mutex g_synthLock;
SynthRun* g_run = nullptr;  // under g_synthLock
std::string g_voice;        // the voice set last, under g_synthLock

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
    SynthRun* run = g_run;  // the synthesising thread holds g_synthLock
    if (!run) return 1;
    if (run->stop->load()) return 1;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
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

QARN_SEAM("SetSpeechNotifier", [] {
    std::lock_guard<std::mutex> hold(g_notifierLock);
    return !g_notifier;
});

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
    worker_.Stop();
    std::unique_ptr<AudioSink> sink = MakeAudioSink();
    const int opened = sink->Open(rate_, 1);
    if (opened != 0) return opened;
    // The UTF-16 offset of every code point, and one past the end.
    auto offsets = std::make_shared<std::vector<int>>();
    for (size_t i = 0; i < text.size(); ++i) {
        offsets->push_back(static_cast<int>(i));
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
    }
    offsets->push_back(static_cast<int>(text.size()));
    wordOffset_ = -1;
    wordLength_ = 0;
    ended_ = false;  // the thread of the last text was ended by the Stop above
    // The voice is chosen here, on the caller's thread, which may read the
    // program's state.
    const std::string voice = LocalVoiceName(GetSpeechLanguage());
    const std::string utf8 = U16ToUtf8(text);
    worker_.Start(std::move(sink), [this, offsets, voice, utf8, window](AudioSink& out, const std::atomic<bool>& stop) {
        SynthRun run{&out, offsets.get(), window, &stop, &wordOffset_, &wordLength_};
        {
            std::lock_guard<std::mutex> synth(g_synthLock);
            g_run = &run;
            // Loading a voice costs more than the first piece: only on a change.
            if (voice != g_voice) {
                g_voice = espeak_SetVoiceByName(voice.c_str()) == EE_OK ? voice : std::string();
                if (g_voice.empty() && espeak_SetVoiceByName("en-us") == EE_OK) g_voice = "en-us";
            }
            espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &run);
            g_run = nullptr;
        }
        const bool stopped = stop.load();
        if (!stopped && run.result == 0) out.Drain();
        wordOffset_ = -1;
        ended_ = true;
        if (!stopped) Notify(window, kSpeechEnd);
    });
    return 0;
}

void TLocalSpeech::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    worker_.Stop();
}

void TLocalSpeech::Wait() { worker_.Wait(); }

int TLocalSpeech::Position(int* offset, int* length) const {
    const int at = wordOffset_.load();
    const bool speaking = Speaking();
    if (!speaking || at < 0) {
        if (offset) *offset = -1;
        if (length) *length = 0;
        return speaking ? 0 : -1;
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
