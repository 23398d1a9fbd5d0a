/*
 * Turns a text into a JSON request, obtains WAVE audio for it from the web or from a cache of one
 * entry, and plays it through the shared audio player. CloudSpeak gathers voice, rate and key from
 * the profile and passes them to SpeakCloudTTS, which builds the request, fills or reuses the
 * cache under g_cacheLock and plays after releasing it. The serialised request doubles as the
 * cache key. A separate atomic flag records that a sound was started here, and the stop and query
 * functions depend on it.
 */
#include "web/cloud_speech.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/base64.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "web/audio_player.h"
#include "web/cloud_voices.h"
#include "web/web_endpoints.h"
#include "web/web_request.h"

namespace qarn::web {
namespace {

// Guards the two strings below, which are either both set or both empty. g_cloudPlaying is atomic
// and is used without this lock.
std::mutex g_cacheLock;
std::string g_cachedRequest;  // the body of the request whose audio is kept
std::string g_cachedFile;     // native path of the kept audio
std::atomic<bool> g_cloudPlaying{false};

// `path` is filled in before the file is opened, so it means something only when the result is
// true. A file that was written in part is removed again.
bool WriteAudioFile(const std::string& bytes, std::string* path) {
    __tnstrW name;
    if (!MakeTempFileName(u"QNTTS", name)) return false;
    *path = PathToNative(name.c_str());
    const int fd = Fio().Open(*path, kFioWrite | kFioTruncate | kFioRegularOnly, 0600);
    if (fd < 0) return false;
    const bool ok = WriteFull(fd, bytes.data(), bytes.size()) == 0;
    Fio().Close(fd);
    if (!ok) Fio().Remove(*path);
    return ok;
}

// The caller holds g_cacheLock; the mutex is not recursive, so this function must not take it
// itself.
void ForgetLocked() {
    if (!g_cachedFile.empty()) Fio().Remove(g_cachedFile);
    g_cachedFile.clear();
    g_cachedRequest.clear();
}

bool PlayFile(const std::string& path, bool noWait, std::u16string* error) {
    auto audio = std::make_shared<PcmAudio>();
    std::string reason;
    // The cache keeps a file path and no samples, so a repeated text is decoded again on each
    // playback.
    if (!LoadAudioFile(path, audio.get(), &reason)) {
        *error = Utf8ToU16(reason);
        return false;
    }
    TQarnAudioPlayer& player = AudioPlayerInstance();
    if (const int result = player.PlayPcm(std::move(audio)); result != 0) {
        *error = result == kAudioNoDevice ? u"No sound device can be opened" : u"The sound cannot be played";
        return false;
    }
    g_cloudPlaying = true;
    // With noWait the flag stays set after the return, and IsCloudSpeechPlaying clears it once the
    // player has finished.
    if (!noWait) {
        player.Wait();
        g_cloudPlaying = false;
    }
    return true;
}

}  // namespace

// picojson objects are ordered maps, so equal arguments serialise to identical text. The cache
// comparison in SpeakCloudTTS relies on that.
std::string CloudSpeechRequest(const std::u16string& text, const std::u16string& languageCode, int gender,
                               const std::u16string& voiceName, int rate) {
    picojson::object input, voice, config, root;
    input["text"] = picojson::value(U16ToUtf8(text));
    voice["languageCode"] = picojson::value(U16ToUtf8(languageCode.empty() ? u"en-US" : languageCode));
    voice["ssmlGender"] = picojson::value(gender == 0 ? "MALE" : "FEMALE");
    if (!voiceName.empty()) voice["name"] = picojson::value(U16ToUtf8(voiceName));
    config["audioEncoding"] = picojson::value("LINEAR16");
    // Rates below 125 become normal speed and rates above 200 are capped: 0 and 100 give 1.0, 150
    // gives 1.5, 250 gives 2.0. Rates that map to the same speed therefore share a cache entry.
    config["speakingRate"] = picojson::value(rate >= 125 ? (rate > 200 ? 200 : rate) / 100.0 : 1.0);
    root["input"] = picojson::value(input);
    root["voice"] = picojson::value(voice);
    root["audioConfig"] = picojson::value(config);
    return picojson::value(root).serialize();
}

bool SpeakCloudTTS(const std::u16string& text, bool noWait, const std::u16string& key,
                   const std::u16string& languageCode, int gender, const std::u16string& voiceName, int rate,
                   std::u16string* error) {
    if (key.empty()) {
        *error = u"No api key";
        return false;
    }
    const std::string request = CloudSpeechRequest(text, languageCode, gender, voiceName, rate);
    std::string path;
    {
        std::lock_guard<std::mutex> hold(g_cacheLock);
        if (request != g_cachedRequest || g_cachedFile.empty()) {
            // The old audio goes before the request is sent. If any step below fails, the cache
            // stays empty and even the former text needs a new request.
            ForgetLocked();
            WebAnswer answer;
            if (SendWebRequest(GetWebEndpoint(WebEndpoint::kTtsSynthesize), {ApiKeyHeaderLine(U16ToUtf8(key))},
                               &request, "application/json; charset=utf-8", &answer) != 0) {
                *error = WebErrorText(answer);
                return false;
            }
            picojson::value v;
            if (!ParseWebJson(answer.body, &v) || !JsonMember(v, "audioContent").is<std::string>()) {
                *error = u"The answer of the speech service cannot be read";
                return false;
            }
            const std::string& text64 = JsonMember(v, "audioContent").get<std::string>();
            // The buffer is sized from the encoded length first and then cut to the count that the
            // decoder returns.
            std::string bytes(Base64DecodedSize(text64.size()), '\0');
            bytes.resize(Base64Decode(text64.data(), text64.size(), bytes.data()));
            PcmAudio check;
            std::string reason;
            // A trial decode whose samples are dropped: it keeps bytes that are no readable WAVE
            // out of the cache, where they would fail on every repeat.
            if (!DecodeWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &check, &reason)) {
                *error = u"The answer of the speech service holds no sound";
                return false;
            }
            if (!WriteAudioFile(bytes, &path)) {
                *error = u"The sound cannot be kept in the temporary folder";
                return false;
            }
            g_cachedRequest = request;
            g_cachedFile = path;
        }
        path = g_cachedFile;
    }
    // Playing starts after the lock is released, so a call that waits for the end does not hold up
    // another synthesis or ClearSpeechCache.
    return PlayFile(path, noWait, error);
}

// An empty LanguageCode falls back to the speech language, and if that is empty too,
// CloudSpeechRequest uses en-US. With "de-DE" active, the settings come from section
// "GoogleTTS.de-DE".
bool CloudSpeak(const std::u16string& text, bool noWait, std::u16string* error) {
    QnProfile& profile = AppProfile();
    const std::u16string section = GetSpeechSection();
    std::u16string language(profile.ReadString(section.c_str(), u"LanguageCode", u"").view());
    if (language.empty()) language = GetSpeechLanguage();
    const int gender = profile.ReadInteger(section.c_str(), u"Gender", 1);
    const std::u16string name(profile.ReadString(section.c_str(), u"Name", u"").view());
    const int rate = profile.ReadInteger(section.c_str(), u"Rate", 0);
    const std::u16string key(profile.GetGoogleTransKey().view());
    return SpeakCloudTTS(text, noWait, key, language, gender, name, rate, error);
}

// The end of a noWait playback is noticed here, when somebody asks, so the query itself may change
// the flag.
bool IsCloudSpeechPlaying() {
    if (g_cloudPlaying.load() && !AudioPlayerInstance().IsPlaying()) g_cloudPlaying = false;
    return g_cloudPlaying.load();
}

void StopCloudSpeech() {
    // Without this test the shared player would be stopped even when no cloud speech had been
    // started.
    if (!IsCloudSpeechPlaying()) return;
    AudioPlayerInstance().Stop();
    g_cloudPlaying = false;
}

void ClearSpeechCache() {
    std::lock_guard<std::mutex> hold(g_cacheLock);
    ForgetLocked();
}

}  // namespace qarn::web
