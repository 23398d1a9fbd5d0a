// Fixtures of the group dialogs' tests: the engine, a clean group store and
// dictionaries made in the test's folder (frame_fixture.h), a dictionary
// folder of the test's own, and a distribution dictionary.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dictionary/dic_header.h"
#include "dictionary/compressed_distribution.h"
#include "dictionary/qarn.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "wordlist_ui/frame_fixture.h"

class SettingsTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        dicFolder_ = folder_ + "/dics";
        std::filesystem::create_directories(dicFolder_);
        AppProfile().SetDictionaryPath(Utf8ToU16(dicFolder_ + "/").c_str());
    }
    static std::string Read(const std::u16string& path) {
        std::ifstream in(U16ToUtf8(path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Every file of a folder (scratch files included).
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A compressed distribution dictionary (type flag 0x40).
    std::u16string MakeDistribution(const std::string& file) {
        auto plain = MakeDic(folder_, file + ".src", {u"alpha", u"beta"});
        const std::u16string path = Utf8ToU16(folder_ + "/" + file);
        EXPECT_EQ(MakeCompressedDistribution(plain.c_str(), path.c_str()), 0);
        std::filesystem::remove(U16ToUtf8(plain));
        return path;
    }
    // A text dictionary and, as the program would have made it, its native
    // converted copy holding one word ("apple"); the copy's path in `copy`.
    std::u16string MakeTextWithCopy(__tnstrW& copy) {
        const std::string text = folder_ + "/words.txt";
        std::ofstream(text) << "apple /// a fruit\nbanana /// another\n";
        const std::u16string text16 = Utf8ToU16(text);
        copy = MakeConvertedDicName(text16.c_str());
        Qarn q;
        EXPECT_EQ(q.Create(copy.c_str(), u"", 0, DicHeader::kTypeKeyCoding, -1), 0);
        Japa e;
        e.translation = u"t";
        EXPECT_EQ(q.Record(u"apple", &e, true), 0);
        q.Close();
        return text16;
    }
    std::string dicFolder_;
};
