// The version-up notice, driven as a user would through the notifier.
#include "wizards/ui/vup_notify_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "desktop/ui/about_dialog.h"
#include "foundation/ui/dialog_exec.h"
#include "ui_support/ui_env.h"
#include "wizards/vup_notify.h"
#include "wizards/wizard_env.h"

namespace {

// Drives the version-up notice through its notifier, with a dialog runner in place of the modal
// loop and a recorder in place of the browser. SetUp fills a private profile with an installed and
// a newer version and hands the recorder to the notifier. Notice then runs one round, with a
// callback acting as the user, and the tests check the answer, the addresses opened and the values
// stored in the profile.
class VupNotice : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<Profile>("vup_notice");
        profile_->Use();
        AppProfile().WriteString(u"Common", u"Version", u"1.9.0");
        auto v = profile_->Key(u"Version");
        v->WriteString(u"Version", u"1.9.0");
        // 1.10.0 is newer than 1.9.0 by number but sorts before it as plain text, so the notice
        // appears only if the parts are compared as numbers.
        v->WriteString(u"VersionLatest", u"1.10.0");
        v->WriteString(u"VersionDisp", u"1.10");
        v->WriteString(u"UpgradeServerUrl", u"https://up.example/dl.cgi");
        InstallVupNotifyDialog();
        TVupSeams seams;
        // Records the address and reports success, so no browser is started. The lambda holds the
        // fixture, whose opened_ keeps its entries across several notices.
        seams.open_page = [this](const char16_t* url) {
            opened_.push_back(U16ToUtf8(url));
            return true;
        };
        notify_.SetSeams(seams);
    }
    // Runs the notice with `act` as the user; answers what ShowNotice did.
    bool Notice(const std::function<void(TVupNotifyDialog*)>& act) {
        // Reset for each round, so a 0 afterwards means that the notifier did not open the dialog
        // this time.
        shown_ = 0;
        // Runs in place of the dialog's own loop and returns its result as soon as act is done, so
        // act has to close the dialog itself by a click or a key.
        ScopedDialogRunner runner([&](QDialog* d) {
            auto* dialog = qobject_cast<TVupNotifyDialog*>(d);
            EXPECT_NE(dialog, nullptr);
            // EXPECT does not leave the lambda, so a null dialog has to be caught here before it
            // is used.
            if (!dialog) return 0;
            ++shown_;
            dialog->show();
            act(dialog);
            return dialog->result();
        });
        return notify_.ShowNotice(nullptr);
    }
    std::unique_ptr<Profile> profile_;
    TVupNotify notify_;
    std::vector<std::string> opened_;
    int shown_ = 0;
};

TEST_F(VupNotice, NeverAskWithNoStoresTheVersionAndOpensNothing) {
    EXPECT_FALSE(Notice([](TVupNotifyDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lbCurVersion")->text(), "1.9.0");
        EXPECT_EQ(d->findChild<QLabel*>("lbLatestVersion")->text(), "1.10");
        EXPECT_FALSE(d->findChild<QCheckBox*>("cbNeverCheck")->isVisible());
        auto* yes = d->findChild<QPushButton*>("btnYes");
        EXPECT_TRUE(yes->isDefault());
        EXPECT_EQ(d->windowTitle(), QU(u"Qarn バージョンアップのお知らせ"));
        d->grab().save(QString::fromStdString(ScreenshotPath("vup_notify_dialog.png")));
        // The box is ticked first because No ends the dialog.
        QTest::mouseClick(d->findChild<QCheckBox*>("cbNeverAsk"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("btnNo"), Qt::LeftButton);
    }));
    EXPECT_EQ(shown_, 1);
    // What is stored is the display text 1.10, not the full 1.10.0.
    EXPECT_EQ(U8(profile_->Key(u"Version")->ReadString(u"VersionAckLatest", u"")), "1.10");
    EXPECT_TRUE(opened_.empty());
    // Only this version is silenced; the general switch for notices keeps its value.
    EXPECT_EQ(profile_->Key(u"Version")->ReadInteger(u"VUPNotify", 1), 1);
    // Acknowledged: the next notice is not shown at all.
    EXPECT_FALSE(Notice([](TVupNotifyDialog*) {}));
    EXPECT_EQ(shown_, 0);
}

TEST_F(VupNotice, YesOpensTheDownloadPage) {
    EXPECT_TRUE(Notice([](TVupNotifyDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("btnYes"), Qt::LeftButton); }));
    // The address carries the installed version 1.9.0, not the newer one.
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://up.example/dl.cgi?server=upgrade&app=QARN2&lang=JP&version=1.9.0"}));
    // Yes stores no acknowledgement, so the notice can be shown again below for the same version.
    EXPECT_FALSE(profile_->Key(u"Version")->ValueExists(u"VersionAckLatest"));
    // Escape answers No.
    EXPECT_FALSE(Notice([](TVupNotifyDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }));
    // Still the one entry from the first round: Escape added none.
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(VupNotice, TheAboutBoxSeesTheNewerVersion) {
    std::unique_ptr<IProgramVersionCheck> check = MakeProgramVersionCheck();
    EXPECT_TRUE(check->KnowsNewerVersion());
    EXPECT_EQ(check->NewerVersionText(), "1.10.0");
    // The same check object answers differently after this write, so it does not hold on to its
    // first answer.
    AppProfile().WriteInteger(u"Version", u"VUPNotify", 0);
    EXPECT_FALSE(check->KnowsNewerVersion());
    // No runner is installed here; with notices switched off the call has to return without
    // opening the dialog.
    EXPECT_FALSE(notify_.ShowNotice(nullptr));
}

}  // namespace
