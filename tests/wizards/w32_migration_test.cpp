// The older edition's settings read through a made-up "QARNW32" key of a
// private settings tree: nothing is ever created there, and its label tree
// becomes this edition's label file.
#include "wizards/w32_reg_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "settings/reg_key_r.h"

namespace {

namespace fs = std::filesystem;

class W32ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("w32_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        store_ = std::make_unique<RegistryStore>((folder_ / "registry").string());
    }
    void TearDown() override {
        store_.reset();
        fs::remove_all(folder_);
    }
    // The older key's section (made for the test).
    std::unique_ptr<TRegKeyR> Old(const char16_t* path) {
        std::u16string full = std::u16string(kOlderEditionRegistryPath) + u"\\" + path;
        return std::unique_ptr<TRegKeyR>(TRegKeyR::OpenRoot(*store_, full.c_str(), true));
    }
    static void Labels(TRegKeyR& key, std::initializer_list<std::u16string> items) {
        std::vector<uint8_t> bytes;
        for (const std::u16string& s : items) {
            std::vector<uint8_t> one = RegStringBytes(s.c_str());
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.push_back(0);
        bytes.push_back(0);
        ASSERT_TRUE(key.SetValue(u"Label", kRegMultiSz, bytes.data(), bytes.size()));
    }
    std::u16string LabelFile() {
        std::ifstream in(folder_ / "labels.txt", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        return text;
    }
    bool Migrate() {
        TW32RegProfile profile(store_.get());
        TW32Labeling labeling(&profile);
        return labeling.Read() && labeling.Write(fs::path(folder_ / "labels.txt").u16string().c_str());
    }

    fs::path folder_;
    std::unique_ptr<RegistryStore> store_;
};

TEST_F(W32ProfileTest, AMissingKeyReadsDefaultsAndIsNeverCreated) {
    TW32RegProfile profile(store_.get());
    EXPECT_FALSE(profile.OpenRoot());
    EXPECT_EQ(profile.ReadString(u"Common", u"Path", u"none").ToWideString(), u"none");
    EXPECT_EQ(profile.ReadInteger(u"Common", u"grpsel", 7), 7);
    EXPECT_EQ(profile.OpenKey(u"Common"), nullptr);
    EXPECT_NE(store_->KeyExists(u"Software\\Velmora\\QARNW32"), kRegOk);
    Old(u"Common")->WriteString(u"Path", u"/old/qarn");
    TW32RegProfile found(store_.get());
    EXPECT_EQ(found.ReadString(u"Common", u"Path", u"").ToWideString(), u"/old/qarn");
    EXPECT_EQ(found.ReadInteger(u"Search", u"FormatFlag", -1), -1);
    EXPECT_NE(store_->KeyExists(u"Software\\Velmora\\QARNW32\\Search"), kRegOk) << "a missing section stays missing";
}

TEST_F(W32ProfileTest, LabelTreesBecomeLabelFiles) {
    auto top = Old(u"Labeling");
    top->WriteString(u"LSTR", u"<");
    top->WriteInteger(u"Comment", 1);
    Labels(*top, {u"A", u"\\7S", u"B", u"\\\\x", u"\\3", u"\\7T"});
    auto first = Old(u"Labeling\\0");
    Labels(*first, {u"C", u"\\7Inner"});
    Labels(*Old(u"Labeling\\1"), {u"D"});
    Labels(*Old(u"Labeling\\0\\2"), {u"E"});  // the counter runs across the tree
    ASSERT_TRUE(Migrate());
    EXPECT_EQ(LabelFile(), u";Options\t<\t\t1\r\nA\r\n;BeginChild\tS\r\nC\r\n;BeginChild\tInner\r\nE\r\n;EndChild\r\n"
                           u";EndChild\r\nB\r\n\\x\r\n;BeginChild\tT\r\nD\r\n;EndChild\r\n");

    // A submenu whose numbered key is missing fails the whole step.
    Labels(*Old(u"Labeling\\1"), {u"\\7Lost"});
    EXPECT_FALSE(Migrate());
}

TEST_F(W32ProfileTest, WithoutALabelSectionNothingIsWritten) {
    Old(u"Common")->WriteString(u"Path", u"/old");
    EXPECT_FALSE(Migrate());
    EXPECT_FALSE(fs::exists(folder_ / "labels.txt"));
}

}  // namespace
