/*
 * Fetches the speech service's voice list, reduces it to usable entries and answers queries on it,
 * and derives the profile section for the current speech language. FetchTTSVoices hands the answer
 * to ParseTTSVoices; the resulting list belongs to the caller, who passes it to the query
 * functions. The only state kept here is the table of display names and the installed language
 * source, each under its own lock.
 */
#include "web/cloud_voices.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "foundation/seams.h"
#include "foundation/strings.h"
#include "web/web_endpoints.h"
#include "web/web_request.h"

namespace qarn::web {
namespace {

// Both pointers refer to string literals, which live as long as the program, so nothing here is
// owned or freed.
struct LanguageName {
    const char16_t* code;
    const char16_t* name;
};

// The languages of the service's voices, as the page lists them.
constexpr LanguageName kLanguageNames[] = {
    {u"af-ZA", u"Afrikaans（南アフリカ）"},       {u"ar-XA", u"Arabic（アラビア語圏）"},
    {u"bg-BG", u"Bulgarian（ブルガリア）"},       {u"bn-IN", u"Bengali（インド）"},
    {u"ca-ES", u"Catalan（スペイン）"},           {u"cmn-CN", u"Mandarin Chinese（中国）"},
    {u"cmn-TW", u"Mandarin Chinese（台湾）"},     {u"cs-CZ", u"Czech（チェコ共和国）"},
    {u"da-DK", u"Danish（デンマーク）"},          {u"de-DE", u"German（ドイツ）"},
    {u"el-GR", u"Greek（ギリシャ）"},             {u"en-AU", u"English（オーストラリア）"},
    {u"en-GB", u"English（イギリス）"},           {u"en-IN", u"English（インド）"},
    {u"en-US", u"English（アメリカ合衆国）"},     {u"es-ES", u"Spanish（スペイン）"},
    {u"es-US", u"Spanish（アメリカ合衆国）"},     {u"fi-FI", u"Finnish（フィンランド）"},
    {u"fil-PH", u"Filipino（フィリピン）"},       {u"fr-CA", u"French（カナダ）"},
    {u"fr-FR", u"French（フランス）"},            {u"gu-IN", u"Gujarati（インド）"},
    {u"hi-IN", u"Hindi（インド）"},               {u"hu-HU", u"Hungarian（ハンガリー）"},
    {u"id-ID", u"Indonesian（インドネシア）"},    {u"is-IS", u"Icelandic（アイスランド）"},
    {u"it-IT", u"Italian（イタリア）"},           {u"ja-JP", u"Japanese（日本）"},
    {u"kn-IN", u"Kannada（インド）"},             {u"ko-KR", u"Korean（韓国）"},
    {u"lv-LV", u"Latvian（ラトビア）"},           {u"ml-IN", u"Malayalam（インド）"},
    {u"ms-MY", u"Malay（マレーシア）"},           {u"nb-NO", u"Norwegian（ノルウェー）"},
    {u"nl-BE", u"Dutch（ベルギー）"},             {u"nl-NL", u"Dutch（オランダ）"},
    {u"pa-IN", u"Punjabi（インド）"},             {u"pl-PL", u"Polish（ポーランド）"},
    {u"pt-BR", u"Portuguese（ブラジル）"},        {u"pt-PT", u"Portuguese（ポルトガル）"},
    {u"ro-RO", u"Romanian（ルーマニア）"},        {u"ru-RU", u"Russian（ロシア）"},
    {u"sk-SK", u"Slovak（スロバキア）"},          {u"sr-RS", u"Serbian（セルビア）"},
    {u"sv-SE", u"Swedish（スウェーデン）"},       {u"ta-IN", u"Tamil（インド）"},
    {u"te-IN", u"Telugu（インド）"},              {u"th-TH", u"Thai（タイ）"},
    {u"tr-TR", u"Turkish（トルコ）"},             {u"uk-UA", u"Ukrainian（ウクライナ）"},
    {u"vi-VN", u"Vietnamese（ベトナム）"},        {u"yue-HK", u"Cantonese（香港）"},
};

// Guards both the pointer and the map behind it, because a null code passed to
// GetLanguageDisplayName deletes the map.
std::mutex g_namesLock;
std::map<std::u16string, std::u16string>* g_names = nullptr;  // built on first use

// Held only while the source is assigned or copied, not while it runs.
std::mutex g_sourceLock;
SpeechLanguageSource g_source;

}  // namespace

QARN_SEAM("SetSpeechLanguageSource", [] {
    std::lock_guard<std::mutex> hold(g_sourceLock);
    return !g_source;
});

// Two failures are told apart: a body such as [] is no object and cannot be read, while {} is
// readable but holds no voices. Unusable items are skipped without failing the rest.
bool ParseTTSVoices(const std::string& body, TTSVoices* voices, std::u16string* error) {
    voices->clear();
    picojson::value v;
    if (!ParseWebJson(body, &v) || !v.is<picojson::object>()) {
        *error = u"The answer of the speech service cannot be read";
        return false;
    }
    const picojson::value& list = JsonMember(v, "voices");
    if (list.is<picojson::array>()) {
        for (const picojson::value& item : list.get<picojson::array>()) {
            const picojson::value& name = JsonMember(item, "name");
            if (!name.is<std::string>()) continue;
            const picojson::value& gender = JsonMember(item, "ssmlGender");
            // The item's gender defaults to female, so any other value has to be skipped
            // explicitly below; otherwise such a voice would be listed as FEMALE.
            TTSVoiceItem voice;
            if (gender.is<std::string>() && gender.get<std::string>() == "MALE")
                voice.gender = kTTSMale;
            else if (gender.is<std::string>() && gender.get<std::string>() == "FEMALE")
                voice.gender = kTTSFemale;
            else
                continue;
            voice.name = Utf8ToU16(name.get<std::string>());
            // A voice without language codes is kept with an empty list. It counts as a found
            // voice, but GetTTSVoiceNames cannot return it for any language.
            const picojson::value& codes = JsonMember(item, "languageCodes");
            if (codes.is<picojson::array>())
                for (const picojson::value& code : codes.get<picojson::array>())
                    if (code.is<std::string>()) voice.languageCodes.push_back(Utf8ToU16(code.get<std::string>()));
            voices->push_back(std::move(voice));
        }
    }
    if (voices->empty()) {
        *error = u"No voices found in response";
        return false;
    }
    return true;
}

// A refused key is only reported through the error text; unlike TranslateText, this leaves the
// key's validity mark in the profile alone.
bool FetchTTSVoices(TTSVoices* voices, const std::u16string& key, std::u16string* error) {
    voices->clear();
    if (key.empty()) {
        *error = u"No api key";
        return false;
    }
    WebAnswer answer;
    if (SendWebRequest(GetWebEndpoint(WebEndpoint::kTtsVoices), {ApiKeyHeaderLine(U16ToUtf8(key))}, nullptr, nullptr,
                       &answer) != 0) {
        *error = WebErrorText(answer);
        return false;
    }
    return ParseTTSVoices(answer.body, voices, error);
}

std::vector<std::u16string> GetTTSVoiceLanguages(const TTSVoices& voices) {
    std::vector<std::u16string> codes;
    for (const TTSVoiceItem& voice : voices)
        for (const std::u16string& code : voice.languageCodes) codes.push_back(code);
    // std::unique drops only equal neighbours, so the sort must come first: en-US, de-DE, en-US
    // becomes de-DE, en-US, en-US and then de-DE, en-US.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// The language is compared exactly, including case, so "en-us" does not find a voice listed under
// "en-US". A gender other than 0 or 1 matches nothing and gives an empty list.
std::vector<std::u16string> GetTTSVoiceNames(const TTSVoices& voices, const std::u16string& language, int gender) {
    std::vector<std::u16string> names;
    for (const TTSVoiceItem& voice : voices) {
        if (static_cast<int>(voice.gender) != gender) continue;
        if (std::find(voice.languageCodes.begin(), voice.languageCodes.end(), language) != voice.languageCodes.end())
            names.push_back(voice.name);
    }
    return names;
}

// The name is returned as a copy, so it stays valid after the table is freed. Freeing twice is
// harmless, and the next call with a code builds the table again.
std::u16string GetLanguageDisplayName(const char16_t* code) {
    std::lock_guard<std::mutex> hold(g_namesLock);
    if (!code) {
        delete g_names;
        g_names = nullptr;
        return {};
    }
    if (!g_names) {
        g_names = new std::map<std::u16string, std::u16string>;
        for (const LanguageName& entry : kLanguageNames) (*g_names)[entry.code] = entry.name;
    }
    // A code that is not in the table comes back unchanged, so a language the service adds later
    // still has something to show.
    auto found = g_names->find(code);
    return found != g_names->end() ? found->second : std::u16string(code);
}

void SetSpeechLanguageSource(SpeechLanguageSource source) {
    std::lock_guard<std::mutex> hold(g_sourceLock);
    g_source = std::move(source);
}

std::u16string GetSpeechLanguage() {
    SpeechLanguageSource source;
    {
        std::lock_guard<std::mutex> hold(g_sourceLock);
        // Working on a copy lets the source run outside the lock; it could even call
        // SetSpeechLanguageSource without blocking on itself.
        source = g_source;
    }
    // Calling an empty std::function throws, hence the test.
    return source ? source() : std::u16string();
}

// No language and "en-US" share one section, so they share their voice settings; "ja-JP" gives
// "GoogleTTS.ja-JP". The comparison is exact, so "en-us" would get a section of its own.
std::u16string SpeechSectionFor(const std::u16string& language) {
    if (language.empty() || language == u"en-US") return u"GoogleTTS";
    return u"GoogleTTS." + language;
}

// The language is asked for anew on each call, so the section follows a change of the source's
// answer at once.
std::u16string GetSpeechSection() { return SpeechSectionFor(GetSpeechLanguage()); }

}  // namespace qarn::web
