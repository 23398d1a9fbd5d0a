// The cloud speech service's voice catalogue and the speech settings'
// place in the profile.
//
// FetchTTSVoices asks the service for its voices with the user's key (in
// a request header) and fills the catalogue; on failure the catalogue is
// empty and the error text says why: "No api key", the HTTP library not
// loadable, the service's own error message, an unreadable answer, or "No
// voices found in response". A voice without a name or whose gender is
// neither MALE nor FEMALE is left out.
//
// The speech language is what the active dictionary group's language
// processor reports ("en-US"), through the source that start-up installs
// (SetSpeechLanguageSource); empty without one. The speech section is
// "GoogleTTS" for no language or "en-US", else "GoogleTTS.<language>".
//
// Threads: the catalogue functions are pure; GetLanguageDisplayName keeps
// its table's cache under a lock; the language source is set at start-up.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qarn::web {

enum TTSGender { kTTSMale = 0, kTTSFemale = 1 };

struct TTSVoiceItem {
    std::u16string name;
    std::vector<std::u16string> languageCodes;
    TTSGender gender = kTTSFemale;
};
using TTSVoices = std::vector<TTSVoiceItem>;

bool FetchTTSVoices(TTSVoices* voices, const std::u16string& key, std::u16string* error);
// The voices' distinct language codes, ascending.
std::vector<std::u16string> GetTTSVoiceLanguages(const TTSVoices& voices);
// Names of the voices of `language` with gender index 0 (MALE) or 1
// (FEMALE), in catalogue order.
std::vector<std::u16string> GetTTSVoiceNames(const TTSVoices& voices, const std::u16string& language, int gender);
// Reads a voice-list answer (for FetchTTSVoices and its tests).
bool ParseTTSVoices(const std::string& body, TTSVoices* voices, std::u16string* error);

// The display name of a language code ("cs-CZ" gives "Czech（チェコ共和国）");
// the code itself when the table lacks it. Null frees the table's cache
// and answers empty.
std::u16string GetLanguageDisplayName(const char16_t* code);

using SpeechLanguageSource = std::function<std::u16string()>;
void SetSpeechLanguageSource(SpeechLanguageSource source);
std::u16string GetSpeechLanguage();
std::u16string GetSpeechSection();
std::u16string SpeechSectionFor(const std::u16string& language);

}  // namespace qarn::web
