// The cloud services against a local HTTP server: the voice catalogue,
// translation, suggestions and cloud speech, their failures, and where the
// key goes.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "foundation/base64.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "web/audio_data.h"
#include "web/audio_player.h"
#include "web/cloud_speech.h"
#include "web/cloud_translate.h"
#include "web/cloud_voices.h"
#include "web/suggest.h"
#include "web/web_request.h"
#include "web/cloud_test_env.h"

using namespace qarn::web;

namespace {

// The entries follow neither language nor name order, so a sorted list can be told from one left
// as the service sent it. The two voices that get dropped are the only ones for their languages,
// which lets the language list show the drop as well.
const char kVoices[] = R"({"voices":[
  {"languageCodes":["en-US"],"name":"en-US-B","ssmlGender":"MALE"},
  {"languageCodes":["cs-CZ"],"name":"cs-CZ-A","ssmlGender":"FEMALE"},
  {"languageCodes":["en-US"],"name":"en-US-C","ssmlGender":"FEMALE"},
  {"languageCodes":["en-US"],"name":"en-US-A","ssmlGender":"MALE"},
  {"languageCodes":["de-DE"],"name":"de-DE-X","ssmlGender":"NEUTRAL"},
  {"languageCodes":["ar-XA"],"ssmlGender":"MALE"}
]})";

// Searched for byte by byte in request lines, headers and bodies. It has only letters, digits and
// hyphens, which percent-encoding and JSON leave as they are, so a leaked key would be found in an
// encoded address too.
const std::string kKey = "k3y-SECRET-0042";

TEST_F(CloudServerTest, VoiceCatalogueSortsLanguagesAndFiltersNames) {
    // SetUp already points the voices address at this name, so serving the file is enough; Answer
    // is for tests that need another name or status.
    server_.Serve("voices.json", kVoices);
    TTSVoices voices;
    std::u16string error;
    ASSERT_TRUE(FetchTTSVoices(&voices, Utf8ToU16(kKey), &error)) << U16ToUtf8(error);
    // A voice of neither gender and one without a name are left out.
    EXPECT_EQ(voices.size(), 4u);
    // Each language comes once, in sorted order: the three en-US voices give one entry, and cs-CZ
    // moves ahead of it.
    EXPECT_EQ(GetTTSVoiceLanguages(voices), (std::vector<std::u16string>{u"cs-CZ", u"en-US"}));
    // Names are not sorted, unlike languages: B stays before A, as in the answer.
    EXPECT_EQ(GetTTSVoiceNames(voices, u"en-US", kTTSMale), (std::vector<std::u16string>{u"en-US-B", u"en-US-A"}));
    EXPECT_EQ(GetTTSVoiceNames(voices, u"en-US", kTTSFemale), (std::vector<std::u16string>{u"en-US-C"}));
    EXPECT_TRUE(GetTTSVoiceNames(voices, u"cs-CZ", kTTSMale).empty());
    // The key went in a header, and in no request line.
    EXPECT_NE(Headers().find("X-Goog-Api-Key: " + kKey), std::string::npos);
    for (const std::string& line : server_.Requests()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

// One way for the fetch to fail. The name becomes part of the test's name, where gtest takes only
// letters, digits and underscores.
struct VoiceFailure {
    const char* name;
    const char* body;  // null: no key given
    // Sent to the local server as the status to answer with; unused when the body is null.
    int status;
    const char* error;
};

// A parameterised test's name holds a slash, which SetUp turns into an underscore, so each row
// gets its own server folder.
class VoiceFailures : public CloudServerTest, public ::testing::WithParamInterface<VoiceFailure> {};

TEST_P(VoiceFailures, LeaveTheCatalogueEmptyWithTheReason) {
    const VoiceFailure& c = GetParam();
    if (c.body) Answer(WebEndpoint::kTtsVoices, "v.json", c.body, c.status);
    // The list starts with an old voice, so finding it empty afterwards proves that the failure
    // cleared it.
    TTSVoices voices{TTSVoiceItem{u"old", {u"en-US"}, kTTSMale}};
    std::u16string error;
    EXPECT_FALSE(FetchTTSVoices(&voices, c.body ? u"wrong" : u"", &error));
    EXPECT_TRUE(voices.empty());
    EXPECT_EQ(U16ToUtf8(error), c.error);
    // A missing key is noticed before anything is sent.
    if (!c.body) {
        EXPECT_TRUE(server_.Requests().empty());
    }
}

// A message in the service's error object wins over the bare status: the 400 row gives the
// message, while the 502 row, whose body is HTML, gives "HTTP 502". With status 200 the body
// decides: an empty list has a reason of its own, while cut-off JSON and arrays nested too deeply
// share one.
INSTANTIATE_TEST_SUITE_P(
    Answers, VoiceFailures,
    ::testing::Values(
        VoiceFailure{"NoKey", nullptr, 0, "No api key"},
        VoiceFailure{"ServiceError",
                     R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})",
                     400, "API key not valid. Please pass a valid API key."},
        VoiceFailure{"StatusWithoutReason", "<html>gateway</html>", 502, "HTTP 502"},
        VoiceFailure{"NoVoices", R"({"voices":[]})", 200, "No voices found in response"},
        VoiceFailure{"NotJson", "{\"voices\": [", 200, "The answer of the speech service cannot be read"},
        VoiceFailure{"TooDeep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                     200, "The answer of the speech service cannot be read"}),
    [](const ::testing::TestParamInfo<VoiceFailure>& info) { return info.param.name; });

TEST_F(CloudServerTest, AnAnswerOverTheCapIsRefused) {
    std::string big = R"({"voices":[{"languageCodes":["en-US"],"name":"x","ssmlGender":"MALE","pad":")";
    // The padding alone is as long as the cap, so the JSON around it takes the answer over. Once
    // closed, the body is well formed and holds a usable voice, which leaves its size as the
    // reason for refusal.
    big += std::string(kMaxWebAnswer, 'a');
    big += "\"}]}";
    Answer(WebEndpoint::kTtsVoices, "big.json", big);
    TTSVoices voices;
    std::u16string error;
    EXPECT_FALSE(FetchTTSVoices(&voices, u"key", &error));
    EXPECT_TRUE(voices.empty());
    EXPECT_EQ(U16ToUtf8(error), "The answer is too large");
}

TEST_F(CloudServerTest, LanguageNamesAndSpeechSections) {
    EXPECT_EQ(GetLanguageDisplayName(u"cs-CZ"), u"Czech（チェコ共和国）");
    // A tag the table lacks comes back unchanged, and null gives an empty text.
    EXPECT_EQ(GetLanguageDisplayName(u"xx-YY"), u"xx-YY");
    EXPECT_EQ(GetLanguageDisplayName(nullptr), u"");
    EXPECT_EQ(GetLanguageDisplayName(u"en-US"), u"English（アメリカ合衆国）");  // the table comes back
    std::u16string language;
    // The source reads the local variable by reference, so later assignments take effect without
    // setting it again. It has to be removed before the test ends, or it would refer to a variable
    // that is gone.
    SetSpeechLanguageSource([&language] { return language; });
    // No language and en-US share the plain section; another language adds its tag, as in
    // "GoogleTTS.cs-CZ".
    EXPECT_EQ(GetSpeechSection(), u"GoogleTTS");
    language = u"en-US";
    EXPECT_EQ(GetSpeechSection(), u"GoogleTTS");
    language = u"cs-CZ";
    EXPECT_EQ(GetSpeechSection(), u"GoogleTTS.cs-CZ");
    SetSpeechLanguageSource(nullptr);
    EXPECT_EQ(GetSpeechLanguage(), u"");
}

TEST_F(CloudServerTest, TranslationReadsTheAnswerAndJudgesTheKey) {
    server_.Serve("translate.json", R"({"data":{"translations":[{"translatedText":"りんご","detectedSourceLanguage":"en"}]}})");
    std::u16string result, error;
    ASSERT_TRUE(TranslateText(u"apple & pear", Utf8ToU16(kKey), &result, &error)) << U16ToUtf8(error);
    EXPECT_EQ(result, u"りんご");
    // A successful translation marks the key as valid in the profile; the 403 below takes the mark
    // away.
    EXPECT_TRUE(AppProfile().GetGoogleTransKeyValid());
    // The text went in the body as JSON, the key in a header only.
    std::ifstream posted(dir_ + "/uploaded.bin");
    const std::string body((std::istreambuf_iterator<char>(posted)), {});
    EXPECT_NE(body.find("\"q\":\"apple & pear\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"target\":\"ja\""), std::string::npos);
    EXPECT_EQ(body.find(kKey), std::string::npos);
    EXPECT_NE(Headers().find("X-Goog-Api-Key: " + kKey), std::string::npos);
    for (const std::string& line : server_.Requests()) EXPECT_EQ(line.find(kKey), std::string::npos);

    Answer(WebEndpoint::kTranslate, "denied.json", R"({"error":{"code":403,"message":"The key was refused"}})", 403);
    // The result still holds the earlier translation here, so the empty check shows that a failure
    // clears it.
    EXPECT_FALSE(TranslateText(u"apple", u"bad", &result, &error));
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(error, u"The key was refused");
    EXPECT_FALSE(AppProfile().GetGoogleTransKeyValid());

    // Status 200 with JSON that parses but has no translatedText still counts as a failure.
    Answer(WebEndpoint::kTranslate, "odd.json", R"({"data":{"translations":[{"text":1}]}})");
    EXPECT_FALSE(TranslateText(u"apple", u"k", &result, &error));
    EXPECT_EQ(error, u"The answer of the translation service cannot be read");
}

TEST_F(CloudServerTest, EnsureKeyAsksOnlyWithoutAValidKey) {
    AppProfile().SetGoogleTransKey(u"");
    int asked = 0;
    SetTransKeyAsker([&asked](std::u16string* key) {
        ++asked;
        *key = u"given";
        return true;
    });
    std::u16string key;
    EXPECT_TRUE(EnsureGoogleTransKey(&key));
    EXPECT_EQ(key, u"given");
    EXPECT_EQ(std::u16string(AppProfile().GetGoogleTransKey().view()), u"given");
    // Being given a key does not mark it valid, so the test sets the mark itself. The next call
    // then uses the stored key, and the count stays at 1.
    AppProfile().SetGoogleTransKeyValid(true);
    EXPECT_TRUE(EnsureGoogleTransKey(&key));
    EXPECT_EQ(asked, 1);
    AppProfile().SetGoogleTransKeyValid(false);
    // The key is still stored but no longer marked valid, so the asker is needed again, and its
    // refusal makes the call fail.
    SetTransKeyAsker([](std::u16string*) { return false; });
    EXPECT_FALSE(EnsureGoogleTransKey(&key));
    SetTransKeyAsker(nullptr);
}

// Shared by the reply callback and the test body, with the lock guarding the fields. The callback
// holds its own shared pointer, so the log lives as long as the callback does.
struct SuggestReplyLog {
    std::mutex lock;
    std::vector<std::u16string> list;
    bool ok = false;
    int calls = 0;
};

TEST_F(CloudServerTest, SuggestionsEndWithTheWordAskedFor) {
    // The suggestions are the second element; the 7 among them is skipped because it is not a
    // string.
    server_.Serve("suggest.json", R"(["app",["apple","application",7,"appetite"],[],{"x":1}])");
    auto log = std::make_shared<SuggestReplyLog>();
    SetSuggestReply([log](void* window, uint32_t message, bool ok, const std::vector<std::u16string>& list) {
        std::lock_guard<std::mutex> hold(log->lock);
        EXPECT_EQ(window, reinterpret_cast<void*>(0x1234));
        EXPECT_EQ(message, 0x8230u);
        log->list = list;
        log->ok = ok;
        ++log->calls;
    });
    StartSuggestFetch(u"café au", reinterpret_cast<void*>(0x1234), 0x8230);
    WaitSuggestFetches(false);
    {
        // The inner block releases the lock before the next fetch. Its callback takes the same
        // lock, so holding it across the wait could block both sides.
        std::lock_guard<std::mutex> hold(log->lock);
        EXPECT_TRUE(log->ok);
        EXPECT_EQ(log->list, (std::vector<std::u16string>{u"apple", u"application", u"appetite", u"café au"}));
    }
    // The word is UTF-8, percent-encoded, in the query.
    EXPECT_EQ(server_.LastRequest(), "GET /json/suggest.json?q=caf%C3%A9%20au");

    Answer(WebEndpoint::kSuggest, "bad.json", R"({"not":"a list"})");
    StartSuggestFetch(u"x", reinterpret_cast<void*>(0x1234), 0x8230);
    WaitSuggestFetches(false);
    std::lock_guard<std::mutex> hold(log->lock);
    // A failed fetch still delivers a list, holding just the word asked for.
    EXPECT_FALSE(log->ok);
    EXPECT_EQ(log->list, (std::vector<std::u16string>{u"x"}));
    EXPECT_EQ(log->calls, 2);
    SetSuggestReply(nullptr);
}

std::string WavBase64(int frames) {
    PcmAudio audio;
    audio.rate = 16000;
    audio.channels = 1;
    // A sawtooth that repeats every 40 frames, from -10000 up to 39 * 500 - 10000 = 9500, well
    // within 16 bits.
    for (int i = 0; i < frames; ++i) audio.samples.push_back(static_cast<int16_t>((i % 40) * 500 - 10000));
    const std::string wav = EncodeWav(audio);
    std::string text(Base64EncodedSize(wav.size()), '\0');
    // The buffer is sized beforehand, then cut to the length the encoder reports.
    text.resize(Base64Encode(wav.data(), wav.size(), text.data()));
    return text;
}

TEST_F(CloudServerTest, CloudSpeechAsksForLinearPcmAndKeepsTheLastText) {
    server_.Serve("speech.json", "{\"audioContent\":\"" + WavBase64(1600) + "\"}");
    // Speech kept from earlier would play without a request and upset the counts below.
    ClearSpeechCache();
    std::u16string error;
    // The speed is a percentage: 150 becomes a speakingRate of 1.5 in the request.
    ASSERT_TRUE(SpeakCloudTTS(u"hello", false, Utf8ToU16(kKey), u"en-GB", kTTSMale, u"en-GB-X", 150, &error))
        << U16ToUtf8(error);
    EXPECT_EQ(log_->frames.load(), 1600);
    EXPECT_EQ(log_->rate.load(), 16000);
    std::ifstream posted(dir_ + "/uploaded.bin");
    const std::string body((std::istreambuf_iterator<char>(posted)), {});
    for (const char* part : {"\"audioEncoding\":\"LINEAR16\"", "\"speakingRate\":1.5", "\"ssmlGender\":\"MALE\"",
                             "\"name\":\"en-GB-X\"", "\"languageCode\":\"en-GB\"", "\"text\":\"hello\""})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
    EXPECT_EQ(body.find(kKey), std::string::npos);

    // The same text in the same voice plays from the kept file; a cleared
    // cache asks again.
    EXPECT_TRUE(SpeakCloudTTS(u"hello", false, Utf8ToU16(kKey), u"en-GB", kTTSMale, u"en-GB-X", 150, &error));
    EXPECT_EQ(server_.Requests().size(), 1u);
    ClearSpeechCache();
    EXPECT_TRUE(SpeakCloudTTS(u"hello", false, Utf8ToU16(kKey), u"en-GB", kTTSMale, u"en-GB-X", 150, &error));
    EXPECT_EQ(server_.Requests().size(), 2u);
    // The sink's count adds up over all three plays, the one from the kept file included: 3 * 1600
    // = 4800 frames from two requests.
    EXPECT_EQ(log_->frames.load(), 3 * 1600);
}

TEST_F(CloudServerTest, CloudSpeechFailuresSayWhy) {
    std::u16string error;
    EXPECT_FALSE(SpeakCloudTTS(u"hello", false, u"", u"en-US", 1, u"", 0, &error));
    EXPECT_EQ(error, u"No api key");
    // "AAAA" is valid base64 for three zero bytes, too little to be a sound file.
    Answer(WebEndpoint::kTtsSynthesize, "noaudio.json", R"({"audioContent":"AAAA"})");
    EXPECT_FALSE(SpeakCloudTTS(u"hello", false, u"k", u"en-US", 1, u"", 0, &error));
    EXPECT_EQ(error, u"The answer of the speech service holds no sound");
    Answer(WebEndpoint::kTtsSynthesize, "denied.json", R"({"error":{"message":"Quota exceeded"}})", 429);
    // The text and voice are those of the call before, yet the new answer's reason comes back, so
    // the unusable sound was not kept.
    EXPECT_FALSE(SpeakCloudTTS(u"hello", false, u"k", u"en-US", 1, u"", 0, &error));
    EXPECT_EQ(error, u"Quota exceeded");
    // None of the three failures played anything.
    EXPECT_EQ(log_->frames.load(), 0);
}

}  // namespace
