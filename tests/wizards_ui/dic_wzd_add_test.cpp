// The add path of the dictionary wizard driven with QTest on private
// profiles: a new native dictionary into a new group, the same file refused
// in that group with Back still possible, a new group name that differs
// only in case, a group that cannot be stored (the new file removed again),
// the language warning that waits for its reader, and Escape on the open
// language list.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/ui/dic_info_reader.h"
#include "langproc/langproc_man.h"
#include "wizards/ui/dic_wzd_dialog.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// Drives the wizard's dialog from callbacks given to RunWizard: widgets are found by object name,
// clicked, and the model's CurPage is compared after the steps, because a refused Next shows only
// as a page that did not change. What the wizard left behind, a dictionary file and an entry in
// the list behind AppGroups, is checked once the dialog is gone. Each test calls Use on its own
// Profile first, so its group indexes count from an empty list. Page narrows a search to the
// current frame, since names such as lbMessage exist on more than one page.
QPushButton* Button(TDicWzdDialog* d, const char* name) { return Child<QPushButton>(d, name); }
QWidget* Page(TDicWzdDialog* d) { return d->CurrentFrame(); }

// From the main menu to page 10.
void ToAddMenu(TDicWzdDialog* d) {
    ClickRadio(Child<QRadioButton>(d, "rgMainMenu1"));
    Click(d, "btnNext");
    // A fatal assertion returns from this helper only. The calling lambda runs on, so a failure
    // here is followed by failures of the caller's own checks.
    ASSERT_EQ(d->Wzd()->CurPage, 10);
}

// Gives the dictionary a chosen language, which the language test needs. The result of Create is
// kept in ok so that Close and Release run after a failure too, before the wizard opens the same
// path.
bool MakeDictionaryIn(const std::string& path, uint32_t language) {
    Qarn* q = FindOrNewQarn(U16(path).c_str());
    if (!q) return false;
    // Create reports success as 0, so the comparison turns its code into a bool.
    const bool ok = q->Create(U16(path).c_str(), u"", 0, 9, static_cast<int32_t>(language)) == 0;
    q->Close();
    q->Release();
    return ok;
}

class DicWzdAdd : public ::testing::Test {
protected:
    void SetUp() override {
        // The count keeps a list that is already filled from being set up again when several tests
        // of the fixture run in one process.
        if (LangProcMan().Count() == 0) InitLangProc();
    }
};

}  // namespace

// Two runs share one profile: the second needs the file and the group that the first one leaves.
TEST_F(DicWzdAdd, NewDictionaryIntoANewGroupThenRefusedWhereItIs) {
    Profile p("wzd_ui_add");
    p.Use();
    // No test step types this name. It is what page 12 proposes, placed in the profile's
    // dictionary folder.
    const std::string created = p.DicFolder() + "/Dictionary1.dic";
    ASSERT_TRUE(RunWizard([&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ToAddMenu(d);
        EXPECT_FALSE(Child<QLineEdit>(d, "edFileName")->isVisible()) << "a new dictionary needs no file";
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 11);
        ClickRadio(Child<QRadioButton>(d, "rgType2"));
        EXPECT_FALSE(Button(d, "btnNext")->isEnabled()) << "a shared dictionary needs an address";
        // Next is disabled under the other choice, so this one has to be restored before the
        // click.
        ClickRadio(Child<QRadioButton>(d, "rgType1"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 12);
        EXPECT_EQ(Child<QLineEdit>(d, "edDicFileName")->text(), QStringLiteral("Dictionary1.dic"));
        EXPECT_GT(Child<QComboBox>(d, "cbLangProc")->count(), 0);
        Shot(d, "dic_wzd_add_name");
        Click(d, "btnNext");
        // Page numbers are not the order of the visit: this path runs 10, 11, 12, 14, 13, 15.
        ASSERT_EQ(m->CurPage, 14);
        EXPECT_FALSE(Child<QRadioButton>(d, "rgAddMode")->isEnabled()) << "no group yet";
        EXPECT_TRUE(Child<QRadioButton>(d, "rgNewMode")->isChecked());
        EXPECT_FALSE(Button(d, "btnNext")->isEnabled()) << "a new group needs a name";
        Type(Child<QLineEdit>(Page(d), "edGroupName"), QStringLiteral("Mine"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 13);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 15);
        // The result is on the page before Finish is clicked, so the work was done by Next on page
        // 13.
        EXPECT_EQ(Child<QLabel>(Page(d), "lbMessage")->text(), Res(0x100000BC));
        Shot(d, "dic_wzd_add_finish");
        Click(d, "btnFinish");
    }));
    ASSERT_TRUE(OpensAsDictionary(created));
    const int mine = AppGroups().FindName(u"Mine");
    ASSERT_GE(mine, 0);
    EXPECT_EQ(AppGroups().GetSel(), mine);

    ASSERT_TRUE(RunWizard([&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ToAddMenu(d);
        // An existing file needs neither type nor name, so this choice jumps from page 10 straight
        // to 14.
        ClickRadio(Child<QRadioButton>(d, "rgTypeItem1"));
        Type(Child<QLineEdit>(d, "edFileName"), QString::fromStdString(created));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 14);
        EXPECT_TRUE(Child<QRadioButton>(d, "rgAddMode")->isChecked());
        EXPECT_EQ(m->AddGroupIndex, mine);
        {
            // A new group named like the existing one but for case.
            Boxes ok(kIdOk);
            ClickRadio(Child<QRadioButton>(d, "rgNewMode"));
            Type(Child<QLineEdit>(Page(d), "edGroupName"), QStringLiteral("MINE"));
            Click(d, "btnNext");
            // The name is not empty, so Next is enabled and the clash comes out only on the click:
            // a box opens and the page stays.
            EXPECT_EQ(m->CurPage, 14);
            EXPECT_TRUE(ok.Saw(0x10000273));
        }
        ClickRadio(Child<QRadioButton>(d, "rgAddMode"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 13);
        // Made before the click, because the message box opens while the click is still being
        // handled.
        Boxes ok(kIdOk);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 15);
        EXPECT_TRUE(ok.Saw(0x10000181)) << "the group holds the file already";
        // The box gives the particular reason, while the page shows the general failure text, the
        // same one as in the next test.
        EXPECT_EQ(Child<QLabel>(Page(d), "lbMessage")->text(), Res(0x1000016A));
        EXPECT_TRUE(Button(d, "btnBack")->isEnabled());
        EXPECT_FALSE(Button(d, "btnNext")->isEnabled());
        Click(d, "btnBack");
        EXPECT_EQ(m->CurPage, 13);
        Boxes yes(kIdYes);
        Click(d, "btnCancel");
    }));
}

// Storing the new group fails (its name is the group list's own value
// name): the failure is shown and the new empty dictionary is gone again.
TEST_F(DicWzdAdd, GroupThatCannotBeStoredLeavesNoDictionary) {
    Profile p("wzd_ui_add_fail");
    p.Use();
    ASSERT_TRUE(RunWizard([&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ToAddMenu(d);
        // The preset choices on pages 10 and 11 already mean a new dictionary of the plain type,
        // so two clicks reach page 12.
        Click(d, "btnNext");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 12);
        Click(d, "btnNext");
        Type(Child<QLineEdit>(Page(d), "edGroupName"), QStringLiteral("::GroupNames::"));
        Click(d, "btnNext");
        // Pages 14 and 13 accept the name. It fails only when the group is stored, which this next
        // click starts.
        Boxes ok(kIdOk);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 15);
        EXPECT_EQ(Child<QLabel>(Page(d), "lbMessage")->text(), Res(0x1000016A));
        EXPECT_TRUE(ok.Saw(0x1000016A));
        // With Finish hidden after a failure, the dialog is left through Cancel and its question.
        EXPECT_FALSE(Button(d, "btnFinish")->isVisible());
        Boxes yes(kIdYes);
        Click(d, "btnCancel");
    }));
    EXPECT_FALSE(std::filesystem::exists(p.DicFolder() + "/Dictionary1.dic"));
    EXPECT_EQ(AppGroups().Count(), 0);
}

TEST_F(DicWzdAdd, LanguageWarningWaitsForTheReaderAndEscapeClosesTheList) {
    Profile p("wzd_ui_add_lang");
    p.Use();
    // The test needs two different languages: one for the file to add, the other for the
    // dictionary already in the group.
    const uint32_t first = static_cast<uint32_t>(LangProcMan().GetId(0));
    const uint32_t second = static_cast<uint32_t>(LangProcMan().GetId(1));
    ASSERT_NE(first, second);
    const std::string other = p.folder() + "/other.dic";
    const std::string mine = p.folder() + "/mine.dic";
    ASSERT_TRUE(MakeDictionaryIn(other, second));
    ASSERT_TRUE(MakeDictionaryIn(mine, first));
    ASSERT_GE(StoreGroup(u"Other", {other}), 0);
    ASSERT_TRUE(RunWizard([&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ToAddMenu(d);
        ClickRadio(Child<QRadioButton>(d, "rgTypeItem1"));
        Type(Child<QLineEdit>(d, "edFileName"), QString::fromStdString(mine));
        // Taken before page 14 opens, so the state without a result can be checked without a race.
        // If an assertion leaves the lambda early, the destructor frees the lock.
        std::unique_lock<std::mutex> hold(DicInfoReadLock());  // the reader waits
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 14);
        // The added file's own language is known with the lock still held; only that of the
        // group's dictionary has to wait.
        EXPECT_EQ(m->DicLanguage, static_cast<int>(first));
        auto* groups = Child<QTreeWidget>(d, "lvGroupList");
        ASSERT_EQ(groups->topLevelItemCount(), 1);
        // Tree rows are not widgets, so the click goes to the viewport at the middle of the row's
        // rectangle.
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->topLevelItem(0)).center());
        EXPECT_EQ(m->AddGroupIndex, 0);
        auto* warning = Child<QLabel>(Page(d), "lbMessage");
        EXPECT_TRUE(warning->text().isEmpty()) << "no warning while the language is read";
        hold.unlock();
        // The text arrives some time after the unlock, so it is polled for; a direct comparison
        // could run too early.
        EXPECT_TRUE(WaitUntil([&] { return warning->text() == Res(0x10000182); })) << warning->text().toStdString();
        Boxes ok(kIdOk);
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 14);
        EXPECT_TRUE(ok.Saw(0x10000182));

        // Back to page 12 of a new dictionary: Escape with the list open.
        Click(d, "btnBack");
        // Back from page 14 returned to page 10, as the file path had skipped the pages between.
        ClickRadio(Child<QRadioButton>(d, "rgTypeItem0"));
        Click(d, "btnNext");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 12);
        auto* langs = Child<QComboBox>(Page(d), "cbLangProc");
        langs->showPopup();
        ASSERT_TRUE(WaitUntil([&] { return langs->view()->isVisible(); }));
        // Sent to the list's view, which has its own popup window. An Escape that reached the
        // dialog would ask to close the wizard.
        QTest::keyClick(langs->view(), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !langs->view()->isVisible(); }));
        EXPECT_TRUE(d->isVisible()) << "Escape closed only the list";
        EXPECT_EQ(m->CurPage, 12);
        Boxes yes(kIdYes);
        Click(d, "btnCancel");
    }));
}
