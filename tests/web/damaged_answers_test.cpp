// Outside input cut short or changed at every place: the answers of the
// services and the sound files never crash their readers, and a reader
// that accepts a damaged input gives sound within its bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "web/audio_data.h"
#include "web/cloud_translate.h"
#include "web/cloud_voices.h"
#include "web/suggest.h"

using namespace qarn::web;

namespace {

const char kVoices[] =
    R"({"voices":[{"languageCodes":["en-US","en-GB"],"name":"en-US-A","ssmlGender":"MALE"},)"
    R"({"languageCodes":["ja-JP"],"name":"ja-JP-B","ssmlGender":"FEMALE","naturalSampleRateHertz":24000}]})";
const char kTranslation[] = R"({"data":{"translations":[{"translatedText":"\u308a\u3093\u3054 \ud83c\udf4e"}]}})";
const char kSuggestions[] = R"(["app",["apple","application"],[""],{"k":[1,2.5e3,null,true]}])";

// Every prefix, and every byte replaced by each of a few troublesome ones.
template <class Read>
void Damage(const std::string& good, Read read) {
    for (size_t n = 0; n <= good.size(); ++n) read(good.substr(0, n));
    for (size_t i = 0; i < good.size(); ++i)
        for (char c : {'\0', '"', '[', '{', '\\', '\xff'}) {
            std::string bad = good;
            bad[i] = c;
            read(bad);
        }
}

TEST(DamagedAnswers, ServiceAnswersGiveAReasonNotACrash) {
    Damage(kVoices, [](const std::string& body) {
        TTSVoices voices;
        std::u16string error;
        if (!ParseTTSVoices(body, &voices, &error)) {
            EXPECT_TRUE(voices.empty());
            EXPECT_FALSE(error.empty());
        }
    });
    Damage(kTranslation, [](const std::string& body) {
        std::u16string result, error;
        if (!ParseTranslation(body, &result, &error)) {
            EXPECT_TRUE(result.empty());
            EXPECT_FALSE(error.empty());
        }
    });
    Damage(kSuggestions, [](const std::string& body) {
        std::vector<std::u16string> list;
        if (!ParseSuggestions(body, &list)) {
            EXPECT_TRUE(list.empty());
        }
    });
    // The good answers read whole.
    std::u16string result, error;
    ASSERT_TRUE(ParseTranslation(kTranslation, &result, &error));
    EXPECT_EQ(result, u"りんご 🍎");
}

TEST(DamagedAnswers, SoundFilesDecodeWithinTheirBytes) {
    PcmAudio tone;
    tone.rate = 8000;
    tone.channels = 2;
    for (int i = 0; i < 400; ++i) tone.samples.push_back(static_cast<int16_t>(i * 97));
    const std::string wav = EncodeWav(tone);
    Damage(wav, [](const std::string& bytes) {
        PcmAudio out;
        std::string error;
        if (DecodeAudio(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out, &error)) {
            EXPECT_GT(out.rate, 0);
            EXPECT_GT(out.channels, 0);
            EXPECT_EQ(out.samples.size() % static_cast<size_t>(out.channels), 0u);
            if (bytes.compare(0, 4, "RIFF") == 0) {
                EXPECT_LE(out.samples.size(), bytes.size());  // PCM: never more samples than bytes
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
    });
}

}  // namespace
