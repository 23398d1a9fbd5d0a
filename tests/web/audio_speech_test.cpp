// Decoding, playback and local speech into the null sink: WAV and MP3
// decode to their length, Stop ends a playback at once, a missing sound
// device is an error, and espeak-ng's samples reach the sink.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "foundation/strings.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"
#include "web/audio_data.h"
#include "web/audio_player.h"
#include "web/local_speech.h"
#include "web/speech_front.h"
#include "web/cloud_test_env.h"

using namespace qarn::web;
using Clock = std::chrono::steady_clock;

namespace {

PcmAudio Tone(int rate, int channels, int frames) {
    PcmAudio a;
    a.rate = rate;
    a.channels = channels;
    for (int i = 0; i < frames * channels; ++i) a.samples.push_back(static_cast<int16_t>((i % 50) * 1000 - 25000));
    return a;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshFolder("audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        log_ = std::make_shared<NullSinkLog>();
        auto log = log_;
        SetAudioSinkFactory([log] { return std::make_unique<NullSink>(log, true); });
    }
    void TearDown() override {
        AudioPlayerInstance().Stop();
        SetAudioSinkFactory(nullptr);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
    std::shared_ptr<NullSinkLog> log_;
};

TEST_F(AudioTest, WavDecodesEveryLayoutToItsLength) {
    const PcmAudio tone = Tone(22050, 2, 4410);
    std::string wav = EncodeWav(tone);
    PcmAudio out;
    std::string error;
    ASSERT_TRUE(DecodeWav(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), &out, &error)) << error;
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.Frames(), 4410u);
    EXPECT_EQ(out.samples, tone.samples);

    // An odd chunk before "fmt " is passed over with its pad byte; a data
    // length past the end reads what is there.
    std::string padded = wav.substr(0, 12) + std::string("LIST\x03\0\0\0abc\0", 12) + wav.substr(12);
    ASSERT_TRUE(DecodeWav(reinterpret_cast<const uint8_t*>(padded.data()), padded.size(), &out, &error)) << error;
    EXPECT_EQ(out.Frames(), 4410u);
    std::string cut = wav.substr(0, wav.size() - 400);
    ASSERT_TRUE(DecodeWav(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &out, &error));
    EXPECT_EQ(out.Frames(), 4310u);

    // Damaged headers: an error, never a read past the bytes.
    for (size_t n : {size_t(0), size_t(11), size_t(20), size_t(43)}) {
        std::string head = wav.substr(0, n);
        EXPECT_FALSE(DecodeWav(reinterpret_cast<const uint8_t*>(head.data()), head.size(), &out, &error)) << n;
    }
    std::string huge = wav;
    huge[16] = '\xff', huge[17] = '\xff', huge[18] = '\xff', huge[19] = '\x7f';  // fmt length past the end
    EXPECT_FALSE(DecodeWav(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), &out, &error));
    std::string adpcm = wav;
    adpcm[20] = 2;  // a compressed format
    EXPECT_FALSE(DecodeWav(reinterpret_cast<const uint8_t*>(adpcm.data()), adpcm.size(), &out, &error));
    EXPECT_EQ(error, "unsupported WAVE sample format");
}

TEST_F(AudioTest, Mp3MadeWithLameDecodesToItsLength) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    const std::string wav = Write("tone.wav", EncodeWav(Tone(44100, 1, 44100)));
    const std::string mp3 = dir_ + "/tone.mp3";
    ASSERT_EQ(std::system(("lame --quiet -b 64 '" + wav + "' '" + mp3 + "'").c_str()), 0);
    PcmAudio out;
    std::string error;
    ASSERT_TRUE(LoadAudioFile(mp3, &out, &error)) << error;
    EXPECT_EQ(out.rate, 44100);
    EXPECT_EQ(out.channels, 1);
    // The encoder's delay and padding: within two frames of 1152 samples.
    EXPECT_NEAR(static_cast<double>(out.Frames()), 44100.0, 2 * 1152.0);
    std::string junk(5000, '\x55');
    EXPECT_FALSE(DecodeMp3(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &out, &error));
}

TEST_F(AudioTest, StopDuringPlaybackReturnsAtOnce) {
    const std::string path = Write("long.wav", EncodeWav(Tone(8000, 1, 8000 * 5)));  // five seconds
    TQarnAudioPlayer& player = AudioPlayerInstance();
    ASSERT_EQ(player.Play(Utf8ToU16(path).c_str(), true, 0), 1);
    EXPECT_TRUE(player.IsPlaying());
    while (log_->frames.load() < 800) std::this_thread::yield();
    const auto before = Clock::now();
    player.Stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
    EXPECT_LT(took.count(), 200);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_LT(log_->frames.load(), 8000 * 5);
    // A file that is no sound is refused before anything plays.
    const std::string text = Write("notes.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(player.Play(Utf8ToU16(text).c_str(), true, 0), 0);
    EXPECT_EQ(player.LastError(), kAudioBadFile);
}

std::u16string g_opened;

TEST_F(AudioTest, PlayAudioIssueHandsTheFileToTheSafeOpener) {
    const std::string path = Write("word.wav", EncodeWav(Tone(8000, 1, 800)));
    LinkFileOpener before = SetLinkFileOpener([](void*, const char16_t* file) {
        g_opened = file;
        return true;
    });
    AppProfile().WriteInteger(u"Common", u"PlayAudioIssue", 1);
    EXPECT_EQ(AudioPlayerInstance().Play(Utf8ToU16(path).c_str(), true, 0), 1);
    AppProfile().WriteInteger(u"Common", u"PlayAudioIssue", 0);
    SetLinkFileOpener(before);
    EXPECT_EQ(U16ToUtf8(g_opened), path);
    EXPECT_FALSE(AudioPlayerInstance().IsPlaying());
    EXPECT_EQ(log_->opens.load(), 0);
}

TEST_F(AudioTest, NoSoundDeviceIsAnErrorNotAHang) {
    // An ALSA configuration that defines no device at all.
    const std::string conf = Write("asound.conf", "");
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    SetAudioSinkFactory(nullptr);
    const auto before = Clock::now();
    std::unique_ptr<AudioSink> sink = MakeAlsaSink();
    EXPECT_EQ(sink->Open(22050, 1), kAudioNoDevice);
    const std::string path = Write("short.wav", EncodeWav(Tone(8000, 1, 800)));
    EXPECT_EQ(AudioPlayerInstance().Play(Utf8ToU16(path).c_str(), true, 0), 0);
    EXPECT_EQ(AudioPlayerInstance().LastError(), kAudioNoDevice);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count(), 2000);
    ::unsetenv("ALSA_CONFIG_PATH");
}

TEST_F(AudioTest, LocalSpeechSpeaksIntoTheSinkAndReportsWords) {
    TLocalSpeech& speech = LocalSpeech();
    if (!speech.Available()) GTEST_SKIP() << "espeak-ng has no voice data here";
    auto log = log_;
    SetAudioSinkFactory([log] { return std::make_unique<NullSink>(log, false); });  // as fast as it synthesises
    struct Events {
        std::mutex lock;
        std::vector<int> seen;
        std::vector<int> offsets;
        int atEnd = 0;  // what Position answers to the end's own notice
    };
    auto events = std::make_shared<Events>();
    SetSpeechNotifier([events](void* window, int event) {
        EXPECT_EQ(window, reinterpret_cast<void*>(0x77));
        int offset = -1;
        const int state = LocalSpeech().Position(&offset, nullptr);
        std::lock_guard<std::mutex> hold(events->lock);
        events->seen.push_back(event);
        if (event == kSpeechWord) events->offsets.push_back(offset);
        if (event == kSpeechEnd) events->atEnd = state;
    });
    const std::u16string text = u"naïve 😀 hello world";
    ASSERT_EQ(speech.Speak(text, reinterpret_cast<void*>(0x77)), 0);
    speech.Wait();
    EXPECT_EQ(log_->rate.load(), speech.SampleRate());
    EXPECT_GT(log_->nonZero.load(), 1000);
    // Every piece reached the sink, the first ones too: as many samples as
    // espeak-ng makes for the text when called directly.
    FILE* oracle = ::popen((std::string(QARN_ESPEAK_COUNT) + " '" + U16ToUtf8(text) + "'").c_str(), "r");
    ASSERT_NE(oracle, nullptr);
    long expected = -1;
    EXPECT_EQ(std::fscanf(oracle, "%ld", &expected), 1);
    ::pclose(oracle);
    EXPECT_EQ(log_->frames.load(), expected);
    int offset = 0;
    EXPECT_EQ(speech.Position(&offset, nullptr), -1);
    std::lock_guard<std::mutex> hold(events->lock);
    ASSERT_FALSE(events->seen.empty());
    EXPECT_EQ(events->seen.back(), kSpeechEnd);
    // The notice comes while the speech thread still winds down; a reader
    // that asks then (the editor going on to the next line) finds it done.
    EXPECT_EQ(events->atEnd, -1);
    // Word offsets are UTF-16 positions of the text: "world" is at 15
    // (the emoji takes two units).
    ASSERT_FALSE(events->offsets.empty());
    EXPECT_EQ(events->offsets.front(), 0);
    EXPECT_EQ(events->offsets.back(), 15);
    SetSpeechNotifier(nullptr);
}

TEST_F(AudioTest, StopSpeakingEndsLocalSpeechAtOnce) {
    if (!LocalSpeech().Available()) GTEST_SKIP() << "espeak-ng has no voice data here";
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"This sentence is long enough to keep the voice busy. ";
    ASSERT_EQ(SpeechSpeak(text.c_str(), nullptr), 0);
    while (log_->frames.load() < 2000) std::this_thread::yield();
    const auto before = Clock::now();
    StopSpeaking();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count(), 300);
    EXPECT_FALSE(LocalSpeech().Speaking());
    EXPECT_EQ(GetSpeechPosition(nullptr, nullptr), -1);
}

}  // namespace
