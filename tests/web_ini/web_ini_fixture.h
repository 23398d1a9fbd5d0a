// The settings of a web-diagnostics test: the application profile on a
// fresh settings tree of its own (or, with UseIniProfile, on an INI file),
// a service key in the settings, the local HTTP server as the upload
// address, and readers for what a package holds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/zip_archive.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"
#include "web/web_endpoints.h"

// A key as a user would paste it, stored in the clear as older settings
// hold it (written raw, past the profile's own protection); it must never
// appear in a copy.
inline constexpr char kClearKey[] = "AIzaClearServiceKey0123456789";

class WebIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = FreshFolder("webini_" + name);
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        IniStore::Instance().Forget("");
        store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(store_.get());
        ASSERT_TRUE(AppProfile().Open(nullptr, true));
        AppProfile().WriteString(u"Common", u"GoogleTransKey", u"" "AIzaClearServiceKey0123456789");
        AppProfile().WriteInteger(u"Common", u"Number", 42);
        AppProfile().WriteString(u"Group/English", u"Title", u"英語");
        temp_ = GetTempFolder().ToUtf8();
        for (const char* f : {"qncfgtrans.ini", "qncfgtrans.zip", "qarn2.ini", "qarn_tlog.txt", "qarn_nlog.txt"})
            std::remove((temp_ + f).c_str());
        // Questions are answered Yes.
        SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned flags) {
            boxes_.emplace_back(text ? text : u"");
            return (flags & kMbButtonMask) == kMbYesNo ? kIdYes : kIdOk;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSettingsUpload, "");
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
    }
    // The profile on an INI file of the test's folder, with the same values.
    std::string UseIniProfile(bool clear_key) {
        const std::string path = dir_ + "/QARN2.ini";
        AppProfile().SetIniMode(1, Utf8ToU16(path).c_str());
        EXPECT_TRUE(AppProfile().Open(nullptr, true));
        AppProfile().WriteString(u"Common", u"Title", u"own file");
        if (clear_key) AppProfile().WriteString(u"Common", u"GoogleTransKey", u"" "AIzaClearServiceKey0123456789");
        IniStore::Instance().Flush("");
        return path;
    }
    void StartServer() {
        ASSERT_TRUE(server_.Start(dir_));
        qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSettingsUpload, server_.Url("/upload"));
    }
    std::string Temp(const char* name) const { return temp_ + name; }
    static std::string Text(const std::string& path) {
        const std::vector<uint8_t> b = ReadFileBytes(path);
        return std::string(b.begin(), b.end());
    }
    // Every entry of a zip, its bare name and its bytes (as UTF-8 text when
    // the entry is UTF-16 with its mark), in archive order.
    std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& zip) {
        std::vector<std::pair<std::string, std::string>> out;
        TUnzip archive;
        if (!archive.Open(Utf8ToU16(zip).c_str())) return out;
        const std::string into = FreshFolder("webini_unzip");
        ZipEntry e;
        while (archive.NextItem(e)) {
            EXPECT_TRUE(archive.ExtractItem(e.index, Utf8ToU16(into).c_str()));
            std::string bytes = Text(into + "/" + e.name.ToUtf8());
            if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
                std::u16string wide;
                for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                    wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
                bytes = U16ToUtf8(wide);
            }
            out.emplace_back(e.name.ToUtf8(), bytes);
        }
        return out;
    }

    std::string dir_, temp_;
    std::unique_ptr<RegistryStore> store_;
    LocalHttpServer server_;
    std::vector<std::u16string> boxes_;
};
