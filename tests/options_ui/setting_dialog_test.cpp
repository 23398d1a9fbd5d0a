/*
 * Drives the options dialog from outside: a test puts values in the settings profile, opens the
 * dialog with a command number, moves between pages by index, edits controls and ends with OK or
 * Cancel. Two snapshots of the settings, taken around such a visit, show exactly which values it
 * wrote. The start page depends both on the stored Config\InitialSel and on a page remembered in
 * static state of TSettingDialog, so settings are written, and the remembered page set or reset,
 * before the dialog opens.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "options/ui/up_down.h"
#include "options_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsSubsetOf;

// One opening: the command number given to Open, the page remembered beforehand and the page index
// that must then be current.
struct StartCase {
    int kind;
    int remembered;  // -1: not read yet in this run
    int page;
};
class StartPage : public OptionsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPage, FollowsTheCommandAndTheRememberedPage) {
    // Page 9 is stored for all the cases, but only command -1 with nothing remembered lands on it.
    // With 14 remembered the same command gives 14, and command 0 with nothing remembered gives 0.
    AppProfile().WriteInteger(u"Config", u"InitialSel", 9);
    if (GetParam().remembered >= 0) TSettingDialog::SetInitialSelection(GetParam().remembered);
    TSettingDialog& d = Open(GetParam().kind);
    EXPECT_EQ(d.CurrentIndex(), GetParam().page);
    ASSERT_NE(d.CurrentPage(), nullptr);
    EXPECT_TRUE(d.CurrentPage()->Loaded);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartPage, ::testing::Values(
    StartCase{-1, -1, 9},   // first opening: Config\InitialSel
    StartCase{-1, 14, 14},
    StartCase{0, 4, 4},     // a font sub-page is kept
    StartCase{0, 5, 5},
    StartCase{0, 6, 0},
    StartCase{0, -1, 0},
    StartCase{1, 3, 6},
    StartCase{2, 3, 8},
    StartCase{3, 3, 12}));

// Page 18 is the last one, so 25 lies past the end and -1 before the start.
TEST_F(OptionsTest, AStoredPageOutsideTheTreeSelectsAndLoadsNothing) {
    for (int stored : {25, -1}) {
        // The remembered page outranks the stored one, so without this reset the second pass could
        // ignore the value just written.
        TSettingDialog::ResetInitialSelection();
        AppProfile().WriteInteger(u"Config", u"InitialSel", stored);
        TSettingDialog& d = Open(-1);
        EXPECT_EQ(d.CurrentIndex(), -1);
        EXPECT_EQ(d.CurrentPage(), nullptr);
        for (int i = 0; i < TSettingDialog::kPageCount; ++i) EXPECT_FALSE(d.Page(i)->Loaded) << i;
        EXPECT_FALSE(d.cbUniq()->isVisible());
        d.reject();
        // Cancel stores the current index even when no page is selected, so 25 is replaced by -1.
        EXPECT_EQ(AppProfile().ReadInteger(u"Config", u"InitialSel", 0), -1);
    }
}

TEST_F(OptionsTest, CtrlTabWrapsBothWaysBeforeAnyControl) {
    TSettingDialog& d = Open(-1);
    Go(18);
    // The keys reach the dialog before the focused control spends them.
    QLineEdit* edit = Find<QLineEdit>("edTabCol");
    Go(6);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.CurrentIndex(), 7);
    Go(18);
    // The field is on page 6, which is no longer shown, so the keys now go to the tree.
    QTest::keyClick(d.Tree(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.CurrentIndex(), 0);
    QTest::keyClick(d.Tree(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.CurrentIndex(), 18);
    // With Alt held as well the combination is not a page switch, and the index stays at 18.
    QTest::keyClick(d.Tree(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(d.CurrentIndex(), 18);
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_TRUE(d.Tree()->hasFocus() || QApplication::focusWidget() == d.Tree());
}

// Pages 1, 2 and 4 share one state of the box, while page 6 has a separate one: a tick made on
// page 1 shows on 4 and 2 but not on 6.
TEST_F(OptionsTest, GroupSwitchShowsOnDisplayPagesWithOneStateOverTheFontPages) {
    TSettingDialog& d = Open(-1);
    Go(1);
    EXPECT_TRUE(d.cbUniq()->isVisible());
    EXPECT_FALSE(d.cbUniq()->isChecked());
    d.cbUniq()->setChecked(true);
    Go(4);
    EXPECT_TRUE(d.cbUniq()->isChecked());
    Go(6);
    EXPECT_TRUE(d.cbUniq()->isVisible());
    EXPECT_FALSE(d.cbUniq()->isChecked());  // the view items' own state
    for (int page : {7, 8, 11, 13, 17}) {
        Go(page);
        EXPECT_FALSE(d.cbUniq()->isVisible()) << page;
    }
    Go(2);
    EXPECT_TRUE(d.cbUniq()->isChecked());
    // Saving writes the one flag: the group keeps its own fonts.
    EXPECT_TRUE(Ok());
    std::unique_ptr<TRegKey> key(AppProfile().OpenKey(u"Group\\Fruit", true));
    ASSERT_TRUE(key);
    // The mask looks at bits 0 and 2 only: bit 0 must be set and bit 2 clear, so 1 or 3 would pass
    // and 4 or 5 would fail.
    EXPECT_EQ(key->ReadInteger(u"Uniq", 0) & 5, 1);
}

// A page that keeps to LoadSettings and SaveSettings (the base Transfer)
// is loaded once when shown and saved once on OK.
TEST_F(OptionsTest, APageOnTheBaseTransferIsSavedOnceOnOk) {
    // The counters live outside the page, so they can be read without touching the page after OK.
    struct Counts {
        int loads = 0, saves = 0;
    } counts;
    struct CountingPage : TConfigDummyFrame {
        CountingPage(QWidget* sheet, Counts* c) : TConfigDummyFrame(sheet), counts(c) {}
        void LoadSettings() override { ++counts->loads; }
        void SaveSettings() override { ++counts->saves; }
        Counts* counts;
    };
    constexpr int kPage = 12;
    TSettingDialog::SetPageMaker(kPage, [&counts](QWidget* sheet) { return new CountingPage(sheet, &counts); });
    Open(3);
    ASSERT_EQ(dialog_->CurrentIndex(), kPage);
    EXPECT_TRUE(Ok());
    // The maker is held statically and refers to the local counters, so it must be taken out
    // before they go out of scope.
    TSettingDialog::SetPageMaker(kPage, nullptr);
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(counts.saves, 1);
}

// Saving page 17 turns the stored 932 into 0 and leaves the two other values as they were. No
// other page may add a change.
TEST_F(OptionsTest, OkRightAfterOpeningSavesOnlyTheStartPage) {
    AppProfile().WriteInteger(u"Config", u"InitialSel", 17);
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 932);
    AppProfile().WriteInteger(u"Common", u"TextFileBOM", 1);
    AppProfile().WriteInteger(u"Common", u"OleFull", 0);
    const SettingsSnapshot before = Snapshot();
    Open(-1);
    EXPECT_TRUE(Ok());
    EXPECT_THAT(Changed(before, Snapshot()), ElementsAre("Common\\TextFileCode"));
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"TextFileCode", -1), 0);

    // Leaving on another page remembers it, and nothing else changes.
    const SettingsSnapshot second = Snapshot();
    Open(-1);
    Go(18);
    EXPECT_TRUE(Ok());
    EXPECT_THAT(Changed(second, Snapshot()), ElementsAre("Config\\InitialSel"));
}

TEST_F(OptionsTest, CancelAfterEditingSeveralPagesWritesOnlyThePage) {
    const SettingsSnapshot before = Snapshot();
    Open(-1);
    Go(11);
    Click("cbStayOnTray");
    Click("cbAltEnter");
    Go(6);
    Click("cbJMerge");
    SetText("edTabCol", "12");
    Go(13);
    Click("Control");
    Go(15);
    Click("cbWantTabs");
    dialog_->reject();
    EXPECT_THAT(Changed(before, Snapshot()), ElementsAre("Config\\InitialSel"));
    // Page 15 was the last one visited, and its index is stored although the edits on all four
    // pages are dropped.
    EXPECT_EQ(AppProfile().ReadInteger(u"Config", u"InitialSel", -1), 15);
}

// One text typed into one field, with the exact message expected when OK refuses it.
struct RangeCase {
    int page;
    const char* edit;
    const char* text;
    const char16_t* message;  // null: accepted
};
class RangeCheck : public OptionsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeCheck, RefusesOkBeforeAnyPageSaves) {
    // The length limit edNChar is checked only while enabled, and this mode keeps it in use; with
    // 0x0001 alone it is disabled.
    AppProfile().WriteInteger(u"Common", u"CBMode", 0x0001 | 0x0400);  // automatic search, quick pop-up
    const SettingsSnapshot before = Snapshot();
    const int wheel = AppProfile().ReadInteger(u"Common", u"WheelScroll", 0);
    TSettingDialog& d = Open(-1);
    Go(GetParam().page);
    SetText(GetParam().edit, QString::fromLatin1(GetParam().text));
    // Pages earlier and later in the tree hold edits too.
    Go(1);
    Find<QComboBox>("cbSize")->setEditText(QStringLiteral("20"));
    Go(11);
    Click("cbWheelScroll");
    if (!GetParam().message) {
        EXPECT_TRUE(Ok());
        // The click on page 11 must have flipped the stored value, which shows that OK saved that
        // page too.
        EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"WheelScroll", 0), wheel ? 0 : 1);
        return;
    }
    EXPECT_FALSE(Ok());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, GetParam().message);
    // The refusing page is current, its field focused, and nothing saved.
    EXPECT_EQ(d.CurrentIndex(), GetParam().page);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(GetParam().edit));
    EXPECT_THAT(Changed(before, Snapshot()), ElementsAre());
    // Cancel then writes only the page.
    d.reject();
    // A subset is enough here: if the stored page already was this one, Cancel changes nothing at
    // all.
    EXPECT_THAT(Changed(before, Snapshot()), IsSubsetOf({"Config\\InitialSel"}));
    EXPECT_EQ(AppProfile().ReadInteger(u"Config", u"InitialSel", -1), GetParam().page);
}

// The limits themselves are valid: 40 passes where 41 fails, and 0 passes for edMaxWord but not
// for edMaxFileSize, whose range starts at 1.
INSTANTIATE_TEST_SUITE_P(Fields, RangeCheck, ::testing::Values(
    RangeCase{6, "edTabCol", "41", u"0から40までの値を入力してください"},
    RangeCase{6, "edLineInterval", "101", u"0から100までの値を入力してください"},
    RangeCase{8, "edNChar", "101", u"0から100までの値を入力してください"},
    RangeCase{9, "edMaxFileSize", "0", u"1から1000までの値を入力してください"},
    RangeCase{9, "edMaxWord", "1001", u"0から1000までの値を入力してください"},
    RangeCase{9, "edMaxWord", "0", nullptr},
    RangeCase{6, "edTabCol", "40", nullptr}));

TEST_F(OptionsTest, LengthLimitIsCheckedOnlyWhileItsFieldIsInUse) {
    AppProfile().WriteInteger(u"Common", u"CBMode", 0x0001);  // the main-window mode: no limit field
    Open(-1);
    Go(8);
    SetText("edNChar", "101");
    EXPECT_FALSE(Find<QLineEdit>("edNChar")->isEnabled());
    EXPECT_TRUE(Ok());
    EXPECT_TRUE(boxes_.boxes.empty());
    // The typed 101 is over the limit of 100 but raises no message, and what is stored afterwards
    // is 100.
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"QPNChar", -1), 100);
}

}  // namespace
