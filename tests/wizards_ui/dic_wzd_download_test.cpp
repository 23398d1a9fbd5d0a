// The download road of the dictionary wizard against a local HTTP server:
// the list with the upgradable item selected, a download given up by Back
// (no file left), a 404, a whole download that goes on to the install
// pages, an empty list, and server file names that name no file (refused before any request).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "inet/local_http_server.h"
#include "wizards/dic_list.h"
#include "wizards/ui/dic_wzd_dialog.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// Runs the dictionary wizard in download mode against a local HTTP server and checks what it
// shows, what it requests and what it leaves on disk. A test serves a list.xml put together from
// Item entries, starts the wizard with RunWizard and mode 1, and works its buttons from the
// callback while the wizard is open. SetUp writes the server's list address into the profile, so
// it has to come before any wizard. The outcome is read from the wizard's controls and model, the
// temp folder and the server's record of requests.
class DicWzdDownload : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltHttpLibrary();
        profile_ = std::make_unique<Profile>("wzd_ui_download");
        profile_->Use();
        served_ = FreshFolder("wzd_ui_served");
        // The server must be running before its Url goes into the profile below. If the start
        // fails, ASSERT leaves SetUp and gtest skips the test body.
        ASSERT_TRUE(server_.Start(served_));
        AppProfile().WriteString(u"Common", u"DicListSrvUrl", U16(server_.Url("/files/list.xml")).c_str());
    }
    // Serves the items under the name that DicListSrvUrl points to, so call it before starting the
    // wizard. An empty string gives a well-formed list without entries.
    void ServeList(const std::string& items) { server_.Serve("list.xml", "<list>" + items + "</list>"); }
    // The values are pasted into the XML unescaped, so callers must keep characters such as & and
    // < out of them. The file name and the download address are separate arguments, which lets a
    // test pair an odd name with an address that works.
    std::string Item(const char* key, const char* name, int rating, const char* status, const std::string& file,
                     const std::string& url) {
        return std::string("<dictionary><upgradekey>") + key + "</upgradekey><name>" + name + "</name><rating>" +
               std::to_string(rating) + "</rating><status>" + status + "</status><filename>" + file +
               "</filename><filesize>1234567</filesize><dl_url>" + url + "</dl_url><description>first\nsecond" +
               "</description></dictionary>";
    }
    std::string Temp(const char* name) { return CombinePath(GetTempFolder().c_str(), U16(name).c_str()).ToUtf8(); }

    std::unique_ptr<Profile> profile_;
    std::string served_;
    LocalHttpServer server_;
};

// The click goes to the viewport because visualItemRect answers in viewport coordinates. A failed
// ASSERT leaves only this helper, and the caller carries on.
void SelectRow(QWidget* d, int row) {
    auto* list = Child<QTreeWidget>(d, "lvDicList");
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected());
}

}  // namespace

TEST_F(DicWzdDownload, ListsDownloadsAndGivesUp) {
    // The package to fetch: built from a group of this profile.
    ASSERT_TRUE(MakeDictionary(profile_->folder() + "/one/main.dic"));
    const int group = StoreGroup(u"English", {profile_->folder() + "/one/main.dic"});
    {
        // This dialog is never shown; only its model is used, to build the package straight into
        // the served folder, where the server offers it as /files/pack.qni.
        TDicWzdDialog builder(nullptr);
        TDicWzdModel* m = builder.Wzd();
        m->GroupIndex = group;
        m->SetQniFile(U16(served_ + "/pack.qni").c_str());
        m->NewBuilder();
        ASSERT_TRUE(m->PrepareBuild());
        ASSERT_TRUE(m->RunBuild());
    }
    // Clears a package left by an earlier run, so that a file found there later comes from this
    // download. A missing file is no error for remove.
    std::filesystem::remove(Temp("pack.qni"));
    // One row for each outcome: row 0 has a real package, row 1 an address that answers 404, row 2
    // one that hangs. The driver below picks them by these row numbers.
    ServeList(Item("AAAAAAAAAAAAAAAAA1", "Top", 9, "", "sub/dir/pack.qni", server_.Url("/files/pack.qni")) +
              Item("AAAAAAAAAAAAAAAAA2", "Newer", 5, "Upgradable", "missing.qni", server_.Url("/status/404")) +
              Item("AAAAAAAAAAAAAAAAA3", "Stalled", 1, "", "stalled.qni", server_.Url("/stall/pack.qni")));

    const bool shown = RunWizard(1, nullptr, nullptr, [&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ASSERT_EQ(m->CurPage, 2);
        EXPECT_FALSE(Child<QPushButton>(d, "btnBack")->isEnabled()) << "started on the list";
        auto* list = Child<QTreeWidget>(d, "lvDicList");
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_TRUE(list->topLevelItem(1)->isSelected()) << "the upgradable item is selected";
        EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("1,234,567"));
        // Passing the page itself keeps Child from falling back to a label of the same name on
        // another page.
        EXPECT_EQ(Child<QLabel>(d->CurrentFrame(), "lbStatus")->text(), QString::fromStdU16String(GetDicStatusText(u"Upgradable").c_str()));
        Shot(d, "dic_wzd_download_list");

        // A download that hangs, left with Back: stopped, no file left.
        SelectRow(d, 2);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 3);
        EXPECT_FALSE(Child<QPushButton>(d, "btnNext")->isEnabled());
        // Back must come while the transfer is under way. Without this wait it could be clicked
        // before the request had reached the server.
        EXPECT_TRUE(WaitUntil([&] { return server_.LastRequest() == "GET /stall/pack.qni"; }));
        Click(d, "btnBack");
        EXPECT_EQ(m->CurPage, 2);
        // The partial file is polled for, since its removal may finish after the click on Back has
        // returned.
        EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(Temp("stalled.qni.part")); }));
        EXPECT_FALSE(std::filesystem::exists(Temp("stalled.qni")));

        // Not found.
        SelectRow(d, 1);
        Click(d, "btnNext");
        // The streamed text is evaluated only on failure, after the wait, so it shows what the
        // label ended with.
        EXPECT_TRUE(WaitUntil([&] { return Child<QLabel>(d->CurrentFrame(), "lbStatus")->text() == Res(0x1000017B); })) << Child<QLabel>(d->CurrentFrame(), "lbStatus")->text().toStdString();
        EXPECT_FALSE(Child<QPushButton>(d, "btnNext")->isEnabled());
        Click(d, "btnBack");

        // The whole package, saved under its bare name, then loaded.
        SelectRow(d, 0);
        Click(d, "btnNext");
        EXPECT_EQ(Child<QLabel>(d, "lbFileName")->text(), QStringLiteral("sub/dir/pack.qni"));
        EXPECT_TRUE(WaitUntil([&] { return Child<QLabel>(d->CurrentFrame(), "lbStatus")->text() == Res(0x10000175); })) << Child<QLabel>(d->CurrentFrame(), "lbStatus")->text().toStdString();
        EXPECT_EQ(Child<QProgressBar>(d, "pbPercent")->value(), 100);
        EXPECT_TRUE(Child<QPushButton>(d, "btnNext")->isEnabled());
        // The folders in the served name are dropped: sub/dir/pack.qni is stored as pack.qni
        // directly in the temp folder.
        EXPECT_EQ(U8(m->QniFile), Temp("pack.qni"));
        EXPECT_EQ(U8(m->DownloadedFile), Temp("pack.qni"));
        Shot(d, "dic_wzd_download_done");
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 6) << "the package without a readme goes on to its group";
        // The hook has to be in place before the click, because the cancel question is asked and
        // answered before Click returns.
        Boxes yes(kIdYes);
        Click(d, "btnCancel");
        EXPECT_TRUE(yes.Saw(0x1000014C));
    });
    // Without this check the test would pass with no wizard at all, since the expectations above
    // live in the callback.
    ASSERT_TRUE(shown);
    EXPECT_FALSE(std::filesystem::exists(Temp("pack.qni"))) << "a cancelled wizard deletes its download";
}

TEST_F(DicWzdDownload, EmptyListAndNamesWithoutAFile) {
    {
        ServeList("");
        // Installed before the wizard starts, so the notice is caught whether it comes before or
        // after the driver is called.
        Boxes ok(kIdOk);
        const bool shown = RunWizard(1, nullptr, nullptr, [&](TDicWzdDialog* d) {
            EXPECT_EQ(Child<QTreeWidget>(d, "lvDicList")->topLevelItemCount(), 0);
            EXPECT_FALSE(Child<QPushButton>(d, "btnNext")->isEnabled());
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ok.Saw(0x10000173));
    }
    // After the last slash these names leave "..", "." and nothing, none of which can name a file.
    for (const char* name : {"..", "dir/.", "sub/"}) {
        // The address is one the server does answer, so a refusal can only be due to the name.
        ServeList(Item("AAAAAAAAAAAAAAAAA1", "Odd", 1, "", name, server_.Url("/files/list.xml")));
        // Each pass counts its own requests: one for the list, and a second if the package were
        // fetched after all.
        server_.ClearRequests();
        RunWizard(1, nullptr, nullptr, [&](TDicWzdDialog* d) {
            ASSERT_EQ(Child<QTreeWidget>(d, "lvDicList")->topLevelItemCount(), 1) << name;
            Click(d, "btnNext");
            // Read without waiting: the refusal is already on the page when the click returns.
            EXPECT_EQ(Child<QLabel>(d->CurrentFrame(), "lbStatus")->text(), Res(0x10000176)) << name;
            EXPECT_FALSE(Child<QPushButton>(d, "btnNext")->isEnabled());
        });
        EXPECT_EQ(server_.Requests().size(), 1u) << name << ": only the list was asked for";
    }
}
