/*
 * Shows the choice dialog and the progress dialog with Japanese texts on an X server and checks
 * that the font face of each label and button, and of the dialog for its title, has the characters
 * it must draw. A missing character would still appear through a fallback font, so the face itself
 * is asked and not the picture. Each test fills its dialog, waits until it is exposed, checks the
 * texts and saves a screenshot for the eye.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QRawFont>
#include <QTest>

#include "desktop/ui/progress_dialog.h"
#include "foundation/ui/choice_dialog.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

// Every character of the widget's text is in the face that draws it, so no
// fallback font is needed.
void ExpectCovered(QWidget* w, const QString& text) {
    // QRawFont is one physical face without fallback, so supportsCharacter answers for that face
    // alone.
    QRawFont raw = QRawFont::fromFont(w->font());
    ASSERT_TRUE(raw.isValid());
    for (QChar c : text) {
        // Spaces and line breaks need no glyph, and '&' marks a shortcut key in the text.
        if (c.isSpace() || c == u'&') continue;
        EXPECT_TRUE(raw.supportsCharacter(c)) << w->objectName().toStdString() << " U+" << std::hex << static_cast<int>(c.unicode())
                                              << " in " << raw.familyName().toStdString();
    }
}

// Reads the texts the widgets hold at this moment, so call it after they are set; an empty label
// passes without checking anything.
void CheckAllTexts(QWidget* top) {
    ExpectCovered(top, top->windowTitle());
    for (QLabel* l : top->findChildren<QLabel*>()) ExpectCovered(l, l->text());
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) ExpectCovered(b, b->text());
}

class JapaneseDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
};

TEST_F(JapaneseDialogs, ChoiceDialogDrawsEveryCharacterWithItsOwnFace) {
    TChoiceDialog d(nullptr, QU(u"辞書の保存"), QU(u"辞書「英和辞典」は変更されています。\n保存しますか?"),
                    QU(u"保存する(&S)"), QU(u"~後で"), 77);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    // Pins the family by name, so the coverage check below cannot pass on some other face that
    // happens to have the characters.
    EXPECT_EQ(QRawFont::fromFont(d.font()).familyName(), "Noto Sans CJK JP");
    CheckAllTexts(&d);
    QImage shot = d.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("choice_dialog_ja.png"))));
    // The message is drawn: dark pixels inside the message label.
    QRect text = d.findChild<QLabel*>("542")->geometry();
    // Counts pixels with a grey value below 100, which leaves out a light background.
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);
}

TEST_F(JapaneseDialogs, ProgressDialogDrawsEveryCharacterWithItsOwnFace) {
    TProgressDialog d;
    d.setWindowTitle(QU(u"辞書の変換"));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    // Every setter runs before CheckAllTexts, so the digits and signs the dialog adds itself are
    // checked too.
    d.SetStatus(u"見出し語を変換しています…");
    d.SetCountOf(1234, 5678);
    d.SetPercent(42);
    d.SetElapsed(3725);
    d.SetTitle(u"英和辞典.dic");
    CheckAllTexts(&d);
    ASSERT_TRUE(d.grab().save(QString::fromStdString(ScreenshotPath("progress_dialog_ja.png"))));
}

}  // namespace
