// The settings-file page, the upload with its confirmation, and the
// dump-log viewer, driven as a user would (offscreen).
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "foundation/clipboard.h"
#include "foundation/ui/dialog_exec.h"
#include "ui_support/ui_env.h"
#include "web/ui/config_ini_file_frame.h"
#include "web/ui/dump_log_viewer.h"
#include "web/ui/transfer_ini_dialog.h"
#include "web_ini/web_ini_fixture.h"

namespace {

// Adds a scripted answer to the upload confirmation on top of the WebIniTest setup, so the tests
// can run the whole upload without anyone at the dialog.
class IniFilePageTest : public WebIniTest {
protected:
    // Runs UploadSettings; the confirmation answers `send` after its text
    // has been read into shown_.
    bool Upload(bool send, const char* screenshot = nullptr) {
        // The runner must outlive the UploadSettings call below, because its lambda plays the user
        // while the confirmation is up.
        ScopedDialogRunner runner([this, send, screenshot](QDialog* dialog) {
            if (screenshot) {
                dialog->show();
                EXPECT_TRUE(dialog->grab().save(QString::fromStdString(ScreenshotPath(screenshot))));
            }
            // An ASSERT cannot be used in a lambda that returns a value, so a missing text field
            // is recorded as a failure and each later use checks the pointer again.
            auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("edText"));
            EXPECT_NE(text, nullptr);
            if (text) shown_ = text->toPlainText().toStdString();
            EXPECT_TRUE(text && text->isReadOnly());
            return send ? QDialog::Accepted : QDialog::Rejected;
        });
        QWidget owner;
        return UploadSettings(&owner);
    }
    // UTF-8 text of the latest confirmation; the next Upload overwrites it.
    std::string shown_;
};

TEST_F(IniFilePageTest, DebugModeAddsLoadAndUploadAtActivation) {
    TConfigIniFileFrame page(nullptr);
    // isVisible is true only while the parent is shown too, so without this call the EXPECT_TRUE
    // checks would fail whatever Activate does.
    page.show();
    auto visible = [&](const char* name) { return page.findChild<QPushButton*>(QString::fromLatin1(name))->isVisible(); };
    page.Activate();
    EXPECT_TRUE(visible("btnSave"));
    EXPECT_FALSE(visible("btnLoad"));
    EXPECT_FALSE(visible("btnTransIni"));
    EXPECT_FALSE(visible("btnShowLog"));
    // The setting is read when the page is activated, so a second Activate is needed before the
    // buttons follow it. The log button stays hidden in both states.
    AppProfile().WriteInteger(u"Common", u"Debug", 1);
    page.Activate();
    EXPECT_TRUE(visible("btnSave"));
    EXPECT_TRUE(visible("btnLoad"));
    EXPECT_TRUE(visible("btnTransIni"));
    EXPECT_FALSE(visible("btnShowLog"));
}

// The export and the import ask for the file in the one-line input dialog,
// then tell how it went.
TEST_F(IniFilePageTest, SaveAndLoadAskForTheFileAndTellTheOutcome) {
    AppProfile().WriteInteger(u"Common", u"Debug", 1);
    TConfigIniFileFrame page(nullptr);
    page.Activate();
    const std::string file = dir_ + "/exported.ini";
    std::vector<QString> prompts;
    // One runner answers both prompts with the same path, so the import reads the file the export
    // has just written.
    ScopedDialogRunner runner([&](QDialog* d) {
        prompts.push_back(d->windowTitle());
        d->findChild<QLineEdit*>(QStringLiteral("edText"))->setText(QString::fromStdString(file));
        return static_cast<int>(QDialog::Accepted);
    });
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], GetResText(0x100000BC));
    EXPECT_NE(Text(file).size(), 0u);

    // Changing the value after the export gives the import something to undo. Reading 42
    // afterwards shows that it came back from the file; a load that did nothing would leave 7.
    AppProfile().WriteInteger(u"Common", u"Number", 7);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnLoad")), Qt::LeftButton);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"Number", 0), 42);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QString::fromUtf16(GetResText(0x1000030F)));
    EXPECT_EQ(prompts[1], QString::fromUtf16(GetResText(0x10000310)));
}

TEST_F(IniFilePageTest, CancelSendsNothingAndLeavesNoSettingsCopy) {
    // The server runs even though nothing should be sent: a stray request would then leave
    // requests.log behind.
    StartServer();
    EXPECT_FALSE(Upload(false, "transfer_ini_dialog.png"));
    EXPECT_NE(shown_.find("[Group/English]"), std::string::npos) << shown_;
    EXPECT_EQ(shown_.find(kClearKey), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Temp("qncfgtrans.ini")));
    EXPECT_FALSE(std::filesystem::exists(Temp("qncfgtrans.zip")));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/requests.log"));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(IniFilePageTest, SendTellsSuccessOnlyForAGoodAnswer) {
    StartServer();
    EXPECT_TRUE(Upload(true));
    // The order of the entries is checked as well: the settings first, then the two logs.
    EXPECT_EQ(Text(dir_ + "/form.upfile.entries"), "qncfgtrans.ini\nqarn_tlog.txt\nqarn_nlog.txt\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], GetResText(0x100000BC));

    // Emptied so that index 0 below is the box of the second upload.
    boxes_.clear();
    qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSettingsUpload, server_.Url("/upload?status=500"));
    // Still true although the server answers 500: the result does not tell whether the server took
    // the upload, only the box does.
    EXPECT_TRUE(Upload(true));
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind with position 0 matches at the start only, so this is a prefix test: the failure text
    // comes first and the HTTP status follows somewhere after it.
    EXPECT_EQ(boxes_[0].rfind(GetResText(0x100000BD), 0), 0u);
    EXPECT_NE(boxes_[0].find(u"HTTP 500"), std::u16string::npos);
}

TEST_F(IniFilePageTest, IniProfileIsShownAndKept) {
    const std::string own = UseIniProfile(false);
    StartServer();
    // With an ini profile the user's own file goes into the archive under its own name, not as
    // qncfgtrans.ini. Its bytes are therefore compared after the cancelled and after the completed
    // upload.
    const std::vector<uint8_t> before = ReadFileBytes(own);
    EXPECT_FALSE(Upload(false));
    EXPECT_NE(shown_.find("Title=own file"), std::string::npos) << shown_;
    EXPECT_EQ(ReadFileBytes(own), before);
    EXPECT_TRUE(Upload(true));
    EXPECT_EQ(Text(dir_ + "/form.upfile.entries"), "QARN2.ini\nqarn_tlog.txt\nqarn_nlog.txt\n");
    EXPECT_EQ(ReadFileBytes(own), before);
}

TEST_F(IniFilePageTest, MissingHttpLibraryStopsWithoutABox) {
    StartServer();
    // The library name is static and outlives the test, so it is set back right after the upload.
    // EXPECT_FALSE does not leave the test on failure, so the restoring line is still reached.
    TSkylexDll::SetLibraryName(u"/nonexistent/skylex.dll");
    EXPECT_FALSE(Upload(true));
    TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
    EXPECT_TRUE(boxes_.empty());
    // Unlike after a cancel, the archive stays behind: the confirmation was accepted and the
    // packing done before the library was needed.
    EXPECT_TRUE(std::filesystem::exists(Temp("qncfgtrans.zip")));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/requests.log"));
}

TEST_F(IniFilePageTest, DumpLogViewerReadsEitherEncodingAndCopiesOnlyText) {
    struct Case { const char* label; std::vector<uint8_t> bytes; };
    // Both entries hold the same text, so one expectation serves them. Each mixes a CR LF with a
    // bare LF, and the break at the very end must not show up as an extra empty line.
    const Case cases[] = {
        {"UTF-16", {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0x9E, 0x8F, '\n', 0}},
        {"UTF-8", {0xEF, 0xBB, 0xBF, 'a', '\r', '\n', 0xE8, 0xBE, 0x9E, '\n'}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(Temp("qarn-dump.txt"), c.bytes);
        QString text;
        ScopedDialogRunner runner([&](QDialog* dialog) {
            text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("edMemo"))->toPlainText();
            return QDialog::Rejected;
        });
        ShowDumpLog(nullptr);
        EXPECT_EQ(text, QStringLiteral("a\n辞")) << c.label;
    }
    // An empty memo leaves the clipboard as it was; text replaces it.
    ASSERT_TRUE(Clipboard().SetText(nullptr, u"kept"));
    // Without the file LoadDumpLog has nothing to put into the memo, which gives the empty state
    // the first copy needs.
    std::filesystem::remove(Temp("qarn-dump.txt"));
    TMemoDialog dialog(nullptr);
    LoadDumpLog(&dialog, Utf8ToU16(Temp("qarn-dump.txt")).c_str());
    auto* copy = dialog.findChild<QPushButton*>(QStringLiteral("btnCopy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    std::u16string clip;
    ASSERT_TRUE(Clipboard().GetText(nullptr, &clip));
    EXPECT_EQ(clip, u"kept");
    dialog.AppendLine(QStringLiteral("line"));
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(Clipboard().GetText(nullptr, &clip));
    EXPECT_EQ(clip, u"line");
}

}  // namespace
