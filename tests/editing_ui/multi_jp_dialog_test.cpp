/*
 * Tests the dialog that picks one dictionary of a group for a word. Setup() takes the word, a
 * starting index and flags; then either Prepare() fills the dialog without showing it, or show()
 * lets the test work the list with keys and mouse. The results are read from chosen(), deleted(),
 * result() and the status of each item. Each test builds its own temporary group, where an empty
 * TestDic stands for a dictionary without the word.
 */
#include "editing/ui/multi_jp_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "editing_ui/word_edit_test_util.h"
#include "foundation/message_texts.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }

// The two lengths lie on either side of the limit: 400 characters are shown whole, while 401 are
// cut to 397 plus three dots, which makes 400 again.
const std::u16string k400(400, u'a');
const std::u16string k401(401, u'b');

TEST(MultiJpDialog, ItemsShowTheTranslationOrWhyNot) {
    TempGroup g(TestDics{TestDic{{u"w\tw", k400}}, TestDic{{u"w\tw", k401}}, TestDic{}}, /*lastReadOnly=*/true);
    for (int flags : {-1, 8}) {
        TMultiJpDialog d(nullptr, &g.group);
        d.Setup(u"w\tw", -1, 0x100002EB, flags);
        ASSERT_TRUE(d.Prepare());
        // With -1 as the starting index the choice falls on the first item.
        EXPECT_EQ(d.chosen(), 0);
        EXPECT_EQ(d.SecondColumn(0), QString::fromStdU16String(k400));
        EXPECT_EQ(d.SecondColumn(1), QString::fromStdU16String(k401.substr(0, 397)) + "...");
        // The last dictionary is read-only and lacks the word. The flags decide which of the two
        // reasons is given, and the second column must show the text that goes with the status.
        EXPECT_EQ(d.StatusOf(2), flags == 8 ? TMultiJpDialog::kNoTarget : TMultiJpDialog::kLacks);
        EXPECT_EQ(d.SecondColumn(2), Res(flags == 8 ? 0x10000246 : 0x10000224));
    }
}

TEST(MultiJpDialog, CtrlKeysPickItemsAndStepToHoldingDictionaries) {
    TempGroup g(TestDics{TestDic{{u"w\tw", u"0"}}, TestDic{}, TestDic{{u"w\tw", u"2"}}, TestDic{}});
    TMultiJpDialog d(nullptr, &g.group);
    d.Setup(u"w\tw", 0, 0, -1);
    d.show();
    auto* list = d.findChild<QListWidget*>("lbDicList");
    // The digits count from one, so Ctrl+4 lands on row 3. They go to the item itself, even though
    // that dictionary does not hold the word.
    QTest::keyClick(list, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 3);
    QTest::keyClick(list, Qt::Key_0, Qt::ControlModifier);  // no tenth item
    EXPECT_EQ(list->currentRow(), 3);
    // Dictionaries 0 and 2 hold the word, so the arrows go from 3 to 2 and then past 1 to 0.
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);  // none above
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 0);
    d.done(QDialog::Rejected);
}

TEST(MultiJpDialog, OkWantsATargetButADoubleClickTakesAny) {
    TempGroup g(TestDics{TestDic{{u"w\tw", u"0"}}, TestDic{}, TestDic{{u"w\tw", u"2"}}}, /*lastReadOnly=*/true);
    TMultiJpDialog d(nullptr, &g.group);
    d.Setup(u"w\tw", 2, 0x10000282, 8);
    d.show();
    auto* list = d.findChild<QListWidget*>("lbDicList");
    EXPECT_EQ(list->currentRow(), 2);
    QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());  // beeped, still open
    QListWidgetItem* item = list->item(2);
    // The item's rectangle is needed for the mouse position, and it is dependable only once the
    // window is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    ASSERT_FALSE(list->visualItemRect(item).isEmpty());
    const QPoint at = list->visualItemRect(item).center();
    // An item view reports a double click only for the item pressed before it, so a plain click on
    // the same spot goes first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen(), 2);
}

TEST(MultiJpDialog, OneTargetNeedsNoDialogAndDeleteRefreshesTheList) {
    {
        TempGroup g(TestDics{TestDic{{u"w\tw", u"0"}}, TestDic{}}, /*lastReadOnly=*/true);
        TMultiJpDialog d(nullptr, &g.group);
        d.Setup(u"w\tw", 1, 0, 8);
        // False means that there is nothing to ask the user. chosen() then gives 1, the index
        // passed to Setup().
        EXPECT_FALSE(d.Prepare());
        EXPECT_EQ(d.chosen(), 1);
    }
    TempGroup g(TestDics{TestDic{{u"w\tw", u"0"}}, TestDic{}});
    TMultiJpDialog d(nullptr, &g.group);
    d.Setup(u"w\tw", 0, 0, -1);
    d.show();
    int asked = AnswerBoxes(&d, [](QWidget* b) { ClickButton(b, QMessageBox::Yes); },
                            [&] { QTest::mouseClick(d.findChild<QPushButton*>("btnDelete"), Qt::LeftButton); });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d.deleted());
    // Deleting keeps the dialog open, so the item's status and the button must follow the group at
    // once. Stored() gives "-" for the entry that is gone.
    EXPECT_EQ(d.StatusOf(0), TMultiJpDialog::kLacks);
    EXPECT_FALSE(d.findChild<QPushButton*>("btnDelete")->isEnabled());
    EXPECT_EQ(g.Stored(u"w\tw", 0), u"-");
    d.done(QDialog::Rejected);
}

}  // namespace
