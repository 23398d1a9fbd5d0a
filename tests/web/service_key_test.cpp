// The cloud services' key is kept sealed: in the settings tree and in a
// "qarn2.ini" alike, a key the user stored reads back, a key stored in the
// clear by an older edition still reads and is sealed at once, and after a
// whole round of the services no file of the home and no trace line holds
// the key's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "foundation/debug_monitor.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "platform/ini_file.h"
#include "platform/protected_secret.h"
#include "platform/registry.h"
#include "settings/qn_profile.h"
#include "web/cloud_speech.h"
#include "web/cloud_translate.h"
#include "web/cloud_voices.h"
#include "web/network_config.h"
#include "web/cloud_test_env.h"

using namespace qarn::web;

namespace {

const std::string kKey = "AIzaTESTKEY-7bq29";

std::mutex g_traceLock;
std::string g_traces;

// Files below `root` (but not `skip`) whose bytes hold the key as UTF-8 or
// UTF-16LE.
std::vector<std::string> FilesHoldingKey(const std::string& root, const std::string& skip) {
    std::string utf16;
    for (char c : kKey) utf16 += c, utf16 += '\0';
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().string().rfind(skip, 0) == 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.find(kKey) != std::string::npos || bytes.find(utf16) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

class ServiceKeyTest : public CloudServerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CloudServerTest::SetUp();
        prog_ = FreshFolder(std::string("key_prog_") + (GetParam() ? "ini" : "tree"));
        SetProgramPath(Utf8ToU16(prog_ + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        AppProfile().SetIniMode(0, nullptr);
        store_ = std::make_unique<RegistryStore>(prog_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
        if (GetParam()) AppProfile().SetIniMode(1, Utf8ToU16(prog_ + "/qarn2.ini").c_str());
        DebugMonitorHook hook;
        hook.find = [] { return true; };
        hook.send = [](unsigned, const void* data, size_t bytes) {
            std::lock_guard<std::mutex> hold(g_traceLock);
            g_traces.append(static_cast<const char*>(data), bytes);
            g_traces += '\n';
        };
        SetDebugMonitorHook(hook);
        DbgFindMonitor();
    }
    void TearDown() override {
        SetDebugMonitorHook(DebugMonitorHook());
        IniStore::Instance().Flush("");
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
        CloudServerTest::TearDown();
    }
    std::string Stored() {
        TRegKey* common = AppProfile().GetCommonKey();
        return common ? common->ReadString(u"GoogleTransKey", u"").ToUtf8() : std::string();
    }
    std::string prog_;
    std::unique_ptr<RegistryStore> store_;
};

TEST_P(ServiceKeyTest, KeyIsSealedAndNeverWrittenOrTracedInTheClear) {
    // An older edition's clear value still reads, and is sealed at once.
    AppProfile().GetCommonKey()->WriteString(u"GoogleTransKey", Utf8ToU16(kKey).c_str());
    EXPECT_EQ(AppProfile().GetGoogleTransKey().ToUtf8(), kKey);
    EXPECT_TRUE(SecretProtector::IsProtected(Stored())) << Stored();
    EXPECT_EQ(AppProfile().GetGoogleTransKey().ToUtf8(), kKey);

    // The page's record keeps it sealed through a load and a save.
    TRNetworkConfig record;
    record.Load();
    EXPECT_EQ(U16ToUtf8(record.GoogleTransKey), kKey);
    record.UseGoogleTTS = true;
    record.Save();
    EXPECT_TRUE(SecretProtector::IsProtected(Stored()));

    // A round of the services with it.
    server_.Serve("voices.json", R"({"voices":[{"languageCodes":["en-US"],"name":"v","ssmlGender":"MALE"}]})");
    server_.Serve("translate.json", R"({"data":{"translations":[{"translatedText":"x"}]}})");
    TTSVoices voices;
    std::u16string error, result;
    EXPECT_TRUE(FetchTTSVoices(&voices, Utf8ToU16(kKey), &error));
    EXPECT_TRUE(TranslateText(u"word", Utf8ToU16(kKey), &result, &error));
    EXPECT_FALSE(CloudSpeak(u"word", false, &error));  // no speech fixture: a failure, traced
    IniStore::Instance().Flush("");
    store_.reset();  // written out
    AppProfile().SetRegistryStore(nullptr);

    EXPECT_NE(Headers().find(kKey), std::string::npos);  // it did travel, in a header
    // Every file of the home but the servers' own request logs.
    EXPECT_EQ(FilesHoldingKey(TempHome::Root(), TempHome::Root() + "/cloud_"), std::vector<std::string>{});
    std::lock_guard<std::mutex> hold(g_traceLock);
    EXPECT_NE(g_traces.find("web: POST"), std::string::npos) << "the requests were traced";
    EXPECT_EQ(g_traces.find(kKey), std::string::npos) << g_traces;
}

TEST_P(ServiceKeyTest, AnEmptyKeyStaysEmptyAndAForeignSealIsNoKey) {
    AppProfile().SetGoogleTransKey(u"");
    EXPECT_EQ(Stored(), "");
    EXPECT_TRUE(AppProfile().GetGoogleTransKey().IsEmpty());
    // A sealed text from another user's key file reads as no key.
    SecretProtector other(prog_ + "/other-key");
    const std::string foreign = other.Protect(kKey.data(), kKey.size());
    ASSERT_FALSE(foreign.empty());
    AppProfile().GetCommonKey()->WriteString(u"GoogleTransKey", Utf8ToU16(foreign).c_str());
    EXPECT_TRUE(AppProfile().GetGoogleTransKey().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Storage, ServiceKeyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ini" : "Tree"; });

}  // namespace
