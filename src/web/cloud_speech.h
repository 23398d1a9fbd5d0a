// Cloud speech: text synthesised by the cloud text-to-speech service
// (16-bit linear PCM in a WAVE file) and played through the program's
// audio player.
//
// SpeakCloudTTS sends the text with the voice (language code, gender index
// 0 MALE / 1 FEMALE, a voice name or empty for the service's default) and
// the rate (0, or 125 to 200 for 1.25 to 2 times) with the key in a request
// header. The last synthesised text is kept in a private temporary file
// (mode 0600): the same text in the same voice plays from it without a new
// request, until ClearSpeechCache forgets it. Without noWait the call
// returns when the playback has ended. false with the error text: no key,
// the service's message, an unreadable or oversized answer, no sound
// device.
//
// CloudSpeak takes the voice from the speech section of the profile
// (GetSpeechSection: LanguageCode, default the speech language, Gender
// default 1, Name, Rate default 0) and the key from Common\GoogleTransKey.
//
// Threads: any thread; one synthesis at a time (the cache's lock is held
// across the request).
#pragma once

#include <string>

namespace qarn::web {

bool SpeakCloudTTS(const std::u16string& text, bool noWait, const std::u16string& key,
                   const std::u16string& languageCode, int gender, const std::u16string& voiceName, int rate,
                   std::u16string* error);
bool CloudSpeak(const std::u16string& text, bool noWait, std::u16string* error);
bool IsCloudSpeechPlaying();
void StopCloudSpeech();
void ClearSpeechCache();

// The request body of a synthesis (for SpeakCloudTTS and its tests).
std::string CloudSpeechRequest(const std::u16string& text, const std::u16string& languageCode, int gender,
                               const std::u16string& voiceName, int rate);

}  // namespace qarn::web
