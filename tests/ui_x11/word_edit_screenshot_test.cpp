/*
 * Opens the word edit dialog and the merge dialog with a Japanese entry on an X server, checks by
 * counting dark pixels that their fields are really drawn, and saves screenshots for the eye. The
 * dialogs are given pointers to records, and those records point to texts held by local variables.
 * Each test therefore declares its data before the dialog, so that the dialog is destroyed first.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "editing/ui/merge_dialog.h"
#include "editing/ui/word_edit_dialog.h"
#include "editing_ui/word_edit_test_util.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

class WordEditScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // On other platforms the test body does not run at all.
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
};

// The field's text is drawn: dark pixels inside the field, at least as many
// as the text needs (the fields take the word list's fonts, which draw
// Japanese through the system's fallback face).
void ExpectDrawn(QWidget* top, QWidget* field, const QString& text) {
    // The whole window is grabbed, so the field is seen in its place; mapTo turns its corner into
    // a position in that picture.
    const QImage shot = top->grab().toImage();
    const QRect r(field->mapTo(top, QPoint(0, 0)), field->size());
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    // Only the length of `text` is used; the field's content is not compared. For the 8 characters
    // of "さくら(桜)の木" more than 8 * 15 = 120 dark pixels are needed.
    EXPECT_GT(dark, 15 * text.size()) << field->objectName().toStdString();
}

TEST_F(WordEditScreens, EditDialogWithAJapaneseEntry) {
    // The group must outlive the dialog, which keeps working with it until the test ends.
    TempGroup g(TestDics{TestDic{{u"さくら\t桜", u"cherry blossom"}}, TestDic{}});
    OwnRecord own(u"桜", u"桜の花、さくら\n(植物) cherry blossom");
    own.keyword = u"さくら";
    own.entry.pronunciation = u"sakura";
    own.entry.example = u"桜が咲いた。The cherry trees are in bloom.";
    own.record.level = 3;
    TJEditDialog d(nullptr, nullptr, &g.group);
    d.Setup(1, false, 0);
    d.SetRecord(&own.record);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    // The fields are found by object name; a renamed field gives a null pointer here, which
    // ExpectDrawn would dereference.
    ExpectDrawn(&d, d.findChild<QLineEdit*>("edWord"), QU(u"桜"));
    ExpectDrawn(&d, d.findChild<QPlainTextEdit*>("edJapa"), QU(u"桜の花、さくら"));
    ExpectDrawn(&d, d.findChild<QPlainTextEdit*>("edExp"), QU(u"桜が咲いた。"));
    ASSERT_TRUE(d.grab().save(QString::fromStdString(ScreenshotPath("word_edit_dialog_ja.png"))));
    d.done(kEditResultDelete);
}

TEST_F(WordEditScreens, MergeDialogWithAJapaneseEntry) {
    OwnRecord stored(u"桜", u"桜の花");
    Japa mine;
    mine.translation = u"さくら(桜)の木";
    mine.example = u"桜並木を歩く。";
    JMergeRecord merge;
    merge.own = &stored.record;
    // Copying the record copies its text pointers, so at this point both sides share the stored
    // texts. The four assignments below turn the other side to `mine`; a pointer left out would
    // show the stored text on both sides.
    merge.other = stored.record;
    merge.other.translation = &mine.translation;
    merge.other.example = &mine.example;
    merge.other.pronunciation = &mine.pronunciation;
    merge.other.objects = &mine.objects;
    TJEditMergeDialog d(nullptr, true, nullptr);
    d.SetMergeRecord(&merge);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    // The editable side shows the other record's translation, not the stored one.
    ExpectDrawn(&d, d.findChild<QPlainTextEdit*>("edJapa"), QU(u"さくら(桜)の木"));
    ASSERT_TRUE(d.grab().save(QString::fromStdString(ScreenshotPath("merge_dialog_ja.png"))));
    // Switches to the stored side, whose translation is in a field of its own, edJapa2.
    d.ShowEditable(false);
    ExpectDrawn(&d, d.findChild<QPlainTextEdit*>("edJapa2"), QU(u"桜の花"));
    ASSERT_TRUE(d.grab().save(QString::fromStdString(ScreenshotPath("merge_dialog_stored_ja.png"))));
    // The editable side must be back before its text is changed and the dialog is closed with OK.
    d.ShowEditable(true);
    d.findChild<QPlainTextEdit*>("edJapa")->setPlainText(QU(u"桜の花、さくらの木"));
    d.done(kEditResultOk);
}

}  // namespace
