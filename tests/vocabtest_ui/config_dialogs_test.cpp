// The settings dialogs, the audio dictionary list, the wizard, the history
// and bookmark dialogs and both result dialogs, driven with QTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "ui_support/ui_env.h"
#include "vocabtest/ui/config_dialogs.h"
#include "vocabtest/ui/config_wizard.h"
#include "vocabtest/ui/result_dialogs.h"
#include "vocabtest/ui/source_dialogs.h"
#include "vocabtest/vocabtest_env.h"

namespace {

// Finds live widgets by object name, sets them as a user would, then accepts and checks what the
// dialog wrote back into the struct or list it was given by pointer. The fixture replaces the
// message box with a hook that records its text and answers OK, so a refusal can be counted in
// boxes_ and no modal box stops the run. A refused accept must leave the dialog visible and the
// caller's values untouched, which is why several tests correct the bad input and accept the same
// dialog again. File and dictionary choosers are replaced by lambdas for the same reason as the
// message box.
class ConfigDialogsTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        // The lambda captures this, so the hook must not outlive the fixture; TearDown puts the
        // earlier one back.
        old_hook_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            boxes_.push_back(QString::fromUtf16(text));
            return kIdOk;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(old_hook_);
        VocabTest::TearDown();
    }
    // Real key events go through the spin box's validator. Selecting the old text first makes the
    // new number replace it instead of being appended.
    static void TypeInto(QSpinBox* spin, const QString& text) {
        auto* ed = spin->findChild<QLineEdit*>();
        ed->selectAll();
        QTest::keyClicks(ed, text);
    }
    // A number past the range: the box refuses such keystrokes, so the
    // text is put in as a paste past the validator would.
    static void PutPastRange(QSpinBox* spin, const QString& text) { spin->findChild<QLineEdit*>()->setText(text); }
    // Uses isHidden rather than isVisible, so a button counts unless it was itself hidden,
    // whatever the state of its parents.
    static int VisibleForms(QWidget* dialog) {
        int n = 0;
        for (auto* r : dialog->findChild<QWidget*>("rgTestForm")->findChildren<QRadioButton*>()) n += !r->isHidden();
        return n;
    }

    MessageBoxHook old_hook_;
    // Never cleared during a test, so the size checks count the boxes since SetUp.
    std::vector<QString> boxes_;
};

TEST_F(ConfigDialogsTest, TheSettingsDialogOffersThreeFormsRefusesOutOfRangeAndShowsASubsetBold) {
    for (int debug : {0, 1}) {
        // The dialog is built anew for both values, after the profile is written: with Debug at 1
        // it offers a fourth form.
        AppProfile().WriteInteger(u"Common", u"Debug", debug);
        WTestSetting s = Setting(0, 20);
        TWordTestConfigDialog dialog(nullptr, &s);
        dialog.show();
        EXPECT_EQ(VisibleForms(&dialog), debug ? 4 : 3);
    }
    AppProfile().WriteInteger(u"Common", u"Debug", 0);

    WTestSetting s = Setting(0, 20);
    TestDicSelection selection;
    s.Selection = &selection;
    TWordTestConfigDialog dialog(nullptr, &s);
    dialog.show();
    // One above the limit: the refusal must name 1000, and s.Number must keep the 20 it came with.
    PutPastRange(dialog.findChild<QSpinBox*>("udNum"), QStringLiteral("1001"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].contains("1000")) << boxes_[0].toStdString();
    EXPECT_EQ(s.Number, 20);
    auto* num = dialog.findChild<QSpinBox*>("udNum");
    // A spin box shares its focus with the line edit inside it, so either one may be reported as
    // the focus widget.
    EXPECT_TRUE(dialog.focusWidget() == num || dialog.focusWidget() == num->findChild<QLineEdit*>());

    auto* select = dialog.findChild<QPushButton*>("btnDicSelect");
    EXPECT_FALSE(select->font().bold());
    // Stands in for the selection dialog: clearing all and setting one mask bit is a subset, and
    // returning true confirms it. The button turns bold as the sign that not all dictionaries are
    // tested.
    TestDicSelector old = SetTestDicSelector([](QWidget*, TestDicSelection* sel) {
        sel->all = 0;
        sel->mask.Set(1, true);
        return true;
    });
    QTest::mouseClick(select, Qt::LeftButton);
    SetTestDicSelector(old);
    EXPECT_TRUE(select->font().bold());

    // The refused dialog is still open, so the same instance now takes a valid number and must
    // write all three changes back.
    TypeInto(dialog.findChild<QSpinBox*>("udNum"), QStringLiteral("35"));
    dialog.findChild<QRadioButton*>("rgTestForm1")->setChecked(true);
    dialog.findChild<QCheckBox*>("cbUniq")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s.Number, 35);
    EXPECT_EQ(s.TestForm, 1);
    EXPECT_TRUE(s.GroupSpecific);
}

TEST_F(ConfigDialogsTest, AListeningTestWithoutAudioDictionariesIsRefused) {
    std::vector<std::u16string> none;
    WTestSetting s = Setting(2, 20);
    // The dialog keeps this pointer, so the path pushed into the vector further down is seen by
    // the second accept without rebuilding the dialog.
    s.PlayDics = &none;
    TWTestCfgAdvDialog dialog(nullptr, &s, 2);
    dialog.show();
    // Checked before the refused accept on purpose: s.FMemory staying false shows that a refusal
    // writes nothing back, and the same tick is stored once the accept succeeds.
    dialog.findChild<QCheckBox*>("cbFromMemory")->setChecked(true);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], QString::fromUtf16(GetResTextDefault(0x10000242)));
    EXPECT_FALSE(s.FMemory);
    // The level range is enabled with its check box only.
    auto* level = dialog.findChild<QCheckBox*>("cbFromLevel");
    EXPECT_FALSE(dialog.findChild<QSpinBox*>("udLevel1")->isEnabled());
    QTest::mouseClick(level, Qt::LeftButton);
    EXPECT_TRUE(dialog.findChild<QSpinBox*>("udLevel1")->isEnabled());
    none.push_back(u"/x/audio.dic");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(s.FMemory);
    EXPECT_TRUE(s.FLevel);
}

TEST_F(ConfigDialogsTest, TheAudioListTakesAtMostAHundredAndKeepsChangesOnCancel) {
    std::vector<std::u16string> list = {u"/d/first.dic"};
    // Offers 120 files on top of the one already listed, 121 in all, so the list has to cut off at
    // kMaxPlayDics and disable the Add button.
    TSelPlayDicDialog::Chooser old = TSelPlayDicDialog::SetChooser([](QWidget*, std::vector<std::u16string>* files) {
        for (int i = 0; i < 120; ++i) files->push_back(u"/d/a" + std::u16string(__tnstrW(i).c_str()) + u".dic");
        return true;
    });
    TSelPlayDicDialog dialog(nullptr, &list);
    dialog.show();
    auto* add = dialog.findChild<QPushButton*>("btnAdd");
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    auto* box = dialog.findChild<QListWidget*>("lbList");
    EXPECT_EQ(box->count(), kMaxPlayDics);
    EXPECT_FALSE(add->isEnabled());
    // Row 0 is first.dic, the entry the list started with. Removing it leaves kMaxPlayDics - 1
    // entries with a0.dic in front.
    box->setCurrentRow(0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnRemove"), Qt::LeftButton);
    // Cancel does not undo the edits: the caller's vector must hold both the additions and the
    // removal afterwards.
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    TSelPlayDicDialog::SetChooser(old);
    ASSERT_EQ(list.size(), static_cast<size_t>(kMaxPlayDics - 1));
    EXPECT_EQ(list[0], u"/d/a0.dic");
}

TEST_F(ConfigDialogsTest, TheWizardStepsThroughItsTwoPages) {
    TWTestCfgWzdDialog wizard(nullptr);
    wizard.show();
    ASSERT_EQ(wizard.count(), 2);
    EXPECT_EQ(wizard.current(), 0);
    EXPECT_TRUE(wizard.page(0)->isVisible());
    QTest::mouseClick(wizard.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    EXPECT_EQ(wizard.current(), 1);
    EXPECT_FALSE(wizard.page(0)->isVisible());
    EXPECT_EQ(wizard.page(1)->findChild<QSpinBox*>("udNum")->maximum(), 15);
    // Next on the last page must stay there and not run past the end; Back then returns to page 0.
    QTest::mouseClick(wizard.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    EXPECT_EQ(wizard.current(), 1);
    QTest::mouseClick(wizard.findChild<QPushButton*>("btnBack"), Qt::LeftButton);
    EXPECT_EQ(wizard.current(), 0);
}

TEST_F(ConfigDialogsTest, TheHistoryAndBookmarkDialogsTakeTheirValuesAndCheckTheRange) {
    // In order these are the test form, the number, the flag and the random share. The flag fills
    // cbDeleteOne in the history dialog and cbOnlyMarked in the bookmark dialog.
    TWordTestSourceValues values{1, 30, true, 40};
    TWordTestHistoryDialog history(nullptr, &values);
    history.show();
    EXPECT_TRUE(history.findChild<QCheckBox*>("cbDeleteOne")->isChecked());
    EXPECT_EQ(history.findChild<QSlider*>("tbLevel")->value(), 40);
    // One past the history limit of 100. The first accept is refused with one box, and the second
    // stores 12 and the slider's 90 while the form stays 1.
    PutPastRange(history.findChild<QSpinBox*>("udMaxNum"), QStringLiteral("101"));
    history.accept();
    EXPECT_TRUE(history.isVisible());
    EXPECT_EQ(boxes_.size(), 1u);
    TypeInto(history.findChild<QSpinBox*>("udMaxNum"), QStringLiteral("12"));
    history.findChild<QSlider*>("tbLevel")->setValue(90);
    history.accept();
    EXPECT_EQ(values.number, 12);
    EXPECT_EQ(values.random, 90);
    EXPECT_EQ(values.test_form, 1);

    TWordTestSourceValues marks{0, 20, true, 0};
    TWordTestBookmarkDialog bookmarks(nullptr, &marks);
    bookmarks.show();
    EXPECT_TRUE(bookmarks.findChild<QCheckBox*>("cbOnlyMarked")->isChecked());
    // The check box exists in this dialog too but is hidden, so findChild still returns a widget
    // to ask.
    EXPECT_FALSE(bookmarks.findChild<QCheckBox*>("cbDeleteOne")->isVisible());
    bookmarks.findChild<QCheckBox*>("cbOnlyMarked")->setChecked(false);
    bookmarks.accept();
    EXPECT_FALSE(marks.flag);
}

TEST_F(ConfigDialogsTest, TheResultDialogsCountAndMarkTheCheckedRows) {
    Group({MakeDic("a.dic", {{u"alpha", u"(n) a"}, {u"beta", u"(n) b"}, {u"gamma", u"(n) c"}})});
    TestStat stat(0, 4);
    stat.SetLimit(3);
    for (const char16_t* w : {u"alpha", u"beta", u"gamma"}) stat.Add(w, nullptr);
    stat.asked = 3;
    stat.correct = 2;
    // Runs parallel to the words added to stat: alpha and gamma were known, beta was missed. Two
    // of three is 66.67 percent, and the label drops the fraction to show 66%.
    std::vector<uint8_t> known = {1, 0, 1};
    WTestSetting s = Setting(3, 3);
    TWordTestResult result{true, &known, &s, &stat, group_.get()};

    TWordTestResDialog plain(nullptr, result);
    plain.show();
    EXPECT_EQ(plain.findChild<QLabel*>("lbTotal")->text(), QStringLiteral("3"));
    EXPECT_EQ(plain.findChild<QLabel*>("lbRate")->text(), QStringLiteral("66%"));
    auto* training = plain.findChild<QPushButton*>("btnTraining");
    EXPECT_TRUE(training->isEnabled());
    QTest::mouseClick(training, Qt::LeftButton);
    EXPECT_EQ(plain.result(), kWtRemedial);

    TWordTestChoiceResDialog choice(nullptr, result);
    choice.show();
    ASSERT_EQ(choice.frames().size(), 3u);
    EXPECT_EQ(choice.frames()[1]->cbCheck->text(), QStringLiteral("X"));
    // A missed row starts out checked, so beta is marked without a click.
    EXPECT_TRUE(choice.frames()[1]->cbCheck->isChecked());
    EXPECT_EQ(choice.frames()[0]->cbCheck->text(), QStringLiteral("OK"));
    EXPECT_EQ(choice.frames()[2]->lbJapa->text(), QStringLiteral("(n) c"));
    // Gamma was answered correctly but is ticked by hand, which shows that btnToMem goes by the
    // check boxes and not by the results: beta and gamma get bit 0x20, alpha does not.
    choice.frames()[2]->cbCheck->setChecked(true);
    QApplication::processEvents();
    choice.grab().save(QString::fromStdString(ScreenshotPath("wtest_choice_result.png")));
    QTest::mouseClick(choice.findChild<QPushButton*>("btnToMem"), Qt::LeftButton);
    EXPECT_EQ(Attr(0, u"alpha") & 0x20, 0);
    EXPECT_EQ(Attr(0, u"beta") & 0x20, 0x20);
    EXPECT_EQ(Attr(0, u"gamma") & 0x20, 0x20);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], QString::fromUtf16(GetResTextDefault(0x100001DC)));
    // Marking the words reports through one message box and leaves the dialog open, unlike the
    // training button, which ends its dialog with kWtRemedial.
    EXPECT_TRUE(choice.isVisible());
}

}  // namespace
