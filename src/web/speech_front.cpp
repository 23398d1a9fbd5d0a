/*
 * Chooses between cloud and local speech for each text and reports failure as a single code.
 * SpeechSpeak and SpeakText share the inner Speak; only SpeakText shows a message.
 */
#include "web/speech_front.h"

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "settings/qn_profile.h"
#include "web/cloud_speech.h"
#include "web/local_speech.h"

namespace qarn::web {
namespace {

constexpr uint32_t kTextSpeechNotAvailable = 0x10000263;
constexpr uint32_t kCaptionSpeech = 0x10000313;

// Cloud speech when it is on and works; else local speech. 0 when one speaks.
int Speak(const char16_t* text, void* window) {
    if (!text || !*text) return kSpeechNotAvailable;
    // The previous text may be sounding through either engine, so both are stopped before one is
    // chosen.
    StopSpeaking();
    if (CloudSpeechEnabled()) {
        std::u16string error;
        // A cloud failure is not reported: its error text is dropped and local speech gets the
        // same text.
        if (CloudSpeak(text, true, &error)) return 0;
    }
    return LocalSpeech().Speak(text, window) == 0 ? 0 : kSpeechNotAvailable;
}

}  // namespace

bool CloudSpeechEnabled() {
    QnProfile& profile = AppProfile();
    // Read from the profile at every call, so a changed switch or key takes effect with the next
    // text.
    return profile.GetUseGoogleTTS() && !profile.GetGoogleTransKey().IsEmpty();
}

bool SpeechAvailable() { return CloudSpeechEnabled() || LocalSpeech().Available(); }

void SpeechReset() {
    StopSpeaking();
    ClearSpeechCache();
}

int SpeechSpeak(const char16_t* text, void* notifyWindow) { return Speak(text, notifyWindow); }

void StopSpeaking() {
    StopCloudSpeech();
    LocalSpeech().Stop();
}

int GetSpeechPosition(int* offset, int* length) { return LocalSpeech().Position(offset, length); }

void ShowSpeechMessage(void* owner, int type) {
    // Other types, 0 included, show nothing.
    if (type != kSpeechNotAvailable) return;
    ShowMessageBox(owner, GetResText(kTextSpeechNotAvailable), GetResText(kCaptionSpeech), kMbOk | kMbIconWarning);
}

int SpeakText(const char16_t* text, void* owner) {
    const int result = Speak(text, nullptr);  // the owner may go before the speech ends
    if (result != 0) ShowSpeechMessage(owner, result);
    return result;
}

}  // namespace qarn::web
