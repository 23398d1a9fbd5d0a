/*
 * Drives the dictionary chooser both as a modal dialog and as a bare frame, over the three
 * dictionaries the fixture stores. The modal tests queue a callback with a scripted runner, which
 * shows the dialog, lets the callback press keys and buttons, and hands its result back to
 * ShowDicSelectDialog. What an accepted dialog leaves in DicSelectRecord() decides how the next
 * one opens, so the fixture resets that record before each test. The last test works on
 * TDicSelectFrame directly, without a dialog around it.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "groups/ui/dic_select_frame.h"
#include "groups_ui_env.h"

namespace {

class DicSelectTest : public GroupsUiTest {
protected:
    void SetUp() override {
        GroupsUiTest::SetUp();
        DicSelectRecord() = DicSelection();
    }
    static QCheckBox* All(QWidget* d) { return d->findChild<QCheckBox*>("cbAllDic"); }
    static QListWidget* List(QWidget* d) { return d->findChild<QListWidget*>("lbDicList"); }
};

TEST_F(DicSelectTest, CtrlDigitTogglesAndTheChoiceSurvivesAReopen) {
    ScopedDialogRunner runner(Showing([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"辞書の選択"));
        EXPECT_TRUE(All(d)->isChecked());
        EXPECT_EQ(List(d)->count(), 3);
        EXPECT_EQ(List(d)->item(1)->text(), "words.dic");
        EXPECT_FALSE(List(d)->isEnabled());
        // Ctrl+2 means the second item, index 1. The one key clears "all", which enables the list,
        // and checks the item.
        QTest::keyClick(All(d), Qt::Key_2, Qt::ControlModifier);
        EXPECT_FALSE(All(d)->isChecked());
        EXPECT_TRUE(List(d)->isEnabled());
        EXPECT_EQ(List(d)->item(1)->checkState(), Qt::Checked);
        // Index 2 goes on and off again, so index 1 alone stays checked and the mask below is 1 <<
        // 1 = 2.
        QTest::keyClick(List(d), Qt::Key_3, Qt::ControlModifier);
        QTest::keyClick(List(d), Qt::Key_3, Qt::ControlModifier);  // and back
        EXPECT_EQ(List(d)->item(2)->checkState(), Qt::Unchecked);
        QTest::mouseClick(d->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        // A negative answer makes Showing return the dialog's own result, here the one left by the
        // button.
        return -1;
    }));
    DicSet set = ShowDicSelectDialog(nullptr, nullptr, true, true);
    EXPECT_EQ(set.bits[0], 2u);
    EXPECT_EQ(set.bits[1] | set.bits[2] | set.bits[3], 0u);
    EXPECT_EQ(set.flag, 0);

    // Reopened: the previous choice; Cancel answers every bit and flag 1,
    // and keeps the choice.
    ScopedDialogRunner cancel(Showing([](QDialog* d) {
        EXPECT_FALSE(All(d)->isChecked());
        EXPECT_EQ(List(d)->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(List(d)->item(0)->checkState(), Qt::Unchecked);
        List(d)->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        return -1;
    }));
    set = ShowDicSelectDialog(nullptr, u"辞書", true, true);
    EXPECT_EQ(set, [] { DicSet all = DicSet::All(); all.flag = 1; return all; }());
    // Had Cancel stored the check just put on item 0, this would be 3 (bits 0 and 1).
    EXPECT_EQ(DicSelectRecord().mask.bits[0], 2u);
}

TEST_F(DicSelectTest, PlainDigitTypesAndAllCheckedAnswersEveryBit) {
    ScopedDialogRunner runner(Showing([](QDialog* d) {
        QTest::keyClick(List(d), Qt::Key_2);
        EXPECT_TRUE(All(d)->isChecked());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(List(d)->item(i)->checkState(), Qt::Unchecked);
        // The tenth dictionary does not exist: Ctrl+0 only clears "all".
        QTest::keyClick(d, Qt::Key_0, Qt::ControlModifier);
        EXPECT_FALSE(All(d)->isChecked());
        All(d)->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    }));
    // A runner that answers OK without the button still stores nothing, so
    // the record stays all.
    EXPECT_EQ(ShowDicSelectDialog(nullptr, nullptr, true, true), DicSet::All());
}

TEST_F(DicSelectTest, ReadOnlyDictionariesAreDisabledOnlyWithTheOptionAndEmptyChoicesAreRefused) {
    MarkReadOnly(1);
    QWidget panel;
    TDicSelectFrame frame(&panel, TDicSelectFrame::kDisableReadOnly);
    DicSelection chosen;
    chosen.all = 0;
    chosen.mask.Set(1, true);
    frame.Load(chosen);
    EXPECT_FALSE(frame.List()->item(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(frame.List()->item(1)->checkState(), Qt::Checked);
    // The only checked item is disabled, and CountChecked passes over it, so Validate refuses the
    // choice with a message.
    EXPECT_EQ(frame.CountChecked(), 0);
    EXPECT_FALSE(frame.Validate());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"辞書を選択してください");
    frame.ToggleDic(-1);
    frame.ToggleDic(0);
    EXPECT_EQ(frame.CountChecked(), 1);
    EXPECT_TRUE(frame.Validate());
    DicSelection saved;
    EXPECT_EQ(frame.Save(saved), 3);
    // 3 is bit 0, toggled on above, plus bit 1: Save writes the checked but disabled item that
    // CountChecked leaves out.
    EXPECT_EQ(saved.mask.bits[0], 3u);  // the disabled item keeps its check
    EXPECT_EQ(saved.all, 0);

    // Without the option (as ShowDicSelectDialog makes it) the read-only
    // dictionary stays selectable.
    TDicSelectFrame plain(&panel, 0);
    plain.Load(chosen);
    EXPECT_TRUE(plain.List()->item(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(plain.CountChecked(), 1);
}

}  // namespace
