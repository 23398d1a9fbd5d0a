// The bug-report settings copy and the settings upload's files, package
// and form post, against a local HTTP server.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "web/bug_report_ini.h"
#include "web/settings_upload.h"
#include "web_ini/web_ini_fixture.h"

using namespace qarn::web;

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string Utf16Text(const std::string& path) {
    const std::vector<uint8_t> b = ReadFileBytes(path);
    std::u16string wide;
    for (size_t i = 2; i + 1 < b.size(); i += 2) wide.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    return U16ToUtf8(wide);
}

TEST_F(WebIniTest, BugReportCopyOfTheSettingsTreeIsTypedMarkedAndKeyless) {
    const std::string copy = Temp("qarn2.ini");
    WriteFileBytes(copy, std::string(5000, 'x'));  // an earlier report's copy is replaced
    EXPECT_EQ(U16ToUtf8(WriteBugReportIni()), copy);
    const std::vector<uint8_t> bytes = ReadFileBytes(copy);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    const std::string text = Utf16Text(copy);
    EXPECT_NE(text.find("[Group/English]"), std::string::npos) << text;
    EXPECT_NE(text.find("Title=英語"), std::string::npos) << text;
    EXPECT_NE(text.find("#Number=42"), std::string::npos) << text;
    EXPECT_EQ(text.find("xxxxxxxx"), std::string::npos);
    EXPECT_EQ(text.find(kClearKey), std::string::npos) << text;
    EXPECT_NE(text.find("GoogleTransKey={qp1}"), std::string::npos) << text;
    // The settings themselves are as they were.
    EXPECT_EQ(AppProfile().GetGoogleTransKey().ToUtf8(), kClearKey);

    // A second report writes the same file again; the end removes it once.
    EXPECT_EQ(U16ToUtf8(WriteBugReportIni()), copy);
    DeleteBugReportIni();
    EXPECT_FALSE(Exists(copy));
    DeleteBugReportIni();  // nothing left to remove
}

TEST_F(WebIniTest, BugReportWithAnIniProfileIsThatFileOrItsProtectedCopy) {
    const std::string own = UseIniProfile(false);
    const std::vector<uint8_t> before = ReadFileBytes(own);
    EXPECT_EQ(U16ToUtf8(WriteBugReportIni()), own);
    WriteFileBytes(Temp("qarn2.ini"), std::string("left by an earlier run"));
    DeleteBugReportIni();
    EXPECT_EQ(ReadFileBytes(own), before);
    EXPECT_FALSE(Exists(Temp("qarn2.ini")));

    // A key kept in the clear in the profile's file: a protected copy stands
    // in for it, and the profile's file stays exactly as it is.
    UseIniProfile(true);
    const std::vector<uint8_t> clear = ReadFileBytes(own);
    ASSERT_NE(Utf16Text(own).find(kClearKey), std::string::npos);
    EXPECT_EQ(U16ToUtf8(WriteBugReportIni()), Temp("qarn2.ini"));
    const std::string copy = Utf16Text(Temp("qarn2.ini"));
    EXPECT_EQ(copy.find(kClearKey), std::string::npos) << copy;
    EXPECT_NE(copy.find("Title=own file"), std::string::npos) << copy;
    DeleteBugReportIni();
    EXPECT_FALSE(Exists(Temp("qarn2.ini")));
    EXPECT_EQ(ReadFileBytes(own), clear);
}

TEST_F(WebIniTest, BugReportCopyThatCannotBeWrittenAnswersNoPath) {
    std::filesystem::create_directory(Temp("qarn2.ini"));  // a folder where the file would go
    EXPECT_TRUE(WriteBugReportIni().empty());
    std::filesystem::remove(Temp("qarn2.ini"));
}

TEST_F(WebIniTest, PackageHoldsExactlyThreeEntriesAndNoClearKey) {
    ASSERT_TRUE(OpenTraceLog("qarn_tlog.txt", kLogRingSize, false));
    TraceLogWrite("before the upload");
    SettingsUploadFiles files;
    ASSERT_TRUE(PrepareSettingsUpload(&files));
    EXPECT_TRUE(files.temporary);
    EXPECT_EQ(U16ToUtf8(files.settings), Temp("qncfgtrans.ini"));
    EXPECT_EQ(U16ToUtf8(files.zip), Temp("qncfgtrans.zip"));
    int error = -1;
    ASSERT_TRUE(PackSettingsUpload(files, &error)) << error;
    // The trace log was complete in the package and is open again, appending.
    EXPECT_TRUE(IsTraceLogOpen());
    EXPECT_FALSE(IsDebugLogOpen());  // it was not open before
    TraceLogWrite("after the upload");
    CloseTraceLog();
    const std::string log = Text(Temp("qarn_tlog.txt"));
    EXPECT_NE(log.find("before the upload"), std::string::npos);
    EXPECT_NE(log.find("after the upload"), std::string::npos);

    const auto entries = ZipEntries(U16ToUtf8(files.zip));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "qncfgtrans.ini");
    EXPECT_EQ(entries[1].first, "qarn_tlog.txt");
    EXPECT_EQ(entries[2].first, "qarn_nlog.txt");  // never written: empty
    EXPECT_NE(entries[0].second.find("Number=42"), std::string::npos);
    EXPECT_EQ(entries[0].second.find("#Number"), std::string::npos);  // untyped names
    EXPECT_NE(entries[1].second.find("before the upload"), std::string::npos);
    EXPECT_TRUE(entries[2].second.empty());
    for (const auto& [name, bytes] : entries) EXPECT_EQ(bytes.find(kClearKey), std::string::npos) << name;

    DiscardSettingsUpload(files);
    EXPECT_FALSE(Exists(Temp("qncfgtrans.ini")));
}

TEST_F(WebIniTest, TheServerGetsThePackageAsTheNamedFormField) {
    StartServer();
    SettingsUploadFiles files;
    ASSERT_TRUE(PrepareSettingsUpload(&files));
    ASSERT_TRUE(PackSettingsUpload(files, nullptr));
    EXPECT_EQ(U16ToUtf8(SettingsUploadFormText(files)), "upfile=" + Temp("qncfgtrans.zip"));
    EXPECT_EQ(PostFileAsFormField(server_.Url("/upload"), SettingsUploadFormText(files)), 0);
    EXPECT_EQ(Text(dir_ + "/form.upfile.entries"), "qncfgtrans.ini\nqarn_tlog.txt\nqarn_nlog.txt\n");
    EXPECT_EQ(ReadFileBytes(dir_ + "/form.upfile"), ReadFileBytes(Temp("qncfgtrans.zip")));
    EXPECT_EQ(Text(dir_ + "/uploaded.type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(Text(dir_ + "/requests.log"), "POST /upload\n");
    // The transfer's body file is gone; the settings file and the zip stay.
    EXPECT_FALSE(Exists(Temp("qncfgtrans.zip.form")));
    EXPECT_TRUE(Exists(Temp("qncfgtrans.zip")));

    // Failed answers are the status or the network error, never success.
    EXPECT_EQ(PostFileAsFormField(server_.Url("/upload?status=500"), SettingsUploadFormText(files)), 500);
    EXPECT_EQ(PostFileAsFormField("http://127.0.0.1:1/upload", SettingsUploadFormText(files)), SKX_E_CONNECT);
    EXPECT_EQ(PostFileAsFormField(server_.Url("/upload"), u"upfile=/nonexistent/x.zip"), kDownloadFileError);
    EXPECT_NE(UploadFailureText(500).find(u"HTTP 500"), std::u16string::npos);
    EXPECT_EQ(UploadFailureText(500).rfind(GetResText(0x100000BD), 0), 0u);
}

TEST_F(WebIniTest, IniProfileIsSentAsItIsAndKept) {
    const std::string own = UseIniProfile(false);
    SettingsUploadFiles files;
    ASSERT_TRUE(PrepareSettingsUpload(&files));
    EXPECT_FALSE(files.temporary);
    EXPECT_EQ(U16ToUtf8(files.settings), own);
    EXPECT_EQ(U16ToUtf8(files.zip), dir_ + "/QARN2.zip");
    ASSERT_TRUE(PackSettingsUpload(files, nullptr));
    DiscardSettingsUpload(files);
    EXPECT_TRUE(Exists(own));
    const auto entries = ZipEntries(dir_ + "/QARN2.zip");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "QARN2.ini");
    EXPECT_NE(entries[0].second.find("Title=own file"), std::string::npos);
}

}  // namespace
