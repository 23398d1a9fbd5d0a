// The migration wizard driven with QTest over a private settings tree that
// holds a made-up older-edition key: start-up mode through ExecW32Wizard,
// the page graph by category, the group and template lists, a failing label
// step, and the finished migration.
#include "wizards/ui/w32_wzd_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "wizards/older_edition.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// Runs the migration wizard over a made-up older edition and checks the pages it visits and what
// it carries across. W32WzdTest writes the older data, two groups, a dictionary and two templates,
// into a private profile. One test goes through ExecW32Wizard and drives the modal dialog from a
// queued callback; the other creates the dialog itself and clicks through it directly. Results are
// read back from the program's own groups and working files, with Text turning file bytes into a
// string to compare.
std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class W32WzdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the profile name, so the tests do not share a
        // profile.
        profile_ = std::make_unique<Profile>(std::string("w32wzd_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        profile_->Use();
        old_ = profile_->folder() + "/old";
        std::filesystem::create_directories(old_);
        // The older key points to this folder, which holds the dictionary and the template file
        // written below.
        Old(u"Common")->WriteString(u"Path", U16(old_).c_str());
        ASSERT_TRUE(MakeDictionary(old_ + "/a.dic"));
        // Both groups hold the same dictionary and differ only in name, so which of them arrives
        // depends on the check boxes alone.
        for (const char16_t* name : {u"Alpha", u"Beta"}) {
            DicNames names;
            names.Add(new DICNAME(U16(old_ + "/a.dic").c_str(), false, false, 1, nullptr, nullptr, nullptr, false));
            DicGroup group(name);
            ASSERT_TRUE(group.Write(names, Old(u"Group").get()));
        }
        // The two templates cover both ways to caption a row: value "0" gives row 0 the title
        // First, while row 1 has a file but no title. File numbers run one ahead of the rows, so
        // tpl02.htm belongs to row 1.
        WriteFileBytes(old_ + "/tpl02.htm", "two");
        Old(u"Template")->WriteString(u"0", u"First");
    }
    // Opens a key of the older edition inside the private store. The caller owns it, so in a
    // one-line write it is released at the end of the statement.
    std::unique_ptr<TRegKey> Old(const char16_t* path) { return OlderKey(*profile_->Store(), path); }
    static QListWidget* List(TW32WzdDialog& d, const char* name) { return Child<QListWidget>(&d, name); }
    std::unique_ptr<Profile> profile_;
    std::string old_;
};

TEST_F(W32WzdTest, StartupModeChoosesEverythingAndMigratesIt) {
    // Gives the labeling step something to carry over. The other test leaves this out and sees
    // that step fail.
    auto labeling = Old(u"Labeling");
    labeling->WriteString(u"LSTR", u"[");
    Boxes boxes(kIdOk);
    bool migrated = false;
    bool shown = false;
    // ExecW32Wizard does not return until the wizard is closed, so the driver is queued first and
    // runs inside the wizard's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TW32WzdDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        for (const char* name : {"cbDicGroup", "cbLabeling", "cbUserTemp", "cbOther"})
            EXPECT_TRUE(Child<QCheckBox>(d, name)->isChecked()) << name;
        EXPECT_TRUE(Child<QLabel>(d, "lbNotice")->isHidden());
        EXPECT_FALSE(Child<QLabel>(d, "lbNotice2")->isHidden());
        Shot(d, "w32_wzd_main");
        Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 1);
        QListWidget* groups = List(*d, "lbGroupList");
        ASSERT_EQ(groups->count(), 2);
        EXPECT_EQ(groups->item(1)->checkState(), Qt::Checked);
        // Row 1 is Beta, which must be missing from the groups at the end.
        groups->item(1)->setCheckState(Qt::Unchecked);
        Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 2);
        QListWidget* templates = List(*d, "lbTemplates");
        // Nine rows are listed although only two of them have data in the older edition.
        ASSERT_EQ(templates->count(), 9);
        EXPECT_EQ(templates->item(0)->text(), QStringLiteral("First"));
        EXPECT_EQ(templates->item(1)->text(), QStringLiteral("tpl02.htm")) << "an untitled template shows its file";
        EXPECT_EQ(templates->item(1)->checkState(), Qt::Unchecked);
        // The row starts unticked, so the file found after the migration is there because of this
        // tick.
        templates->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(templates->currentRow(), 2) << "a toggled box moves the selection on";
        Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 3);
        EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), Res(0x10000195));
        EXPECT_TRUE(Child<QPlainTextEdit>(d, "edDesc")->toPlainText().contains("tpl??.htm"))
            << Child<QPlainTextEdit>(d, "edDesc")->toPlainText().toStdString();
        // Next on the summary page carries out the migration and then moves on to the report.
        Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 4);
        EXPECT_TRUE(Child<QPlainTextEdit>(d, "edMessage")->toPlainText().startsWith(Res(0x100000BC)))
            << Child<QPlainTextEdit>(d, "edMessage")->toPlainText().toStdString();
        Shot(d, "w32_wzd_finish");
        // Closes the wizard, which lets ExecW32Wizard return its answer.
        Click(d, "btnFinish");
    });
    migrated = ExecW32Wizard(nullptr, true, profile_->Store());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(migrated);
    // Reads the groups anew, so that FindName sees what the migration has stored; it answers a
    // negative number for a name it does not find.
    AppGroups().ReadGroupDicList();
    EXPECT_GE(AppGroups().FindName(u"Alpha"), 0);
    EXPECT_LT(AppGroups().FindName(u"Beta"), 0) << "unchecked";
    EXPECT_EQ(Text(AppProfile().GetWorkingFile(u"tpl02.htm", true).ToUtf8()), "two");
}

TEST_F(W32WzdTest, PagesFollowTheCategoriesAndAFailedLabelStepFinishesNothing) {
    // The dialog is shown without a modal loop, so the clicks can follow one another in the test
    // body.
    TW32WzdDialog d(nullptr, profile_->Store());
    d.show();
    TW32WzdModel* m = d.Wzd();
    EXPECT_FALSE(Child<QCheckBox>(&d, "cbOther")->isChecked()) << "normal mode starts with nothing chosen";
    // With no category chosen, Next goes from page 0 straight to the summary, page 3, past the
    // group and template pages.
    Click(&d, "btnNext");
    EXPECT_EQ(m->CurPage, 3);
    EXPECT_EQ(Child<QLabel>(&d, "lbMessage")->text(), Res(0x10000196));
    EXPECT_FALSE(Child<QPushButton>(&d, "btnNext")->isEnabled()) << "nothing to migrate";
    Click(&d, "btnBack");
    EXPECT_EQ(m->CurPage, 0);
    Child<QCheckBox>(&d, "cbLabeling")->setChecked(true);  // the older key has no labels
    Click(&d, "btnNext");
    EXPECT_EQ(m->CurPage, 3) << "labels have no page of their own";
    // Must be in place before the click, which runs the migration and brings up the failure
    // message.
    Boxes boxes(kIdOk);
    Click(&d, "btnNext");
    EXPECT_EQ(m->CurPage, 4);
    EXPECT_TRUE(boxes.Saw(0x10000199));
    // The last page is reached after a failure too, so the page number does not tell success; this
    // flag does.
    EXPECT_FALSE(m->Migrated);
    // Holds if the button is hidden or disabled; either way it cannot be clicked.
    EXPECT_FALSE(Child<QPushButton>(&d, "btnFinish")->isVisible() && Child<QPushButton>(&d, "btnFinish")->isEnabled());
    // Boxes is still in scope here, so a question asked on closing would be answered.
    d.done(QDialog::Rejected);
}

}  // namespace
