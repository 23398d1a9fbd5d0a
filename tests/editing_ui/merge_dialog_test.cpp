/*
 * Drives the merge and conversion dialogs the way a user would, finding child widgets by object
 * name, clicking them and closing with done(). Message boxes are answered through AnswerBoxes,
 * which runs an action, hands what pops up to a callback and returns a count that the tests
 * compare with the questions expected. The direct merge tests use records pointing into entries
 * the test owns, so the written text can be read from those entries after done(). One test goes
 * through EditWordDialog with a real group instead, to cover the way from edit dialog to merge
 * dialog to stored entry.
 */
#include "editing/ui/merge_dialog.h"
#include "editing/ui/convert_edit_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "editing/ui/word_edit_host.h"
#include "editing_ui/word_edit_test_util.h"
#include "ui_support/ui_env.h"

namespace {

// The two sides of a merge over owned entries.
struct Sides {
    OwnRecord stored;
    Japa other;
    // Holds pointers into the two members above, so a Sides must stay where it was built: a copy
    // would still point at the first one's entries.
    JMergeRecord merge;
    Sides(const char16_t* storedText, const char16_t* otherText) : stored(u"w", storedText) {
        other.translation = otherText;
        merge.own = &stored.record;
        // The copy brings the word and the remaining fields along. The four text pointers are then
        // turned to the other entry, since otherwise both sides of the merge would share one set
        // of texts.
        merge.other = stored.record;
        merge.other.translation = &other.translation;
        merge.other.pronunciation = &other.pronunciation;
        merge.other.example = &other.example;
        merge.other.objects = &other.objects;
    }
};

TEST(MergeDialog, AutomaticMergeJoinsWithACommaAndHidesTheDictionaryList) {
    struct Case {
        // The comma depends on the editable side alone: an empty "mine" takes "B" without a comma,
        // while "A" joined with an empty text still becomes "A,".
        const char16_t *mine, *theirs, *merged;
    } cases[] = {{u"A", u"B", u"A,B"}, {u"", u"B", u"B"}, {u"A", u"", u"A,"}};
    for (const Case& c : cases) {
        // Automatic: the editable side is the other entry (the user's).
        Sides s(c.theirs, c.mine);
        TJEditMergeDialog d(nullptr, true, nullptr);
        d.SetMergeRecord(&s.merge);
        d.show();
        EXPECT_TRUE(d.findChild<QLineEdit*>("edWord")->isReadOnly());
        for (const char* hidden : {"cbDic", "cbDicFix", "btnDelete", "btnEditObject", "edKeyword"})
            EXPECT_FALSE(d.findChild<QWidget*>(hidden)->isVisible()) << hidden;
        EXPECT_EQ(d.findChild<QPlainTextEdit*>("edJapa2")->toPlainText(), QString::fromUtf16(c.theirs));
        // The button must raise exactly one box in each case, also when one of the sides is empty.
        int asked = AnswerBoxes(&d, [](QWidget* b) { ClickButton(b, QMessageBox::Ok); },
                                [&] { QTest::mouseClick(d.findChild<QPushButton*>("btnAutoMerge"), Qt::LeftButton); });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(d.findChild<QPlainTextEdit*>("edJapa")->toPlainText(), QString::fromUtf16(c.merged));
        d.done(kEditResultOk);
        // done() writes the merged text to the editable side's entry. The stored entry keeps its
        // own text, so the merge itself changes nothing on that side.
        EXPECT_EQ(s.other.translation.view(), std::u16string_view(c.merged));
        EXPECT_EQ(s.stored.entry.translation.view(), std::u16string_view(c.theirs));
    }
}

TEST(MergeDialog, OkWithNothingMergedAsksFirst) {
    Sides s(u"stored", u"mine");
    TJEditMergeDialog d(nullptr, true, nullptr);
    d.SetMergeRecord(&s.merge);
    d.show();
    QString question;
    int asked = AnswerBoxes(&d,
                            [&](QWidget* b) {
                                question = static_cast<QMessageBox*>(b)->text();
                                ClickButton(b, QMessageBox::No);
                            },
                            [&] { d.done(kEditResultOk); });
    EXPECT_EQ(asked, 1);
    // Comparing the text as well as the count makes sure that it was this question and not some
    // other box.
    EXPECT_EQ(question, QString::fromUtf16(GetResText(0x100001E7)));
    // Answering No leaves the dialog open, so the rest of the test goes on with the same dialog
    // and record.
    EXPECT_TRUE(d.isVisible());
    // The radio buttons show the stored side instead.
    QTest::mouseClick(d.findChild<QWidget*>("rbServer"), Qt::LeftButton);
    EXPECT_TRUE(d.findChild<QWidget*>("edJapa2")->isVisible());
    EXPECT_FALSE(d.findChild<QWidget*>("edJapa")->isVisible());
    // A text changed by hand is enough for OK to go through. The callback would answer No, so an
    // unexpected question would show in the count and also in the entry, which would then still
    // hold "mine".
    d.findChild<QPlainTextEdit*>("edJapa")->setPlainText("mine, stored");
    asked = AnswerBoxes(&d, [](QWidget* b) { ClickButton(b, QMessageBox::No); }, [&] { d.done(kEditResultOk); });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(s.other.translation.view(), u"mine, stored");
}

// The controller's change check through the real merge editor: the stored
// entry changed while the edit dialog was open; the merge puts both texts
// into what is written.
TEST(MergeDialog, AChangeMeanwhileIsMergedIntoTheUsersEntry) {
    TempGroup g(TestDics{TestDic{{u"bank\tbank", u"b0"}}});
    struct Host : TJEditorQtHost {
        MultiQarn* group;
        MultiQarn* ActiveGroup() override { return group; }
    } host;
    host.group = &g.group;
    // The host is a local object, so the previous one is kept here and put back at the end.
    // Without that, later tests would reach a host that no longer exists.
    TJEditorHost* previous = SetJEditorHost(&host);
    InstallEditWordDialog();
    int r = 0;
    // The dialogs are created inside EditWordDialog, so there is no parent to name here. The
    // callback tells what has popped up by its type.
    AnswerBoxes(
        nullptr,
        [&](QWidget* w) {
            if (auto* merge = qobject_cast<TJEditMergeDialog*>(w)) {
                merge->AutoMerge();
                merge->done(kEditResultOk);
            } else if (auto* d = qobject_cast<TJEditDialog*>(w)) {
                // Writes to the group behind the open dialog's back: it was opened on "b0", and
                // "theirs" is stored by the time OK is pressed. That difference is what brings up
                // the merge dialog.
                Japa other;
                other.translation = u"theirs";
                ASSERT_EQ(g.group.Update(u"bank\tbank", &other, 0), 0);
                d->findChild<QPlainTextEdit*>("edJapa")->setPlainText("mine");
                d->done(kEditResultOk);
            } else {
                ClickButton(w, QMessageBox::Ok);
            }
        },
        [&] { r = EditWordDialog(nullptr, u"bank", 0, nullptr, false, false); });
    EXPECT_EQ(r, kEditChanged);
    EXPECT_EQ(g.Stored(u"bank\tbank", 0), u"mine,theirs");
    SetJEditorHost(previous);
}

}  // namespace

namespace {

// The conversion's editing: the word is fixed, OK asks nothing and hands
// the typed texts back; Delete is offered.
TEST(ConvertEditDialog, TheWordIsFixedAndOkAsksNothing) {
    TempGroup g(TestDics{TestDic{{u"w\tw", u"stored"}}});
    // The record is separate from the group's entry for the same word, so the check at the end
    // shows the text handed back through the record.
    OwnRecord own(u"w", u"merged text");
    TJEditConvertDialog d(nullptr, g.group.Dic(0));
    d.SetRecord(&own.record);
    d.show();
    EXPECT_FALSE(d.findChild<QLineEdit*>("edWord")->isEnabled());
    EXPECT_FALSE(d.findChild<QWidget*>("cbDic")->isVisible());
    EXPECT_TRUE(d.findChild<QWidget*>("btnDelete")->isVisible());
    EXPECT_TRUE(d.findChild<QWidget*>("btnEditObject")->isEnabled());
    d.findChild<QPlainTextEdit*>("edJapa")->setPlainText("edited");
    // No is the answer that would hold the dialog back if a question came, so both the count and
    // the closed dialog prove that none was asked.
    const int asked = AnswerBoxes(&d, [](QWidget* b) { ClickButton(b, QMessageBox::No); }, [&] { d.done(kEditResultOk); });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(own.entry.translation.view(), u"edited");
}

}  // namespace
